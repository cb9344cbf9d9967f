/*
 * Runs a bee's single attack as a chain. The player's entry starts a timed routine, the routine
 * arms the sting and switches on the swoop, and the per-frame update watches for the swoop's end
 * to send the bee upwards. Flags on the component keep the stages from repeating, and a missing
 * sound or effect skips just its own step.
 */
#include "objects/BeeLogic.h"

#include "objects/FlyLogic.h"
#include "objects/Swoop.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/render/Animator.h"
#include "platform/render/ParticleEffect.h"
#include "platform/scene/Entity.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"
#include "platform/tween/TweenManager.h"
#include "sound/AudioManager.h"

namespace lh {

namespace {
constexpr float kSwoopPitchMin = 0.9f, kSwoopPitchMax = 1.1f;

constexpr const char* kSurpriseState = "Bee_Surprise";
constexpr const char* kAlertState = "Bee_Alert";
}  // namespace

void BeeLogic::onEnable() {
    if (BoxCollider* sting = box.get()) sting->setEnabled(false);
}

// A bee whose chunk goes away during its second of fright never dives: it stays startled.
void BeeLogic::onDisable() {
    stopAllRoutines();
}

void BeeLogic::onTriggerEnter(Collider& other) {
    if (!other.entity().compareTag("Player")) return;
    if (!isTriggered) startle();
    if (ParticleEffect* p = pollen.get()) p->play();
}

void BeeLogic::startle() {
    playState(kSurpriseState);
    if (auto* audio = scene().find<AudioManager>()) audio->Play("Bee_Alarm");
    if (ParticleEffect* p = parts.get()) p->play();
    // Set before the wait begins, so a second entry during the fright starts no second routine.
    isTriggered = true;
    startRoutine(EnableSwoop());
}

Routine BeeLogic::EnableSwoop() {
    co_await wait(startledSeconds);
    if (BoxCollider* sting = box.get()) sting->setEnabled(true);
    playState(kAlertState);
    if (FlyLogic* hover = moving.get()) hover->setEnabled(false);
    if (Entity* b = bee.get())
        if (auto* swoop = b->get<Swoop>()) swoop->setEnabled(true);
    if (!sfxDone) {
        if (auto* audio = scene().find<AudioManager>()) audio->PlayPitch("Bee_Swoop", kSwoopPitchMin, kSwoopPitchMax);
        sfxDone = true;
    }
}

void BeeLogic::update() {
    const Swoop* swoop = code.get();
    // Without oneAndDone, each frame with swoopDone still true would kill the rise and start it
    // again from the bee's current height.
    if (swoop && swoop->swoopDone && !oneAndDone) {
        TweenUp();
        oneAndDone = true;
    }
}

void BeeLogic::TweenUp() {
    Entity* b = bee.get();
    if (!b) return;
    const float y = b->position().y;
    auto& tweens = *services().tweens;
    // Ends tweens still running on the bee, so none competes with the rise.
    tweens.kill(*b);
    // The bee may be destroyed during the rise; the handle then gives null where a raw pointer
    // would dangle.
    const EntityRef gone = b->ref();
    tweens.moveY(*b, y + flyAwayRise, flyAwaySeconds).ease(Ease::OutCubic).onComplete([gone] {
        if (Entity* e = gone.get()) e->setActive(false);
    });
}

void BeeLogic::playState(const char* state) {
    if (Animator* a = beeAnim.get()) a->play(state);
}

}  // namespace lh
