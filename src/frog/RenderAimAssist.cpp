/*
 * Rebuilds the aim line's points from the current launch values every frame while renderEnabled is
 * set, and empties them once it is cleared.
 */
#include "frog/RenderAimAssist.h"

#include "frog/AimLine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Polyline.h"
#include "platform/scene/Entity.h"
#include "platform/scene/Services.h"

namespace lh {

std::vector<Vec3> RenderAimAssist::GetParabola() const {
    const float g = services().physics ? services().physics->generalGravity().y : -9.81f;
    const AimLine line{initialPosition.xy(), initialAngle, velocity};
    std::vector<Vec3> points;
    // Samples are flat, so depth is added here: initialPosition.z 0 with the default offset puts
    // every point at z 0.175.
    for (Vec2 p : sampleAimLine(line, seat, positionCount, g))
        points.push_back({offset.x + p.x, offset.y + p.y, offset.z + initialPosition.z});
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
