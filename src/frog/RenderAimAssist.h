#pragma once
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Behaviour.h"

namespace lh {

class Polyline;

/// The aim line: while the player pulls, the frog's expected flight sampled every 0.1 s, from
/// where it sits onto the parabola it flies (frog/AimLine.h).
class RenderAimAssist : public Behaviour {
public:
    float initialAngle = 0;  // radians, the direction of the launch
    Vec3 initialPosition;    // world units: where the flight's parabola starts
    Vec2 seat;               // world units: where the frog sits until it leaves, the line's first point
    int positionCount = 1;   // points drawn, one every 0.1 s of flight
    float velocity = 0;      // units per second
    bool renderEnabled = false;
    Vec3 offset{0, 0, 0.175f};  // world units added to every point
    Polyline* lineRenderer = nullptr;

    std::vector<Vec3> GetParabola() const;

    void start() override;
    void update() override;

    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("positionCount", &RenderAimAssist::positionCount).field("offset", &RenderAimAssist::offset);
    }
};

}  // namespace lh
