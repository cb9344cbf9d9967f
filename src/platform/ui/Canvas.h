#pragma once
#include <functional>

#include "platform/core/Color.h"
#include "platform/core/Math.h"
#include "platform/render/RenderTarget.h"
#include "platform/scene/Handle.h"
#include "platform/ui/UiRect.h"

namespace lh {

class Button;
class Entity;
class FloatingJoystick;
class Input;
class Scene;

/// The screen-space layer drawn over the world. It owns no entities: the elements are
/// components on entities under roots that carry a CanvasRoot.
///
/// Layout is authored at a reference resolution of 1080 x 1920 canvas units and scaled
/// uniformly to the play area by its height, so an element keeps its place and proportions on
/// every 9:16 screen.
class Canvas {
public:
    static constexpr float kReferenceWidth = 1080;
    static constexpr float kReferenceHeight = 1920;

    explicit Canvas(PixelSize screen = {1080, 1920});

    /// The play area the canvas covers; `draw` takes it from the render target each frame.
    void setScreenSize(PixelSize screen);
    PixelSize screenSize() const { return screen_; }
    /// The play area's edges a screen hides or keeps for itself (a notch, a home bar), in
    /// pixels: the screens lay out inside what is left. Full-screen dims still cover it all
    /// (they are larger than the screen).
    void setSafeInsets(float left, float right, float top, float bottom);
    /// The rectangle a canvas root lays out in: the play area less those edges.
    UiBox rootBox() const;
    /// Screen pixels per canvas unit.
    float scale() const { return scale_; }
    /// The play area in canvas units.
    Vec2 size() const;

    /// Canvas units (origin bottom left) to screen pixels (origin bottom left, y up), and back.
    Vec2 canvasToScreen(Vec2 canvasPoint) const { return canvasPoint * scale_; }
    Vec2 screenToCanvas(Vec2 screenPoint) const { return screenPoint / scale_; }
    float unitsToPixels(float units) const { return units * scale_; }
    float pixelsToUnits(float pixels) const { return pixels / scale_; }

    /// Draws every active element of every active canvas root: canvases by sort order, inside
    /// one parent before children, children in hierarchy order unless their UiRect's `order`
    /// says otherwise. Call after the world is drawn.
    void draw(Scene& scene, RenderTarget& target);

    /// Routes this frame's pointer to buttons and joysticks. Call once per frame, after the
    /// presses on colliders.
    void handlePointer(Scene& scene, const Input& input);

    /// True if a press at this screen point belongs to the screens (a button, or a backdrop
    /// that keeps presses from what lies under it), so the world under it must not get it.
    /// A joystick does not count: it is how the world is played.
    bool takesPress(Scene& scene, Vec2 screen) const;

    /// The button holding the current press, if any.
    Button* pressedButton() const;
    /// The joystick following the pointer, if any.
    FloatingJoystick* heldJoystick() const;

    /// One element as the canvas walks it: the entity, its box and the shade inherited from
    /// buttons above it (pressed, disabled). Exposed for tools that inspect the layout.
    struct Visit {
        Entity* entity;
        UiBox box;
        Color shade;
    };
    /// Walks every active element in drawing order. `withLook` applies the pressed look of
    /// buttons (what is drawn); without it the boxes are the ones presses are tested against.
    void forEachElement(Scene& scene, bool withLook, const std::function<void(const Visit&)>& visit) const;

private:
    /// The topmost element under the point that takes presses, if any.
    Entity* pressTargetAt(Scene& scene, Vec2 screen) const;
    void pointerDown(Scene& scene, Vec2 screen);
    void pointerUp(Vec2 screen);
    void cancelPress();

    PixelSize screen_;
    float scale_ = 1;
    float insetLeft_ = 0, insetRight_ = 0, insetTop_ = 0, insetBottom_ = 0;
    Ref<Button> pressed_;
    Ref<FloatingJoystick> joystick_;
};

}  // namespace lh
