#include "objects/FlyLogic.h"

#include <cmath>

#include "frog/PlayerScript.h"
#include "platform/core/Random.h"
#include "platform/physics/Collider.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"
#include "platform/time/FrameTime.h"
#include "sound/AudioManager.h"
#include "state/SessionData.h"

namespace lh {

// The figure-eight, with phase p growing by `speedFactor` per second:
//
//   s = factor / (3 − cos(2 p Δt))       Δt the frame's duration: the cosine stays near 1, so
//                                         s stays near factor / 2
//   x = s cos(p)
//   y = s sin(verticalFactor p) / 2
//
// With the defaults a loop 2 wide and 1 high around the start, once per 2π / 0.05 s (about two
// minutes): a slow drift rather than a dart, so a fly is a target a pull can plan for.

namespace {
// A caught aviator shows the aim line for one pull when no assist is running: the refill at the
// next landing then runs down this fast (1.25 s).
constexpr float kAviatorAssistFactor = 0.8f;
// Wing beats are heard this far from the listener, world units in x and y.
constexpr float kFlapHearing = 8.0f;
// Draws of 0 to 50 out of 0 to 99 beat the first wing sound, the rest the second.
constexpr int kFlapDraws = 100;
constexpr int kFirstFlapUpTo = 50;

constexpr float kCatchPitchMin = 0.9f, kCatchPitchMax = 1.1f;
constexpr float kCollectPitchMin = 1.25f, kCollectPitchMax = 1.5f;
constexpr float kFlapPitchMin = 0.8f, kFlapPitchMax = 1.25f;

// A catch is the frog's picture touching the fly's. Each picture is taken as the ellipse that
// fills its drawn part (measured on the art): the frog's at rest, its centre a little above the
// body's, and the fly's body with its wings. Two such ellipses touch about where the centres are
// within the ellipse of the summed half axes, and a little more is let pass.
constexpr Vec2 kFrogPictureHalf{0.33f, 0.31f};
constexpr float kFrogPictureRise = 0.03f;
constexpr Vec2 kFlyPictureHalf{0.21f, 0.18f};
constexpr float kCatchTolerance = 0.03f;

bool picturesTouch(Vec2 frog, Vec2 fly) {
    const float rx = kFrogPictureHalf.x + kFlyPictureHalf.x + kCatchTolerance;
    const float ry = kFrogPictureHalf.y + kFlyPictureHalf.y + kCatchTolerance;
    const float dx = (fly.x - frog.x) / rx, dy = (fly.y - frog.y - kFrogPictureRise) / ry;
    return dx * dx + dy * dy <= 1;
}
}  // namespace

const std::vector<std::string>& EnumNames<FlyLogic::movementType>::names() {
    static const std::vector<std::string> n{"none", "figure8"};
    return n;
}
const std::vector<std::string>& EnumNames<FlyLogic::bugType>::names() {
    static const std::vector<std::string> n{"fly", "bee", "aviator"};
    return n;
}

void FlyLogic::start() {
    initialPosition = entity().position();
    if (Animator* a = animator.get(); a && type == bugType::aviator) a->play("Aviator");
}

void FlyLogic::update() {
    if (moveType != movementType::figure8) return;
    const float dt = services().time->deltaTime;
    speed += dt * speedFactor;
    scale = factor / (3 - std::cos(2 * speed * dt));
    xx = scale * std::cos(speed);
    yy = scale * std::sin(verticalFactor * speed) * 0.5f;
    entity().setPosition({initialPosition.x + xx, initialPosition.y + yy, 0});
}

void FlyLogic::onTriggerEnter(Collider& other) { tryCatch(other); }

// The circle reaches round the whole of the frog's picture, so the frog is inside it a step or
// more before the pictures touch: each step in it asks again.
void FlyLogic::onTriggerStay(Collider& other) { tryCatch(other); }

void FlyLogic::tryCatch(Collider& other) {
    if (type == bugType::bee || !other.entity().compareTag("Player")) return;
    // Caught already in this frame (the entity goes at its end): a fly counts once.
    if (entity().isDestroyed()) return;
    if (!picturesTouch(other.entity().position().xy(), entity().position().xy())) return;
    collect();
}

void FlyLogic::collect() {
    if (poof) scene().instantiate(*poof, entity().position(), entity().rotation());
    if (auto* audio = scene().find<AudioManager>()) {
        audio->PlayPitch("Fly", kCatchPitchMin, kCatchPitchMax);
        audio->PlayPitch("Collect", kCollectPitchMax, kCollectPitchMin);
    }
    if (type == bugType::aviator) grantAimAssist();
    if (auto* session = scene().find<SessionData>()) {
        SaveObject::countUp(session->totalFliesCollected);
        SaveObject::countUp(session->collectedFlies);
    }
    scene().destroy(&entity());
}

void FlyLogic::grantAimAssist() {
    PlayerScript* frog = scene().find<PlayerScript>();
    if (!frog) return;
    frog->grantAimAssist = true;
    if (!frog->isAimAssist) frog->assistFactor = kAviatorAssistFactor;
}

void FlyLogic::PlayBeeFlap() {
    const int r = services().random->range(0, kFlapDraws);
    // The listener rides on the camera.
    const auto* listener = scene().find<Camera>();
    if (!listener) return;
    const Vec3 d = listener->entity().position() - entity().position();
    if (std::hypot(d.x, d.y) > kFlapHearing) return;
    if (auto* audio = scene().find<AudioManager>())
        audio->PlayPitch(r <= kFirstFlapUpTo ? "Bee_Flap" : "Bee_Flap_B", kFlapPitchMin, kFlapPitchMax);
}

}  // namespace lh
