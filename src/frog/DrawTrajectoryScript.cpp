#include "frog/DrawTrajectoryScript.h"

#include "platform/core/Log.h"
#include "platform/physics/Body.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Polyline.h"
#include "platform/scene/Entity.h"
#include "platform/scene/ProgramState.h"
#include "platform/scene/Services.h"
#include "platform/time/FrameTime.h"

namespace lh {

// A force F acting for one fixed step Δ on a mass m leaves the body with
//
//   v = F Δ / m
//
// and under gravity g (negative) it is back at its starting height after |T|, T = 2 v.y / g.
// The line samples that flight at `_lineSegmentCount` even steps, t = i T / n:
//
//   p(t) = S − (v.x t, v.y t − g t² / 2, v.z t)
//
// T is negative for a body launched upward, so −t runs forward in time: the points walk along
// the flight from S, the last one a step short of the return to S's height.

namespace {
struct DrawTrajectoryStatics {
    Ref<DrawTrajectoryScript> instance;
};
}  // namespace

Ref<DrawTrajectoryScript>& DrawTrajectoryScript::Instance(Services& services) {
    return services.state->get<DrawTrajectoryStatics>().instance;
}

void DrawTrajectoryScript::awake() {
    Instance(services()) = this;
}

void DrawTrajectoryScript::UpdateTrajectory(Vec3 forceVector, Body* rigidbody, Vec3 startingPoint) {
    PhysicsWorld* world = services().physics;
    // Without a mass or a pull downward the path never comes back to its height: no line.
    if (!rigidbody || rigidbody->mass <= 0 || !world || world->gravity().y == 0) {
        debugLog::line("DrawTrajectoryScript: no path to draw");
        HideLine();
        return;
    }
    const float dt = services().time->fixedDeltaTime;
    const Vec3 v = forceVector * (dt / rigidbody->mass);
    const float T = 2 * v.y / world->gravity().y;
    const float step = T / static_cast<float>(_lineSegmentCount);
    _linePoints.clear();
    for (int i = 0; i < _lineSegmentCount; ++i) {
        const float t = step * static_cast<float>(i);
        const float g = world->gravity().y;
        _linePoints.push_back(startingPoint - Vec3{v.x * t, v.y * t - 0.5f * g * t * t, v.z * t});
    }
    if (Polyline* l = line.get()) l->points = _linePoints;
}

void DrawTrajectoryScript::HideLine() {
    if (Polyline* l = line.get()) l->points.clear();
}

}  // namespace lh
