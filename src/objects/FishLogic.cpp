#include "objects/FishLogic.h"

#include "objects/Swoop.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Entity.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"
#include "platform/tween/TweenManager.h"
#include "sound/AudioManager.h"

namespace lh {

namespace {
constexpr float kTurnTo = 90.0f;  // degrees: nose up at the leap, level at the top
constexpr float kTurnTime = 1.25f;
constexpr float kDropSplashBelow = 0.3f;  // the second splash is made under the fish's nose
constexpr float kSplashPitchMin = 0.9f, kSplashPitchMax = 1.25f;
}  // namespace

// The wait ends with the entity's routines; a later visit may start the leap again.
void FishLogic::onDisable() {
    stopAllRoutines();
    isAlarmed = false;
}

void FishLogic::onTriggerEnter(Collider& other) {
    if (!other.entity().compareTag("Player") || hasFishSpawned || isAlarmed) return;
    isAlarmed = true;
    startRoutine(SpawnFish());
}

Routine FishLogic::SpawnFish() {
    co_await wait(leapSeconds);
    if (auto* audio = scene().find<AudioManager>()) audio->PlayPitch("WaterSplash", kSplashPitchMin, kSplashPitchMax);
    if (Entity* f = fish.get()) {
        f->setActive(true);
        splashAt(f->position());
        services().tweens->rotateZ(*f, kTurnTo, kTurnTime).ease(Ease::InOutSine);
    }
    hasFishSpawned = true;
}

void FishLogic::update() {
    const Swoop* swoop = code.get();
    if (swoop && swoop->swoopDone && !oneAndDone) {
        FishDone();
        oneAndDone = true;
    }
}

void FishLogic::FishDone() {
    if (auto* audio = scene().find<AudioManager>()) audio->PlayPitch("WaterSplash", kSplashPitchMin, kSplashPitchMax);
    Entity* f = fish.get();
    if (!f) return;
    const Vec3 p = f->position();
    splashAt({p.x, p.y - kDropSplashBelow, p.z});
    f->setActive(false);
}

void FishLogic::splashAt(Vec3 where) {
    if (splash) scene().instantiate(*splash, where, entity().rotation());
}

}  // namespace lh
