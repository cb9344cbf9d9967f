#pragma once
#include "platform/core/Math.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace lh {

class Body;

/// A drag-anywhere launcher: pressing and releasing the pointer anywhere on the screen shoots a
/// body opposite to the drag, each axis of the pull bounded on its own. It has nothing to do
/// with the frog's slingshot.
class DragNShoot : public Behaviour {
public:
    /// Impulse per world unit of pull.
    float power = 10;
    Ref<Body> rb;
    /// Per-axis bounds of the pull, world units.
    Vec2 minPower;
    Vec2 maxPower;
    /// The last pull, world units.
    Vec2 force;
    /// Where the last press and release met the drag plane, world units.
    Vec3 startPoint;
    Vec3 endPoint;

    void update() override;

private:
    bool pointOnDragPlane(Vec3& out) const;

public:
    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("power", &DragNShoot::power)
            .field("rb", &DragNShoot::rb)
            .field("minPower", &DragNShoot::minPower)
            .field("maxPower", &DragNShoot::maxPower)
            .field("force", &DragNShoot::force)
            .field("startPoint", &DragNShoot::startPoint)
            .field("endPoint", &DragNShoot::endPoint);
    }
};

}  // namespace lh
