#include "frog/RenderAimAssist.h"

#include <cmath>

#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Polyline.h"
#include "platform/scene/Entity.h"
#include "platform/scene/Services.h"

namespace lh {

namespace {
constexpr float kSampleStep = 0.1f;  // seconds of flight between two points
}

std::vector<Vec3> RenderAimAssist::GetParabola() const {
    // x(t) = P.x + v cos(A) t,  y(t) = P.y + v sin(A) t + g t² / 2, with the general gravity's g.
    const float g = services().physics ? services().physics->generalGravity().y : -9.81f;
    const int n = std::max(1, positionCount);
    std::vector<Vec3> points;
    points.reserve(static_cast<size_t>(n));
    points.push_back(initialPosition + offset);
    for (int i = 1; i < n; ++i) {
        const float t = kSampleStep * static_cast<float>(i);
        points.push_back({offset.x + (initialPosition.x + t * velocity * std::cos(initialAngle)),
                          offset.y + (initialPosition.y + t * velocity * std::sin(initialAngle) + 0.5f * g * t * t),
                          offset.z + initialPosition.z});
    }
    return points;
}

void RenderAimAssist::start() { lineRenderer = entity().get<Polyline>(); }

void RenderAimAssist::update() {
    if (!lineRenderer) return;
    if (renderEnabled)
        lineRenderer->points = GetParabola();
    else if (!lineRenderer->points.empty())
        lineRenderer->points.clear();
}

}  // namespace lh
