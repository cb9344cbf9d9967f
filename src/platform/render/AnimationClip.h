#pragma once
#include <string>
#include <vector>

#include "platform/assets/TypeRegistry.h"
#include "platform/core/Math.h"
#include "platform/scene/Object.h"

namespace lh {

class Picture;

/// What a property curve of a clip writes on the animator's entity.
enum class AnimatedProperty {
    PositionX,
    PositionY,
    LocalPositionX,
    LocalPositionY,
    ScaleX,
    ScaleY,
    Rotation,
    Opacity,
    ColorA,
};

template <>
struct EnumNames<AnimatedProperty> {
    static const std::vector<std::string>& names() {
        static const std::vector<std::string> n{"position.x", "position.y", "localPosition.x", "localPosition.y",
                                                "scale.x",    "scale.y",    "rotation",        "opacity",
                                                "color.a"};
        return n;
    }
};

/// One picture of a flip-book: shown from `time` until the next frame's time.
struct AnimationFrame : Object {
    const Picture* picture = nullptr;
    float time = 0;

    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("picture", &AnimationFrame::picture).field("time", &AnimationFrame::time);
    }
};

/// A property over time, linear between keys and held before the first and after the last.
struct AnimationCurve : Object {
    AnimatedProperty property = AnimatedProperty::PositionY;
    /// [time, value] pairs in time order.
    std::vector<Vec2> keys;

    float evaluate(float t) const;

    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("property", &AnimationCurve::property).field("keys", &AnimationCurve::keys);
    }
};

/// An operation called by name on the first behaviour of the animator's entity that has it,
/// when the clip's time passes `time`.
struct AnimationEvent : Object {
    float time = 0;
    std::string operation;
    OpArg argument;

    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("time", &AnimationEvent::time)
            .field("operation", &AnimationEvent::operation)
            .property("intArgument", [](AnimationEvent& e, int v) { e.argument = v; })
            .property("floatArgument", [](AnimationEvent& e, float v) { e.argument = v; });
    }
};

/// A named state of an animator and the clip it plays.
struct AnimatorState : Object {
    std::string name;
    std::vector<AnimationFrame> frames;
    std::vector<AnimationCurve> curves;
    std::vector<AnimationEvent> events;
    /// Seconds; 0 takes the latest time of any frame, key or event.
    float length = 0;
    bool loop = false;
    /// Played when a clip that does not loop reaches its end (empty: hold the last pose).
    std::string next;

    float clipLength() const;

    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("name", &AnimatorState::name)
            .field("frames", &AnimatorState::frames)
            .field("curves", &AnimatorState::curves)
            .field("events", &AnimatorState::events)
            .field("length", &AnimatorState::length)
            .field("loop", &AnimatorState::loop)
            .field("next", &AnimatorState::next);
    }
};

}  // namespace lh
