#pragma once
#include "platform/core/Color.h"
#include "platform/scene/Component.h"
#include "platform/ui/UiRect.h"

namespace lh {

class Canvas;
class RenderTarget;

/// What a canvas element is given when it is drawn.
struct UiDrawContext {
    RenderTarget& target;
    const Canvas& canvas;
    UiBox box;
    /// Multiplies the element's own colour: the shade of a pressed or disabled button above it,
    /// and in alpha the entity's effective opacity.
    Color tint;
};

constexpr Color multiplyColors(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

/// A component the canvas draws: labels, images, bars, joysticks.
class UiGraphic : public Component {
public:
    virtual void draw(const UiDrawContext& context) = 0;
    /// Whether this element stops a press from reaching buttons drawn before it (a dimmed
    /// backdrop under a pop-up). The press still goes to a button on this entity or above it.
    virtual bool isPointerTarget() const { return false; }
};

}  // namespace lh
