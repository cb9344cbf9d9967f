#pragma once
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Behaviour.h"

namespace lh {

class Polyline;

/// The aim line: while the player pulls, a parabola of the expected flight sampled every 0.1 s.
class RenderAimAssist : public Behaviour {
public:
    float initialAngle = 0;  // radians
    Vec3 initialPosition;
    int positionCount = 1;
    float velocity = 0;
    bool renderEnabled = false;
    Vec3 offset{0, 0, 0.175f};
    Polyline* lineRenderer = nullptr;

    std::vector<Vec3> GetParabola() const;

    void start() override;
    void update() override;
};

}  // namespace lh
