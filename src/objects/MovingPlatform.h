#pragma once
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace lh {

/// A platform that shuttles between two points for ever (rest 1 s, move, rest 1 s, move back)
/// and carries the frog from a landing on top until its next flight starts to rise; the frog
/// controller lets go of it then, never the platform.
class MovingPlatform : public Behaviour {
public:
    /// The first end point; the platform comes back here.
    EntityRef position1;
    /// The second end point.
    EntityRef position2;
    /// Seconds of one move between the points.
    float speed = 1;
    /// The entity that is moved, and that the frog rides; this entity when not set.
    EntityRef platform;
    /// The frog last carried from a landing on top.
    EntityRef target;
    /// Something else moves the platform: no shuttling, and any contact carries the frog.
    bool noTweens = false;

    void TweenPlatform();
    /// Seconds after which the shuttle repeats: a rest and a move each way; 0 when
    /// something else moves the platform or an end point is missing (it stays put).
    float cycle() const;

    void onEnable() override;
    void onCollisionEnter(const Collision& collision) override;

private:
    Entity& carrier() const;

public:
    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("position1", &MovingPlatform::position1)
            .field("position2", &MovingPlatform::position2)
            .field("speed", &MovingPlatform::speed)
            .field("platform", &MovingPlatform::platform)
            .field("target", &MovingPlatform::target)
            .field("noTweens", &MovingPlatform::noTweens);
    }
};

}  // namespace lh
