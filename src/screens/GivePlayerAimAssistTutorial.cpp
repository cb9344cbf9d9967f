/*
 * Opens a pop-up when the stored run count matches or `debugMode` is set, holds its close button
 * back for a number of frames, and on closing hands the frog its aim assist. `start` decides on
 * the opening, `update` counts frames in `buffer`, and both the button's state and `TweenDown` go
 * by that count. The grant waits for the end of the scale-out, so the frog gets nothing while the
 * panel is still shrinking.
 */
#include "screens/GivePlayerAimAssistTutorial.h"

#include "frog/PlayerScript.h"
#include "platform/physics/Body.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "sound/AudioManager.h"
#include "state/SessionData.h"

namespace lh {

namespace {
constexpr float kOpenDelay = 0.2f;
constexpr float kTutorialScaleSeconds = 0.25f;
constexpr float kTutorialAssistFactor = 0.08f;
constexpr float kTutorialFullAssist = 1.0f;
}  // namespace

void GivePlayerAimAssistTutorial::start() {
    if (Label* t = tutotext.get()) t->setText(kTutorialText);
    data = scene().find<SessionData>();
    Entity* pop = tutorial.get();
    if (data && data->totalPlaytimes == kTutorialRunCount && pop) {
        pop->setActive(true);
        TweenPopUp();
    }
    if (debugMode && pop) {
        pop->setActive(true);
        TweenPopUp();
    }
}

void GivePlayerAimAssistTutorial::update() {
    buffer += 1;
    // A tap acts on its release, a frame after its press at the soonest: a press in the last
    // guarded frame is released when the close is taken.
    if (Button* close = closeButton.get()) close->interactable = buffer >= kCloseGuardFrames;
}

void GivePlayerAimAssistTutorial::TweenPopUp() {
    Entity* pop = tutorial.get();
    TweenManager* tweens = services().tweens;
    if (!pop || !tweens) return;
    // `start` calls this twice when the run count matches and `debugMode` is on; clearing the
    // panel's tweens first leaves a single sequence scaling it.
    tweens->kill(*pop);
    tweens->sequence(*pop)
        .appendInterval(kOpenDelay)
        .append(tweens->scale(*pop, 1.0f, kTutorialScaleSeconds).ease(Ease::InOutSine));
}

void GivePlayerAimAssistTutorial::TweenDown() {
    if (buffer <= kCloseGuardFrames) return;
    Entity* pop = tutorial.get();
    TweenManager* tweens = services().tweens;
    if (!pop || !tweens) return;
    tweens->kill(*pop);
    // The callback runs 0.25 seconds later, so it carries a handle to the entity and tests that
    // before it touches `this`.
    EntityRef self = entity().ref();
    tweens->scale(*pop, 0.0f, kTutorialScaleSeconds).ease(Ease::InOutSine).onComplete([this, self] {
        if (!self.get()) return;  // the behaviour went with its entity
        grant();
        if (Entity* p = tutorial.get()) p->setActive(false);
    });
}

void GivePlayerAimAssistTutorial::grant() {
    if (auto* audio = scene().find<AudioManager>()) audio->Play("PowerUp");
    PlayerScript* frog = scene().find<PlayerScript>();
    if (!frog) return;
    if (particles) {
        Vec3 at = frog->entity().position();
        // The body gives x and y where there is one; z stays the entity's, so the burst keeps the
        // frog's depth.
        if (Body* body = frog->rb.get()) at = {body->position().x, body->position().y, at.z};
        scene().instantiate(*particles, at, entity().rotation());
    }
    frog->assistedJumps = kTutorialFullAssist;
    frog->assistFactor = kTutorialAssistFactor;
    frog->isAimAssist = true;
}

}  // namespace lh
