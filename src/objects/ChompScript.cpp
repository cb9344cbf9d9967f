#include "objects/ChompScript.h"

#include <cmath>

#include "platform/physics/Collider.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleEffect.h"
#include "platform/scene/Scene.h"
#include "sound/AudioManager.h"

namespace lh {

namespace {
constexpr float kSweatSteps = 30;     // physics steps in the sensing area between sweat drops
constexpr float kSweatAbove = 1.25f;  // world units above the frog
constexpr float kHearing = 8.0f;      // world units from the listener, in x and y
constexpr float kPitchMin = 0.9f, kPitchMax = 1.1f;

constexpr const char* kIdle = "ChompIdle";
constexpr const char* kBite = "ChompBite";
constexpr const char* kRedIdle = "RedChompIdle";
constexpr const char* kRedBite = "RedChompBite";
}  // namespace

// A chomper taken out of the course mid-bite keeps no bite pending, so coming back it must not
// keep a kill area that its resting jaws no longer show either.
void ChompScript::onEnable() {
    setKillArea(false);
    if (isAlwaysChomping) startRoutine(Bite());
    play(kIdle, kRedIdle);
}

void ChompScript::onDisable() {
    stopAllRoutines();
}

void ChompScript::onTriggerEnter(Collider& other) {
    if (isAlwaysChomping || !other.entity().compareTag("Player")) return;
    startRoutine(Bite());
    PlaySalvia();
}

void ChompScript::onTriggerStay(Collider& other) {
    Entity& frog = other.entity();
    if (!frog.compareTag("Player")) return;
    buffer += 1;
    if (buffer < kSweatSteps) return;
    if (sweat) {
        const Vec3 at = frog.position();
        scene().instantiate(*sweat, {at.x, at.y + kSweatAbove, at.z}, entity().rotation());
    }
    buffer = 0;
}

Routine ChompScript::Bite() {
    co_await wait(WaitTime);
    bite();
}

void ChompScript::bite() {
    play(kBite, kRedBite);
    if (listenerNear())
        if (auto* audio = scene().find<AudioManager>()) audio->PlayPitch("Bite", kPitchMin, kPitchMax);
    if (chompParticle) scene().instantiate(*chompParticle, entity().position(), entity().rotation());
    setKillArea(true);
}

void ChompScript::resetDefault() {
    play(kIdle, kRedIdle);
    setKillArea(false);
    if (isAlwaysChomping) startRoutine(Bite());
}

float ChompScript::biteSeconds() const {
    const char* clip = isAlwaysChomping ? kRedBite : kBite;
    float bite = 0;
    if (const Animator* a = animator.get())
        for (const AnimatorState& s : a->states)
            if (s.name == clip) bite = s.length;
    return bite;
}

float ChompScript::cycle() const {
    return isAlwaysChomping ? WaitTime + biteSeconds() : 0;
}

void ChompScript::PlayJaw() {
    if (!listenerNear()) return;
    if (auto* audio = scene().find<AudioManager>()) audio->PlayPitch("Jaw", kPitchMin, kPitchMax);
}

void ChompScript::PlaySalvia() {
    if (ParticleEffect* drool = salvia.get()) drool->play();
}

void ChompScript::play(const char* ordinary, const char* red) {
    if (Animator* a = animator.get()) a->play(isAlwaysChomping ? red : ordinary);
}

void ChompScript::setKillArea(bool on) {
    if (Entity* area = deathTrigger.get()) area->setActive(on);
}

// The listener rides on the camera.
bool ChompScript::listenerNear() const {
    const auto* listener = scene().find<Camera>();
    if (!listener) return false;
    const Vec3 d = listener->entity().position() - entity().position();
    return std::hypot(d.x, d.y) <= kHearing;
}

}  // namespace lh
