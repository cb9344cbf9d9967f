#include "frog/AnchorBehavior.h"

#include <algorithm>
#include <cmath>

#include "frog/AimLine.h"
#include "frog/PlayerScript.h"
#include "frog/RenderAimAssist.h"
#include "platform/input/Input.h"
#include "platform/physics/Body.h"
#include "platform/physics/CircleCollider.h"
#include "platform/physics/SpringJoint.h"
#include "platform/render/Camera.h"
#include "platform/render/Polyline.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Scene.h"
#include "platform/time/FrameTime.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/FloatingJoystick.h"
#include "sound/AudioManager.h"
#include "state/SessionData.h"

namespace lh {

namespace {
// The band's hook end hangs this far below the hook.
constexpr float kBandHookDrop = 0.4f;
// The hook rides this far above the frog until the shot.
constexpr float kHookAboveFrog = 0.75f;
// A press takes the ball within this many units of its centre, and never within less than a
// fingertip on the screen, however far the view is drawn back.
constexpr float kPressRadius = 0.6f;
constexpr float kFingertipMm = 4.5f;
// Time from a pull at rest to the first pass through the rest point, for a spring of natural
// frequency f (ω = 2πf) and damping ratio ζ < 1:
//
//   x(t) = x0 e^(−ζωt) (cos(ω_d t) + ζω/ω_d sin(ω_d t)),   ω_d = ω √(1 − ζ²)
//   x(t) = 0  at  ω_d t = π − atan(√(1 − ζ²) / ζ)
//
// which is the quarter period 1/(4f) for ζ = 0. A spring damped critically or more never
// passes; it is given the quarter period too.
float firstPassTime(float hz, float zeta) {
    if (hz <= 0) return 0;
    if (zeta <= 0 || zeta >= 1) return 1.0f / (4.0f * hz);
    const float q = std::sqrt(1 - zeta * zeta);
    const float omega = 2 * kPi * hz;
    return (kPi - std::atan(q / zeta)) / (omega * q);
}
}  // namespace

// ---- arming -------------------------------------------------------------------------------

void AnchorBehavior::onEnable() {
    if (Entity* p = proxy.get(); p && rb) p->setPosition(rb->entity().position());
    joystick = scene().find<FloatingJoystick>();
    if (auto* session = scene().find<SessionData>()) age = session->AnchorsSpawned;
    FadeIn();
    if (sj && sj->frequency() > 0) {
        // The spring pulls for whole physics steps: the time is rounded up to them, so that it
        // says when the ball really leaves.
        const float step = services().time->fixedDeltaTime;
        const float pass = firstPassTime(sj->frequency(), sj->dampingRatio);
        releaseTime = step > 0 ? std::ceil(pass / step - 1e-3f) * step : pass;
    }

    // Only one anchor may be in use: of two, the one with the higher age goes.
    for (Entity* other : std::vector<Entity*>(scene().findAllWithTag("Slingshot"))) {
        auto* them = other->getInChildren<AnchorBehavior>();
        if (!them || them == this) continue;
        if (them->age > age)
            scene().destroy(&them->entity());
        else
            scene().destroy(&entity());
    }
}

void AnchorBehavior::FadeIn() {
    auto& tweens = *services().tweens;
    tweens.kill(entity());
    // From nothing: a new anchor comes from its template at full opacity.
    entity().setOpacity(0);
    tweens.opacity(entity(), 0.75f, 0.25f).ease(Ease::InSine);
}

void AnchorBehavior::FadeOut() {
    auto& tweens = *services().tweens;
    tweens.kill(entity());
    tweens.opacity(entity(), 0.0f, 0.65f).ease(Ease::OutSine);
}

// ---- each frame ---------------------------------------------------------------------------

void AnchorBehavior::update() {
    if (!joystick) joystick = scene().find<FloatingJoystick>();
    if (isHeld && !pullMayGoOn()) CancelPull();
    if (isHeld && !isFree && rb) DragBall();

    Entity* frog = scene().findWithTag("Player");
    if (!frog) {
        // The frog is dead (inactive): a waiting anchor has nothing to launch.
        scene().destroy(&entity());
        return;
    }
    feedAimLine(frog);

    if (testMode && !isShot && hookRb) {
        Vec3 f = frog->position();
        hookRb->setPosition({f.x, f.y + kHookAboveFrog});
    }
    fitPressTarget();
}

void AnchorBehavior::fitPressTarget() {
    // The anchor's own circle takes the presses, and its layer meets nothing in the world, so
    // it can be as large as a finger needs.
    auto* target = entity().get<CircleCollider>();
    const Camera* cam = scene().find<Camera>();
    if (!target || !cam) return;
    const Vec2 at = entity().position().xy();
    const float perUnit = (cam->worldToScreen(Vec3(at + Vec2{1, 0})) - cam->worldToScreen(Vec3(at))).length();
    const float perMm =
        services().renderer ? services().renderer->pixelsPerMillimetre() : Renderer::kDefaultPixelsPerMm;
    const float radius = perUnit > 0 ? std::max(kPressRadius, kFingertipMm * perMm / perUnit) : kPressRadius;
    if (std::fabs(target->radius - radius) > 1e-3f) target->radius = radius;
}

void AnchorBehavior::feedAimLine(Entity* frog) {
    if (auto* player = frog->get<PlayerScript>()) {
        const bool pulling = isHeld && rb && hookRb && maxDragDistance > 0;
        player->pullAmount =
            pulling ? std::min(1.0f, (hookRb->position() - rb->position()).length() / maxDragDistance) : 0.0f;
    }
    auto* aim = frog->getInChildren<RenderAimAssist>();
    if (!aim) return;
    if (!isHeld || !rb || !hookRb) {
        aim->renderEnabled = false;
        return;
    }
    Vec3 b = rb->entity().position();
    Vec3 h = hookRb->entity().position();
    aim->renderEnabled = b.y < h.y;
    const float pull = (h - b).length();
    const Vec2 along = pull > 0 ? (h - b).xy() * (std::min(pull, maxDragDistance) / pull) : Vec2{};
    aim->initialPosition = Vec3(aimStart(h.xy(), along), h.z);
    aim->initialAngle = std::atan2(h.y - b.y, h.x - b.x);
    aim->velocity = launchSpeed(pull, maxDragDistance);
    aim->seat = frog->position().xy();
}

// ---- dragging -----------------------------------------------------------------------------

Vec3 AnchorBehavior::GetWorldPositionOnPlane(Vec3 screenPosition, float z) const {
    const Camera* cam = scene().find<Camera>();
    if (!cam) return {};
    return cam->screenToWorld(screenPosition.xy(), z);
}

void AnchorBehavior::DragBall() {
    if (Polyline* band = line.get()) band->enabled = true;
    updateBand();

    Vec2 hook = hookRb ? hookRb->position() : Vec2{};
    if (!isProxyEnabled) {
        Vec3 p = GetWorldPositionOnPlane(Vec3(services().input->pointerPosition()), 0);
        mousePosition = {p.x, p.y};
        distance = (mousePosition - hook).length();
    } else if (Entity* p = proxy.get(); p && joystick) {
        Vec2 d = joystick->direction();
        p->setLocalPosition({d.x * maxDragDistance, d.y * maxDragDistance, 0});
    }

    if (distance > maxDragDistance) {
        rb->setPosition(hook + (mousePosition - hook).normalized() * maxDragDistance);
    } else if (isProxyEnabled) {
        if (Entity* p = proxy.get()) rb->setPosition(p->position().xy());
    } else {
        rb->setPosition(mousePosition);
    }
}

void AnchorBehavior::updateBand() {
    Polyline* band = line.get();
    if (!band || !rb || !hookRb) return;
    Vec2 b = rb->position();
    Vec2 h = hookRb->position();
    band->points = {{b.x, b.y, 0}, {h.x, h.y - kBandHookDrop, 0}};
}

// ---- press and release --------------------------------------------------------------------

void AnchorBehavior::onPointerDown() {
    auto* player = scene().find<PlayerScript>();
    if (!player || !player->isMovementAllowed || isShot) return;
    isHeld = true;
    if (rb) rb->setBodyType(BodyType::Kinematic);
    Vec3 p = GetWorldPositionOnPlane(Vec3(services().input->pointerPosition()), 0);
    mousePressDownPos = {p.x, p.y};
}

bool AnchorBehavior::pullMayGoOn() const {
    // A page opened over the pull, or the pointer came up without its release reaching the
    // anchor (the window lost it): the ball must not stay in the hand of nobody.
    const auto* player = scene().find<PlayerScript>();
    if (!player || !player->isMovementAllowed) return false;
    const Input* in = services().input;
    return !in || in->pointerHeld() || in->pointerWentUp();
}

void AnchorBehavior::CancelPull() {
    isHeld = false;
    if (Polyline* band = line.get()) band->enabled = false;
    if (!rb) return;
    // Back to rest at the hook, where the spring holds it without a pull.
    rb->setBodyType(BodyType::Dynamic);
    rb->setVelocity({});
    if (hookRb) rb->setPosition(hookRb->position());
}

void AnchorBehavior::onPointerUp() {
    auto* player = scene().find<PlayerScript>();
    if (!player || !player->isMovementAllowed) {
        // Let go in the frame a page opens: the pull ends without a shot.
        if (isHeld) CancelPull();
        return;
    }
    // A press refused while a page was open must not launch when the finger lifts after it closed.
    if (!isHeld) return;
    isHeld = false;
    isFree = true;
    if (rb) rb->setBodyType(BodyType::Dynamic);
    if (Polyline* band = line.get()) band->enabled = false;
    startRoutine(Release());
    if (isShot) return;
    if (auto* audio = scene().find<AudioManager>()) audio->PlayPitch("Jump", 0.85f, 1.25f);
    if (auto* session = scene().find<SessionData>()) SaveObject::countUp(session->totalJumps);
    isShot = true;
    FadeOut();
}

void AnchorBehavior::Launch() {
    isHeld = false;
    isFree = true;
    if (rb) rb->setBodyType(BodyType::Dynamic);
    FadeOut();
    if (Polyline* band = line.get()) band->enabled = false;
    startRoutine(Release());
}

Routine AnchorBehavior::Release() {
    springing_ = true;
    springSteps_ = 0;
    // The let-go itself comes in a physics step (fixedUpdate); the routine lasts until then.
    while (springing_) co_await nextFrame();
}

// ---- the let-go ---------------------------------------------------------------------------

void AnchorBehavior::fixedUpdate() {
    if (!springing_) return;
    // Counted in physics steps, not frames: a stiff, damped spring gains or loses a good part of
    // its speed in one step, so every pull must get the same number of them.
    const float step = services().time->dt();
    if (step <= 0 || static_cast<float>(springSteps_) * step >= releaseTime - step / 2) {
        letGo();
        return;
    }
    ++springSteps_;
}

void AnchorBehavior::letGo() {
    springing_ = false;
    if (sj) sj->setEnabled(false);
    // From now on the ball flies as the frog would: under the world's gravity alone.
    if (rb) rb->gravityScale = 1;
    if (auto* player = scene().find<PlayerScript>(); player && rb) {
        player->target = rb->entity().ref();
        player->rideTarget();
    }
}

}  // namespace lh
