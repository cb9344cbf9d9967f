/*
 * Turns an entity's place in the hierarchy into a rectangle in screen pixels. The ancestors are
 * gathered bottom first, then walked from the top down, each box computed from the one above it.
 * No box is kept between calls, so a query sees the current positions and scales but walks the
 * whole chain again. setScreenPosition runs the offset arithmetic of childUiBox backwards, so the
 * two must change together.
 */
#include "platform/ui/UiRect.h"

#include <algorithm>

#include <cmath>
#include <vector>

#include "platform/scene/Entity.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasRoot.h"

namespace lh {

namespace {

// The metrics to lay an entity out with: its scene's canvas, else the reference resolution.
PixelSize screenOf(const Entity& e, float& scale) {
    if (const Canvas* c = e.scene().services().canvas) {
        scale = c->scale();
        return c->screenSize();
    }
    scale = 1;
    return {static_cast<int>(Canvas::kReferenceWidth), static_cast<int>(Canvas::kReferenceHeight)};
}

// The chain from the canvas root (exclusive) down to `e` (inclusive), bottom first.
std::vector<const Entity*> chainBelowRoot(const Entity& e) {
    std::vector<const Entity*> chain;
    for (const Entity* x = &e; x; x = x->parent()) {
        // The root is left out because its box is the starting point of the walk; for a root
        // itself the chain is empty and layOut returns that box unchanged.
        if (x->get<CanvasRoot>() || !x->parent()) break;
        chain.push_back(x);
    }
    return chain;
}

}  // namespace

UiBox rootUiBox(PixelSize screen) {
    UiBox b;
    b.rect = {0, 0, static_cast<float>(screen.width), static_cast<float>(screen.height)};
    b.pivotPoint = {b.rect.w / 2, b.rect.h / 2};
    return b;
}

UiBox rootUiBox(PixelSize screen, float left, float right, float top, float bottom) {
    UiBox b;
    // Insets wider than the screen give an empty rectangle, not a negative one. Width 1080 with
    // left 40 and right 0 gives w = 1040 and a pivot at x = 40 + 520 = 560.
    const float w = std::max(0.0f, static_cast<float>(screen.width) - left - right);
    const float h = std::max(0.0f, static_cast<float>(screen.height) - top - bottom);
    b.rect = {left, bottom, w, h};  // y up: the bottom inset lifts the rectangle
    b.pivotPoint = {b.rect.x + w / 2, b.rect.y + h / 2};
    return b;
}

UiBox childUiBox(const UiBox& parent, const Entity& child, float canvasScale, PixelSize screen) {
    if (child.get<CanvasRoot>()) return rootUiBox(screen);
    Vec3 ls = child.localScale();
    Vec2 offset = child.localPosition().xy() * canvasScale;
    // Only the parent's accumulated scale moves the pivot; the child's own scale acts about that
    // pivot.
    offset = {offset.x * parent.scale.x, offset.y * parent.scale.y};
    UiBox b;
    b.scale = {parent.scale.x * ls.x, parent.scale.y * ls.y};
    if (const UiRect* r = child.get<UiRect>()) {
        Vec2 anchorPoint{parent.rect.x + r->anchor.x * parent.rect.w, parent.rect.y + r->anchor.y * parent.rect.h};
        b.pivotPoint = anchorPoint + offset;
        // A negative scale still gives a positive size, which contains() relies on. Canvas scale
        // 2, own scale 0.5 and size 100 give w = 100; with the pivot point at 700 and pivot 0.5
        // the left edge is 650.
        float w = std::fabs(r->size.x * canvasScale * b.scale.x);
        float h = std::fabs(r->size.y * canvasScale * b.scale.y);
        b.rect = {b.pivotPoint.x - r->pivot.x * w, b.pivotPoint.y - r->pivot.y * h, w, h};
    } else {
        b.pivotPoint = Vec2{parent.rect.x + parent.rect.w / 2, parent.rect.y + parent.rect.h / 2} + offset;
        // The parent's rectangle already includes the scales above it, so only the local scale is
        // applied here; b.scale would count them twice.
        float w = std::fabs(parent.rect.w * ls.x), h = std::fabs(parent.rect.h * ls.y);
        b.rect = {b.pivotPoint.x - w / 2, b.pivotPoint.y - h / 2, w, h};
    }
    return b;
}

namespace {
UiBox layOut(const Entity& e, const UiBox& root, PixelSize screen, float scale) {
    UiBox box = root;
    auto chain = chainBelowRoot(e);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        box = childUiBox(box, **it, scale, screen);
    return box;
}
}  // namespace

UiBox uiBoxOf(const Entity& e) {
    if (const Canvas* c = e.scene().services().canvas) return uiBoxOf(e, *c);
    float scale = 1;
    PixelSize screen = screenOf(e, scale);
    return layOut(e, rootUiBox(screen), screen, scale);
}

UiBox uiBoxOf(const Entity& e, const Canvas& canvas) {
    return layOut(e, canvas.rootBox(), canvas.screenSize(), canvas.scale());
}

Vec2 UiRect::screenPosition() const {
    return uiBoxOf(entity()).pivotPoint;
}

ScreenRect UiRect::screenRect() const {
    return uiBoxOf(entity()).rect;
}

void UiRect::setScreenPosition(Vec2 screen) {
    Entity& e = entity();
    if (e.get<CanvasRoot>() || !e.parent()) return;  // a root always covers the screen
    float scale = 1;
    screenOf(e, scale);
    UiBox parent = uiBoxOf(*e.parent());
    Vec2 anchorPoint{parent.rect.x + anchor.x * parent.rect.w, parent.rect.y + anchor.y * parent.rect.h};
    // Under a parent scaled to zero no offset can reach the point, so the coordinate becomes 0
    // instead of infinity or NaN.
    auto safeDiv = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    Vec2 d = screen - anchorPoint;
    // Starting from the current position keeps z as it was.
    Vec3 local = e.localPosition();
    local.x = safeDiv(d.x, scale * parent.scale.x);
    local.y = safeDiv(d.y, scale * parent.scale.y);
    e.setLocalPosition(local);
}

}  // namespace lh
