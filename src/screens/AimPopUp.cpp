#include "screens/AimPopUp.h"

#include "frog/PlayerScript.h"
#include "platform/physics/Body.h"
#include "platform/scene/Scene.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Label.h"
#include "sound/AudioManager.h"

namespace lh {

namespace {
constexpr float kScaleSeconds = 0.25f;
// What a watched advertisement buys: a full power-up that lasts 1 / 0.08 = 12.5 s of play.
constexpr float kAssistFactor = 0.08f;
constexpr float kFullAssist = 1.0f;
}  // namespace

void AimPopUp::onEnable() {
    if (Entity* b = _button.get()) b->setActive(true);
    entity().setLocalScale({0, 0, 0});
    TweenPopUp();
    if (Label* t = _txt.get()) t->setText(kOfferText);
}

void AimPopUp::onDisable() {
    entity().setLocalScale({0, 0, 0});
}

void AimPopUp::Open() {
    entity().setActive(true);
}

void AimPopUp::TweenPopUp() {
    TweenManager* tweens = services().tweens;
    if (!tweens) return;
    tweens->kill(entity());
    tweens->scale(entity(), 1.0f, kScaleSeconds).ease(Ease::InOutSine);
}

void AimPopUp::TweenDown() {
    scaleOut(true);
}

void AimPopUp::TweenDownWithoutReward() {
    scaleOut(false);
}

void AimPopUp::scaleOut(bool reward) {
    // No second showing can be asked for while the pop-up goes.
    if (Entity* b = _button.get()) b->setActive(false);
    TweenManager* tweens = services().tweens;
    if (!tweens) return;
    tweens->kill(entity());
    EntityRef self = entity().ref();
    tweens->scale(entity(), 0.0f, kScaleSeconds).ease(Ease::InOutSine).onComplete([this, self, reward] {
        // A pop-up destroyed meanwhile has no completion left to run.
        if (!self.get()) return;
        if (reward) grant();
        entity().setActive(false);
    });
}

void AimPopUp::grant() {
    PlayerScript* frog = scene().find<PlayerScript>();
    if (!frog) return;  // the frog died meanwhile: no burst, no power-up
    if (particles) {
        Vec3 at = frog->entity().position();
        if (Body* body = frog->rb.get()) at = {body->position().x, body->position().y, at.z};
        scene().instantiate(*particles, at, entity().rotation());
    }
    if (auto* audio = scene().find<AudioManager>()) audio->Play("PowerUp");
    frog->assistFactor = kAssistFactor;
    frog->assistedJumps = kFullAssist;
    if (Entity* e = _aimAssist.get()) e->setActive(false);
}

void AimPopUp::SetActiveFalse() {
    // Deactivation leaves tweens running: a scale-in or -out must not carry on unseen.
    if (TweenManager* tweens = services().tweens) tweens->kill(entity());
    entity().setActive(false);
}

}  // namespace lh
