#pragma once
#include "platform/core/Math.h"
#include "platform/render/RenderTarget.h"
#include "platform/scene/Component.h"

namespace lh {

class Canvas;
class Entity;

/// Where an element sits on the screen once laid out: its rectangle in screen pixels (origin
/// bottom left, y up), the point its scale happens about, and the product of the entity
/// scales from the canvas root down to it.
struct UiBox {
    ScreenRect rect;
    Vec2 pivotPoint;
    Vec2 scale{1, 1};

    bool contains(Vec2 screen) const {
        return screen.x >= rect.x && screen.x <= rect.x + rect.w && screen.y >= rect.y && screen.y <= rect.y + rect.h;
    }
};

/// The layout box of an element.
///
/// The entity's local position is the offset, in canvas units, of this element's pivot from
/// the anchor point in its parent's rectangle. Entity scale (pop-ups scaling in, bars filling)
/// scales the element and everything under it about its pivot. Rotation plays no part in the
/// layout.
///
/// An entity under a canvas without a UiRect is a plain group: it takes its parent's rectangle,
/// moved by its local position and scaled about its centre.
class UiRect : public Component {
public:
    /// The point of the parent's rectangle the local position is measured from, 0..1 (bottom left 0, 0).
    Vec2 anchor{0.5f, 0.5f};
    /// The point of this rectangle that sits at the local position, 0..1.
    Vec2 pivot{0.5f, 0.5f};
    /// Canvas units, before entity scale.
    Vec2 size{100, 100};
    /// Drawing order among siblings: lower first; equal values keep the hierarchy's order.
    int order = 0;

    /// The pivot point in screen pixels: the element's position as seen on the screen.
    Vec2 screenPosition() const;
    /// Moves the element so that its pivot lands on this screen point.
    void setScreenPosition(Vec2 screen);
    ScreenRect screenRect() const;

    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("anchor", &UiRect::anchor)
            .field("pivot", &UiRect::pivot)
            .field("size", &UiRect::size)
            .field("order", &UiRect::order);
    }
};

/// The box of a canvas root: the whole play area.
UiBox rootUiBox(PixelSize screen);
/// The same with the screen's unsafe edges (pixels) left out: what a canvas root lays out in.
UiBox rootUiBox(PixelSize screen, float left, float right, float top, float bottom);
/// The box of `child` inside its parent's box.
UiBox childUiBox(const UiBox& parent, const Entity& child, float canvasScale, PixelSize screen);
/// Lays out the chain from the nearest canvas root down to `e`, with the canvas of the
/// entity's services (the reference resolution when there is none). An entity that is not
/// under a canvas root is laid out as if its topmost ancestor were one.
UiBox uiBoxOf(const Entity& e);
/// The same with the metrics of a given canvas.
UiBox uiBoxOf(const Entity& e, const Canvas& canvas);

}  // namespace lh
