#pragma once
#include <array>
#include <cstdint>
#include <functional>

#include "platform/core/Color.h"
#include "platform/scene/Handle.h"
#include "platform/tween/Ease.h"

namespace lh {

class Entity;

/// Names one tween or sequence for `TweenManager::kill`; ids are never reused, 0 names none.
using TweenId = std::uint64_t;

enum class LoopType {
    Restart,  // every pass runs from the start value to the end value again
    Yoyo,     // passes alternate forward and backward
};

/// One timed interpolation of a property of its target entity, made by the `TweenManager`.
/// The reference the manager hands out is for setting the tween up in the same statement or
/// frame; it dangles once the tween has ended, so keep the `id()` to refer to it later.
class Tween {
public:
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    /// Linear unless set.
    Tween& ease(Ease ease);
    /// Runs once, when the last pass ends (not when the tween is killed without completion).
    Tween& onComplete(std::function<void()> action);
    /// Seconds before the tween starts; its start value is read when the delay is over.
    Tween& delay(float seconds);
    /// `count` passes in all (1 = play once); −1 loops until killed.
    Tween& loops(int count, LoopType type = LoopType::Restart);

    TweenId id() const { return id_; }
    /// The target, or nullptr once it is gone.
    Entity* target() const { return target_.get(); }
    /// One pass, seconds.
    float duration() const { return duration_; }
    /// Delay plus every pass; infinity for endless loops.
    float totalDuration() const;

private:
    friend class TweenManager;
    friend class Sequence;

    enum class Property {
        PositionX,       // world x
        PositionY,       // world y
        LocalPositionY,  // y relative to the parent
        Position,        // world position
        LocalScale,
        RotationZ,       // world rotation, degrees, interpolated without wrapping
        Opacity,         // the entity's own opacity, which carries down to its subtree
        Value,           // a free float handed to an action every step
        Colour,          // a free colour handed to an action every step
    };
    enum class Step { Playing, Finished, Gone };
    using Values = std::array<float, 4>;

    Tween(TweenId id, const Entity& target, Property property, float duration);

    /// Places the tween at `time` seconds since it first advanced (its delay included) and
    /// writes the value there. Finished: the last pass is over and the final value written.
    /// Gone: the target no longer exists; nothing was written.
    Step seek(double time);
    /// Writes the final value at once, reading the start value first if it never ran.
    /// False if the target is gone.
    bool jumpToEnd();
    void runCompletion() const;

    void readStart(Entity& e);
    void write(Entity& e, float eased);
    float finalFraction() const;

    TweenId id_;
    EntityRef target_;
    Property property_;
    float duration_;
    float delay_ = 0;
    int loops_ = 1;
    LoopType loopType_ = LoopType::Restart;
    Ease ease_ = Ease::Linear;
    Values from_{};
    Values to_{};
    bool fromGiven_ = false;  // free values start where the caller says, not where the target is
    bool begun_ = false;
    bool killed_ = false;     // ended for good: never writes or completes again
    double elapsed_ = 0;      // only for tweens that run on their own
    std::function<void()> onComplete_;
    std::function<void(float)> valueAction_;
    std::function<void(Color)> colourAction_;
};

}  // namespace lh
