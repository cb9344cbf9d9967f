#include "platform/ui/Canvas.h"

#include <algorithm>

#include "platform/input/Input.h"
#include "platform/scene/Entity.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasRoot.h"
#include "platform/ui/FloatingJoystick.h"
#include "platform/ui/UiGraphic.h"

namespace lh {

namespace {

// The look of buttons: a finger on one shrinks it a little and darkens it, so the player sees
// the press take; a button that cannot be pressed fades back.
constexpr float kPressedScale = 0.95f;
constexpr Color kPressedShade{0.78f, 0.78f, 0.78f, 1};
constexpr Color kDisabledShade{0.55f, 0.55f, 0.55f, 0.6f};

int orderOf(const Entity& e) {
    const UiRect* r = e.get<UiRect>();
    return r ? r->order : 0;
}

// The pivot point stays put: with it at x 100, a box from 60 to 140 at k 0.95 spans 62 to 138. The
// scale shrinks as well, so it carries over to children laid out from this box.
UiBox scaledAbout(const UiBox& b, float k) {
    UiBox s = b;
    s.scale = b.scale * k;
    s.rect = {b.pivotPoint.x + (b.rect.x - b.pivotPoint.x) * k, b.pivotPoint.y + (b.rect.y - b.pivotPoint.y) * k,
              b.rect.w * k, b.rect.h * k};
    return s;
}

struct Walker {
    float scale;
    PixelSize screen;
    bool withLook;
    const std::function<void(const Canvas::Visit&)>& visit;

    // box and shade are taken by value, so a button's look reaches its whole subtree but not its
    // siblings.
    void walk(Entity& e, UiBox box, Color shade) const {
        if (const Button* b = e.get<Button>()) {
            if (!b->interactable) {
                shade = multiplyColors(shade, kDisabledShade);
            } else if (withLook && b->isPressed()) {
                shade = multiplyColors(shade, kPressedShade);
                box = scaledAbout(box, kPressedScale);
            }
        }
        visit({&e, box, shade});

        const auto& kids = e.children();
        bool reordered = std::any_of(kids.begin(), kids.end(), [](const Entity* c) { return orderOf(*c) != 0; });
        // A copy: what a visit does to the hierarchy shows from the next walk on.
        std::vector<Entity*> sorted(kids.begin(), kids.end());
        // Children of equal order keep their place: orders 0, −1, 0 visit the second child first,
        // then the first and the third.
        if (reordered)
            std::stable_sort(sorted.begin(), sorted.end(),
                             [](const Entity* a, const Entity* b) { return orderOf(*a) < orderOf(*b); });
        for (Entity* c : sorted)
            if (c->activeInHierarchy()) walk(*c, childUiBox(box, *c, scale, screen), shade);
    }
};

}  // namespace

Canvas::Canvas(PixelSize screen) {
    setScreenSize(screen);
}

void Canvas::setScreenSize(PixelSize screen) {
    screen_ = screen;
    // The reference screen fits whole: on a screen taller than it, the width decides and the
    // canvas grows in height, so what is anchored to the top or the bottom goes to the real edge.
    if (screen.width <= 0 || screen.height <= 0) {
        scale_ = 1.0f;
        return;
    }
    scale_ = std::min(static_cast<float>(screen.width) / kReferenceWidth,
                      static_cast<float>(screen.height) / kReferenceHeight);
}

void Canvas::setSafeInsets(float left, float right, float top, float bottom) {
    insetLeft_ = std::max(0.0f, left);
    insetRight_ = std::max(0.0f, right);
    insetTop_ = std::max(0.0f, top);
    insetBottom_ = std::max(0.0f, bottom);
}

UiBox Canvas::rootBox() const { return rootUiBox(screen_, insetLeft_, insetRight_, insetTop_, insetBottom_); }

Vec2 Canvas::size() const {
    return {static_cast<float>(screen_.width) / scale_, static_cast<float>(screen_.height) / scale_};
}

Button* Canvas::pressedButton() const {
    return pressed_.get();
}

FloatingJoystick* Canvas::heldJoystick() const {
    return joystick_.get();
}

void Canvas::forEachElement(Scene& scene, bool withLook, const std::function<void(const Visit&)>& visit) const {
    std::vector<CanvasRoot*> roots = scene.findAll<CanvasRoot>();
    // A canvas root inside another canvas is drawn as part of it.
    roots.erase(std::remove_if(roots.begin(), roots.end(),
                               [](const CanvasRoot* r) {
                                   for (const Entity* p = r->entity().parent(); p; p = p->parent())
                                       if (p->get<CanvasRoot>()) return true;
                                   return false;
                               }),
                roots.end());
    std::stable_sort(roots.begin(), roots.end(), [](const CanvasRoot* a, const CanvasRoot* b) {
        if (a->sortOrder != b->sortOrder) return a->sortOrder < b->sortOrder;
        return a->entity().creationOrder() < b->entity().creationOrder();
    });
    Walker walker{scale_, screen_, withLook, visit};
    for (CanvasRoot* r : roots)
        if (r->entity().activeInHierarchy())
            walker.walk(r->entity(), rootBox(), Color::white());
}

void Canvas::draw(Scene& scene, RenderTarget& target) {
    PixelSize s = target.screenSize();
    if (s.width > 0 && s.height > 0 && !(s == screen_)) setScreenSize(s);
    forEachElement(scene, true, [&](const Visit& v) {
        float opacity = v.entity->effectiveOpacity();
        // Skips only this element's own graphics; the walk still goes on to its children, which
        // are tested by their own effective opacity.
        if (opacity <= 0) return;
        Color tint = v.shade;
        tint.a *= opacity;
        for (const auto& c : v.entity->components())
            if (auto* g = dynamic_cast<UiGraphic*>(c.get())) g->draw(UiDrawContext{target, *this, v.box, tint});
    });
}

void Canvas::handlePointer(Scene& scene, const Input& input) {
    Vec2 at = input.pointerPosition();
    if (input.pointerWentDown()) pointerDown(scene, at);

    if (FloatingJoystick* j = joystick_.get()) {
        if (!j->entity().activeInHierarchy())
            joystick_ = nullptr;
        else
            j->moveTo(at);
    }
    if (Button* b = pressed_.get()) {
        if (!b->entity().activeInHierarchy()) {
            // Going inactive ends the press for good: showing the button again under the same
            // finger does not revive it.
            b->pressed_ = false;
            pressed_ = nullptr;
        } else {
            // The flag follows the finger while the canvas's handle remembers where the press
            // began, so sliding off the button and back on shows it pressed again.
            b->pressed_ = input.pointerHeld() && uiBoxOf(b->entity(), *this).contains(at);
        }
    }

    // Comes last so that a tap that goes down and up within one frame still counts: pointerUp goes
    // by the canvas's handle, not by the button's flag, which can already be false.
    if (input.pointerWentUp())
        pointerUp(at);
    else if (!input.pointerHeld())
        cancelPress();  // the finger went away without a release we saw
}

Entity* Canvas::pressTargetAt(Scene& scene, Vec2 screen) const {
    // The topmost element that takes presses decides: a button, a joystick, or a backdrop
    // that keeps the press from what lies under it.
    Entity* top = nullptr;
    // Without the look, hits are tested against the full-size box; a pressed button's shrunken one
    // would miss touches near its edge.
    forEachElement(scene, false, [&](const Visit& v) {
        if (!v.box.contains(screen)) return;
        bool target = v.entity->get<Button>() != nullptr;
        for (const auto& c : v.entity->components())
            if (auto* g = dynamic_cast<UiGraphic*>(c.get()); g && g->isPointerTarget()) target = true;
        // Later visits overwrite earlier ones, because they are drawn over them.
        if (target) top = v.entity;
    });
    return top;
}

bool Canvas::takesPress(Scene& scene, Vec2 screen) const {
    Entity* top = pressTargetAt(scene, screen);
    return top && !top->get<FloatingJoystick>();
}

void Canvas::pointerDown(Scene& scene, Vec2 screen) {
    // Lets go of anything still held, so one press at most is under way.
    cancelPress();
    Entity* top = pressTargetAt(scene, screen);
    if (!top) return;
    if (auto* j = top->get<FloatingJoystick>()) {
        j->beginHold(screen, unitsToPixels(j->radius));
        joystick_ = j;
        return;
    }
    // A press on a button's icon or caption is a press on the button.
    for (Entity* e = top; e; e = e->parent()) {
        if (auto* b = e->get<Button>()) {
            // A button that is not interactable still ends the climb, so the press does not pass
            // to another button further up.
            if (b->interactable) {
                pressed_ = b;
                b->pressed_ = true;
            }
            return;
        }
        if (e->get<CanvasRoot>()) return;
    }
}

void Canvas::pointerUp(Vec2 screen) {
    Button* b = pressed_.get();
    // Both handles are emptied before invoke, since the operation may change the scene or start
    // over with the canvas; b is not touched after that call.
    pressed_ = nullptr;
    if (FloatingJoystick* j = joystick_.get()) j->endHold();
    joystick_ = nullptr;
    if (!b) return;
    b->pressed_ = false;
    // Checked anew at release, because the button may have been disabled, hidden or moved since
    // the press began.
    if (b->interactable && b->entity().activeInHierarchy() && uiBoxOf(b->entity(), *this).contains(screen)) b->invoke();
}

void Canvas::cancelPress() {
    if (Button* b = pressed_.get()) b->pressed_ = false;
    if (FloatingJoystick* j = joystick_.get()) j->endHold();
    pressed_ = nullptr;
    joystick_ = nullptr;
}

}  // namespace lh
