#include "app/Autoplayer.h"

#include <cmath>
#include <limits>

#include "frog/AnchorBehavior.h"
#include "frog/PlayerScript.h"
#include "platform/Engine.h"
#include "platform/input/Input.h"
#include "platform/physics/Body.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"

namespace lh {

namespace {
// Patience, like a person's: let the new anchor settle before gripping it.
constexpr int kSettleFrames = 24;
constexpr int kDragFrames = 14;
constexpr int kHoldFrames = 4;
// Where the aim line starts relative to the hook, and how high the frog's centre stands on a top.
constexpr float kAimDrop = 0.225f;
constexpr float kAimSide = 0.1f;
constexpr float kFrogHalfHeight = 0.25f;
// Where the frog grips: the ball's resting place.
constexpr float kBallRestDrop = 0.0f;
}  // namespace

Autoplayer::Autoplayer(Engine& engine) : engine_(&engine) {}

Autoplayer::Pull Autoplayer::aim(Vec2 hook, Vec2 target, float gravity, float maxPull) {
    // The aim line: from S = hook + (±0.1, −0.225), speed 2.975 × pull along the angle, under g.
    // Try every angle and pull on a grid; keep the one whose descending path crosses the target's
    // height closest to it, preferring higher arcs on a tie (they clear obstacles).
    Pull best{0, 0, std::numeric_limits<float>::max()};
    const float g = std::fabs(gravity);
    for (int a = 10; a <= 85; ++a) {
        const float angle = degToRad(static_cast<float>(a));
        const float cs = std::cos(angle), sn = std::sin(angle);
        const float side = cs >= 0 ? kAimSide : -kAimSide;
        const Vec2 s{hook.x + side, hook.y - kAimDrop};
        for (int i = 1; i <= 100; ++i) {
            const float pull = maxPull * static_cast<float>(i) / 100.0f;
            const float v = AnchorBehavior::kLaunchSpeedPerPull * pull;
            // y(t) = s.y + v sn t − g t²/2 = target.y, the later root (coming down).
            const float dy = target.y - s.y;
            const float disc = v * sn * v * sn - 2 * g * dy;
            if (disc < 0) continue;
            const float t = (v * sn + std::sqrt(disc)) / g;
            const float x = s.x + v * cs * t;
            const float err = std::fabs(x - target.x);
            if (err < best.error - 1e-4f || (std::fabs(err - best.error) <= 1e-4f && angle > best.angle))
                best = {angle, pull, err};
        }
    }
    return best;
}

std::optional<Vec2> Autoplayer::nextLanding(const Vec2& frog) const {
    // The nearest platform top ahead of the frog: solid boxes that are not walls.
    Scene& scene = engine_->scene();
    std::optional<Vec2> best;
    for (BoxCollider* box : scene.findAll<BoxCollider>()) {
        Entity& e = box->entity();
        if (box->isTrigger || e.layer() != "Default" || e.compareTag("Player")) continue;
        Vec3 scale = e.lossyScale();
        Vec3 centre = e.transformPoint(Vec3(box->offset));
        float halfW = box->size.x * std::fabs(scale.x) / 2, halfH = box->size.y * std::fabs(scale.y) / 2;
        float top = centre.y + halfH;
        if (centre.x - halfW <= frog.x + 0.3f) continue;  // the one we stand on, or behind
        if (top > frog.y + 3.0f) continue;                 // out of reach upward
        // Aim a little before the middle on long tops: short of the far edge is safe.
        Vec2 land{centre.x - std::min(halfW * 0.3f, 0.4f), top + kFrogHalfHeight};
        if (!best || land.x < best->x) best = land;
    }
    return best;
}

void Autoplayer::beforeFrame(uint64_t) {
    Scene& scene = engine_->scene();
    Input& input = *engine_->services().input;
    auto* player = scene.find<PlayerScript>();
    auto* anchor = scene.find<AnchorBehavior>();

    switch (phase_) {
        case Phase::Waiting: {
            if (!player || !anchor || anchor->isShot || player->target || !anchor->hookRb || !player->rb) {
                armedFrames_ = 0;
                return;
            }
            if (!(anchor_ == EntityRef(&anchor->entity()))) {
                anchor_ = &anchor->entity();
                armedFrames_ = 0;
            }
            if (++armedFrames_ < kSettleFrames) return;
            auto cam = scene.find<Camera>();
            if (!cam) return;
            Vec2 hook = anchor->hookRb->position();
            auto land = nextLanding(player->rb->position());
            if (!land) return;
            float g = engine_->services().physics ? engine_->services().physics->generalGravity().y : -9.81f;
            Pull p = aim(hook, *land, g, anchor->maxDragDistance);
            Vec2 ball = hook - Vec2{std::cos(p.angle), std::sin(p.angle)} * p.length;
            Vec2 grip{hook.x, hook.y - kBallRestDrop};
            from_ = cam->worldToScreen(Vec3(grip)).xy();
            to_ = cam->worldToScreen(Vec3(ball)).xy();
            input.pointerDown(from_);
            phase_ = Phase::Dragging;
            step_ = 0;
            return;
        }
        case Phase::Dragging: {
            ++step_;
            float t = std::min(1.0f, static_cast<float>(step_) / kDragFrames);
            input.pointerMove(from_ + (to_ - from_) * t);
            if (step_ >= kDragFrames) {
                phase_ = Phase::Holding;
                step_ = 0;
            }
            return;
        }
        case Phase::Holding:
            input.pointerMove(to_);
            if (++step_ >= kHoldFrames) {
                input.pointerUp(to_);
                phase_ = Phase::Released;
            }
            return;
        case Phase::Released:
            // A new anchor to play, or the same one still unshot (the grip missed): go again.
            if (anchor && !anchor->isShot && !anchor->isHeld) {
                phase_ = Phase::Waiting;
                if (!(anchor_ == EntityRef(&anchor->entity()))) armedFrames_ = 0;
            }
            return;
    }
}

}  // namespace lh
