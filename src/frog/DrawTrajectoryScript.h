#pragma once
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace lh {

class Body;
class Polyline;

/// Draws the path of a body about to be launched by a force applied over one physics step: a
/// parabola from the start back to the start's height. Nothing in the game calls it; it waits
/// for a launcher that pushes bodies by force.
class DrawTrajectoryScript : public Behaviour {
public:
    Ref<Polyline> line;
    int _lineSegmentCount = 20;
    std::vector<Vec3> _linePoints;

    /// The most recently created one; empty once it is gone.
    static Ref<DrawTrajectoryScript>& Instance(Services& services);

    /// `forceVector` in newtons, acting for one fixed step on `rigidbody`; `startingPoint` in
    /// world units.
    void UpdateTrajectory(Vec3 forceVector, Body* rigidbody, Vec3 startingPoint);
    void HideLine();

    void awake() override;

    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("line", &DrawTrajectoryScript::line)
            .field("_lineSegmentCount", &DrawTrajectoryScript::_lineSegmentCount)
            .field("_linePoints", &DrawTrajectoryScript::_linePoints);
    }
};

}  // namespace lh
