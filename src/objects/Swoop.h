#pragma once
#include "platform/core/Math.h"
#include "platform/scene/Behaviour.h"

namespace lh {

/// A dive along half an ellipse: from where it starts, the entity sweeps `distance` to the
/// left while dipping, comes back up to its start height `2 × distance` to the left, and
/// either stops there or swoops back and forth for ever. A negative `verticalMultiplier`
/// turns the dip into a leap (the fish).
class Swoop : public Behaviour {
public:
    /// Angular speed of the sweep, radians per second.
    float velocity = 1;
    /// Horizontal radius of the sweep, world units.
    float distance = 1;
    /// Depth of the dip as a multiple of `distance`.
    float verticalMultiplier = 1;

private:
    Vec3 initialPosition;
    /// Seconds since the swoop started.
    float time = 0;

public:
    /// Back and forth for ever; false: one sweep, then rest where it ended.
    bool isContinuosSwoop = true;
    /// The single sweep is over.
    bool swoopDone = false;

    /// Where the sweep puts its entity `seconds` after it starts from `from`: the whole path is
    /// known the moment it begins. A single sweep rests at its end (the entity itself keeps the
    /// place of the frame that ran past it, within a frame's sweep of it).
    Vec3 positionAt(Vec3 from, float seconds) const;
    /// Where this sweep started and how long it has run; meaningful once it is under way.
    Vec3 origin() const { return initialPosition; }
    float elapsed() const { return time; }
    /// Seconds a single sweep takes.
    float sweepSeconds() const;

    void start() override;
    void update() override;

    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("velocity", &Swoop::velocity)
            .field("distance", &Swoop::distance)
            .field("verticalMultiplier", &Swoop::verticalMultiplier)
            .field("initialPosition", &Swoop::initialPosition)
            .field("time", &Swoop::time)
            .field("isContinuosSwoop", &Swoop::isContinuosSwoop)
            .field("swoopDone", &Swoop::swoopDone)
            // A swoop waits switched off until its creature sets off.
            .property("enabled", [](Swoop& s, bool on) { s.setEnabled(on); });
    }
};

}  // namespace lh
