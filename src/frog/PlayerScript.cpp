#include "frog/PlayerScript.h"

#include <algorithm>

#include "frog/AimLine.h"
#include "frog/FrogArt.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/physics/Body.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/Polyline.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Scene.h"
#include "platform/time/FrameTime.h"
#include "platform/tween/TweenManager.h"
#include "sound/AudioManager.h"
#include "state/GameOverFlow.h"
#include "state/PlayerSpriteTemplate.h"
#include "state/SessionData.h"

namespace lh {

namespace {
// Side rays that tell a wall from a landing: short, and only walls answer.
constexpr float kWallRayLength = 0.25f;
constexpr const char* kWallLayer = "Block";
// Knock-back from a wall, as forces (they act at the next step).
constexpr float kKnockUpForce = 280.0f;
constexpr float kKnockSideForce = 80.0f;
// Where the effects appear relative to the frog.
constexpr float kWallEffectRise = 0.2f;
constexpr float kLandingEffectDrop = 0.02f;
// The camera's moves after a landing.
constexpr float kNewTargetDelay = 0.1f;
// The next anchor: polled until the frog rests, then placed above it and a little nearer.
constexpr float kRestPollInterval = 0.05f;
constexpr float kRestSpeedSquared = 1e-10f;
constexpr float kAnchorNearer = 0.16f;
constexpr float kSuccessFaceTime = 0.55f;
constexpr float kInvulnerableOpacity = 0.75f;
constexpr int kRespawnIframes = 200;
// Squash and stretch of the picture: at k = 1 it is this much wider and lower (k = -1: narrower
// and taller). The crouch into a full pull, the stretch as the frog leaves, the squash as it
// lands, and how long each takes to spring back.
constexpr float kSquashWide = 0.16f;
constexpr float kSquashLow = 0.2f;
constexpr float kPullCrouch = 0.7f;
constexpr float kLaunchStretch = -0.9f;
constexpr float kLaunchSpringBack = 0.3f;
constexpr float kLandingSquash = 0.9f;
constexpr float kLandingSpringBack = 0.25f;
}  // namespace

// ---- sprites ------------------------------------------------------------------------------

void PlayerScript::show(const Picture* picture) {
    if (!sprite_) sprite_ = entity().getInChildren<Sprite>(true);
    if (sprite_ && picture) sprite_->picture = picture;
}

void PlayerScript::copySprites(const PlayerSpriteTemplate& t) {
    idle = t.idle;
    jump = t.jump;
    fall = t.fall;
    fallOhno = t.fallOhno;
    succesful = t.succesful;
    defaultIdle = t.defaultIdle;
    idleOhno = t.idleOhno;
}

void PlayerScript::onEnable() {
    if (!sprTemp) return;
    copySprites(*sprTemp);
    show(idle);
}

void PlayerScript::DoSpriteUpdate(const PlayerSpriteTemplate* temp) {
    if (!temp) return;
    copySprites(*temp);
    show(idle);
}

Routine PlayerScript::resetIdle() {
    co_await wait(kSuccessFaceTime);
    idle = defaultIdle;
    show(idle);
    isDefaultIdleChanged = false;
}

// ---- physics step -------------------------------------------------------------------------

void PlayerScript::fixedUpdate() {
    if (!rb) return;
    lastVelocity = rb->velocity();
    rideTarget();
}

void PlayerScript::rideTarget() {
    // Riding the ball: the frog is put on it every step; its own velocity is left alone.
    Entity* ball = target.get();
    if (!ball || !rb) {
        boarded_ = nullptr;
        return;
    }
    // Once a step, whichever of the frog and the anchor the step reaches first.
    const uint64_t step = services().time->fixedStepCount;
    if (boarded_ == target && rodeInStep_ == step) return;
    rodeInStep_ = step;
    const Vec2 at = ball->position().xy();
    if (!(boarded_ == target)) {
        boarded_ = target;
        boardFrom_ = rb->position() - at;
        boardSteps_ = 0;
        bounce(kLaunchStretch, kLaunchSpringBack);
    }
    ++boardSteps_;
    rb->setPosition(at + boardFrom_ * (1 - boardingShare(boardSteps_)));
}

// ---- squash and stretch -------------------------------------------------------------------

void PlayerScript::squash(float k) {
    if (!sprite_) sprite_ = entity().getInChildren<Sprite>(true);
    if (!sprite_ || &sprite_->entity() == &entity()) return;  // the frog's own scale would scale its collider
    Entity& picture = sprite_->entity();
    const float high = 1 - kSquashLow * k;
    picture.setLocalScale({1 + kSquashWide * k, high, 1});
    Vec3 p = picture.localPosition();
    picture.setLocalPosition({p.x, -kFrogFeetBelowCentre * (1 - high), p.z});
}

void PlayerScript::bounce(float k, float seconds) {
    if (!sprite_) sprite_ = entity().getInChildren<Sprite>(true);
    if (!sprite_ || &sprite_->entity() == &entity()) return;
    auto& tweens = *services().tweens;
    tweens.kill(sprite_->entity());
    bouncing_ = true;
    tweens.value(sprite_->entity(), k, 0, seconds, [this](float v) { squash(v); })
        .ease(Ease::OutBack)
        .onComplete([this, ref = entity().ref()] {
            if (ref) bouncing_ = false;
        });
}

// ---- frame step ---------------------------------------------------------------------------

void PlayerScript::update() {
    // 1. Invulnerability after a respawn, counted in rendered frames.
    if (iframes >= 1) {
        entity().setOpacity(kInvulnerableOpacity);
        --iframes;
    } else {
        entity().setOpacity(1);
        iframes = 0;
    }

    // 2. Aim assist.
    aimAssistFrame();

    // 3. Camera tracking while a moving platform carries the frog.
    if (!entity().parent()) {
        isCameraFollowing = false;
    } else if (isCameraFollowing) {
        if (Entity* cam = mainCamera()) {
            Vec3 c = cam->position();
            // The same offset as the move that started the tracking: another one would make the
            // camera leap sideways the frame the tracking takes over.
            cam->setPosition({entity().position().x + horizontalCameraOffset, c.y, c.z});
        }
    }

    // 4. Flight sprites.
    if (Entity* t = target.get()) {
        if (auto* ballBody = t->get<Body>()) velc = ballBody->velocity();
        if (velc.y > 0) {
            if (entity().parent()) {
                entity().setParent(nullptr);
                // Upright again after a part that turned (a swing's seat): the next anchor is
                // made with the frog's rotation.
                entity().setRotation(0);
            }
            show(jump);
            isUpSfxPlayed = true;
        }
        if (velc.y < 0) {
            show(fall);
            if (auto* audio = scene().find<AudioManager>()) {
                audio->Stop("Upwards");
                if (!isFallSfxPlayed) audio->Play("Downwards");
            }
            isFallSfxPlayed = true;
        }
    }

    // 5. Facing follows the last horizontal speed; exactly 0 keeps it.
    if (!sprite_) sprite_ = entity().getInChildren<Sprite>(true);
    if (sprite_) {
        if (velc.x > 0) sprite_->flipX = false;
        if (velc.x < 0) sprite_->flipX = true;
    }

    // Crouching into the pull, between the bounces of launch and landing.
    const float crouch = target ? 0.0f : std::clamp(pullAmount, 0.0f, 1.0f) * kPullCrouch;
    if (bouncing_) {
        crouch_ = -1;  // put the crouch on again once the bounce is over
    } else if (crouch != crouch_) {
        squash(crouch);
        crouch_ = crouch;
    }

    // 6. Back from the success face after a moment.
    if (idle && idle == succesful && !isDefaultIdleChanged) {
        startRoutine(resetIdle());
        isDefaultIdleChanged = true;
    }
}

void PlayerScript::aimAssistFrame() {
    if (Polyline* line = aimLine.get()) line->enabled = isAimAssist;
    if (Entity* ui = aimUI.get()) ui->setActive(isAimAssist);
    if (assistedJumps > 0) {
        isAimAssist = true;
        if (aimCountDown) assistedJumps -= assistFactor * services().time->deltaTime;
    } else {
        assistedJumps = 0;
        isAimAssist = false;
        aimCountDown = false;
    }
}

void PlayerScript::aimAssistAtFlightEnd() {
    if (assistedJumps > 0 && !aimCountDown) aimCountDown = true;
    if (grantAimAssist) {
        grantAimAssist = false;
        assistedJumps = 1;
    }
}

// ---- end of a flight ----------------------------------------------------------------------

void PlayerScript::knockBack(float side, const char* logLine) {
    debugLog::line(logLine);
    Vec3 p = entity().position();
    if (wallPt) scene().instantiate(*wallPt, {p.x, p.y + kWallEffectRise, p.z}, entity().rotation());
    if (rb) {
        rb->addForce({0, kKnockUpForce});
        rb->addForce({side * kKnockSideForce, 0});
    }
}

void PlayerScript::onCollisionEnter(const Collision& collision) {
    Entity* ball = target.get();
    if (!ball) return;

    // Both rays are cast before either is looked at; a wall on the right wins.
    Vec2 from = (pivot ? pivot->position() : entity().position()).xy();
    PhysicsWorld* world = services().physics;
    auto right = world ? world->raycast(from, {1, 0}, kWallRayLength, kWallLayer) : std::nullopt;
    auto left = world ? world->raycast(from, {-1, 0}, kWallRayLength, kWallLayer) : std::nullopt;
    if (right) {
        knockBack(-1, "Hit right side");
    } else if (left) {
        knockBack(+1, "Hit left  side");
    } else {
        if (landingPt) {
            Vec3 p = entity().position();
            scene().instantiate(*landingPt, {p.x, p.y - kLandingEffectDrop, p.z}, entity().rotation());
        }
        bounce(kLandingSquash, kLandingSpringBack);
    }

    aimAssistAtFlightEnd();
    velc.y = 0;
    show(idle);
    if (entity().activeInHierarchy()) {
        if (collision.other && collision.other->compareTag("Moving"))
            GentleTweenCamera();
        else
            startRoutine(NewTarget());
    } else {
        stopAllRoutines();
    }
    scene().destroy(ball->parent());  // the used anchor, its ball with it
    target = nullptr;

    static constexpr const char* kThuds[] = {"Thud1", "Thud2", "Thud3"};
    if (auto* audio = scene().find<AudioManager>())
        audio->PlayPitch(kThuds[services().random->range(0, 3)], AudioManager::kVariedPitchMin,
                         AudioManager::kVariedPitchMax);
    isFallSfxPlayed = false;
    isUpSfxPlayed = false;
}

// ---- camera and the next anchor -----------------------------------------------------------

Entity* PlayerScript::mainCamera() const {
    auto* cam = scene().find<Camera>();
    return cam ? &cam->entity() : nullptr;
}

void PlayerScript::activateDeathTriggers() {
    if (auto* flow = scene().find<GameOverFlow>())
        if (Entity* triggers = flow->deathTriggerGroup()) triggers->setActive(true);
}

Routine PlayerScript::NewTarget() {
    co_await wait(kNewTargetDelay);
    TweenCamera();
}

void PlayerScript::TweenCamera() { moveCameraToFrog(false); }

void PlayerScript::GentleTweenCamera() { moveCameraToFrog(true); }

void PlayerScript::moveCameraToFrog(bool gentle) {
    // The smoothed move (after most landings) and the gentle, linear one (onto a moving
    // platform) differ only in easing and in what their completion does besides the chain.
    auto& tweens = *services().tweens;
    tweens.kill(entity());
    Entity* cam = mainCamera();
    if (!cam) {
        // Without a camera there is nothing to move, but the course must go on.
        cameraArrived(gentle, nullptr);
        return;
    }
    float frogX = (rb ? rb->entity() : entity()).position().x;
    tweens.moveX(*cam, frogX + horizontalCameraOffset, kCameraMoveTime)
        .ease(gentle ? Ease::Linear : Ease::OutSine)
        .onComplete([this, gentle, ref = entity().ref(), camRef = cam->ref()] {
            if (!ref) return;  // the frog went away meanwhile
            cameraArrived(gentle, camRef.get());
        });
}

void PlayerScript::cameraArrived(bool gentle, Entity* camera) {
    if (isVerticalCamera && camera)
        services().tweens->moveY(*camera, (rb ? rb->entity() : entity()).position().y, kCameraMoveTime)
            .ease(Ease::OutSine);
    if (entity().activeInHierarchy())
        startRoutine(CreateNewAnchor());
    else
        stopAllRoutines();
    if (gentle)
        isCameraFollowing = true;
    else
        activateDeathTriggers();
}

Routine PlayerScript::CreateNewAnchor() {
    co_await wait(kRestPollInterval);
    if (rb && rb->velocity().sqrLength() < kRestSpeedSquared) {
        Entity& frogBody = rb->entity();
        Vec3 p = frogBody.position();
        if (Entity* cam = mainCamera())
            services().tweens->moveX(*cam, p.x + horizontalCameraOffset, kCameraMoveTime).ease(Ease::OutSine);
        isKnocked = false;
        if (auto* session = scene().find<SessionData>()) session->AnchorsSpawned += 1;
        if (anchor) scene().instantiate(*anchor, {p.x, p.y + PlayerScript::kAnchorAbove, p.z - kAnchorNearer}, entity().rotation());
    } else {
        startRoutine(CreateNewAnchor());
    }
}

// ---- death and respawn --------------------------------------------------------------------

void PlayerScript::KillPlayer(bool dingdong) {
    Entity& frogBody = rb ? rb->entity() : entity();
    // The camera's move runs on after the frog's entity has gone inactive.
    if (Entity* cam = mainCamera())
        services().tweens->moveX(*cam, frogBody.position().x + horizontalCameraOffset, kCameraMoveTime)
            .ease(Ease::OutSine);
    const Vec2 at = rb ? rb->position() : frogBody.position().xy();
    if (wallPt) scene().instantiate(*wallPt, {at.x, at.y, 0}, entity().rotation());
    if (auto* audio = scene().find<AudioManager>())
        audio->PlayPitch("Hurt", AudioManager::kVariedPitchMin, AudioManager::kVariedPitchMax);
    if (!dingdong && body) {
        Entity& dead = scene().instantiate(*body, frogBody.position(), entity().rotation());
        if (auto* deadBody = dead.get<Body>()) deadBody->setVelocity(motion());
    }
    // Also stops the chain's routines and hides the frog from the "Player" lookups.
    entity().setActive(false);
}

// In flight the frog is put on the ball every step, so its own body has gathered only gravity:
// the ball's velocity is the motion the player sees.
Vec2 PlayerScript::motion() const {
    if (const Entity* ball = target.get())
        if (const auto* ballBody = ball->get<Body>()) return ballBody->velocity();
    return rb ? rb->velocity() : Vec2{};
}

void PlayerScript::RespawnPlayer(Vec3 pos) {
    aimCountDown = false;
    iframes = kRespawnIframes;
    // A frog killed on a part that carried it (a raft never lets go of its own) would come back
    // still riding it, away from its checkpoint, and tilted as a seat left it.
    if (entity().parent()) entity().setParent(nullptr);
    entity().setRotation(0);
    entity().setActive(true);
    target = nullptr;
    Entity& frogBody = rb ? rb->entity() : entity();
    frogBody.setPosition(pos);
    if (respawnParticles) scene().instantiate(*respawnParticles, frogBody.position(), entity().rotation());
}

}  // namespace lh
