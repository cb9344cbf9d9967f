/*
 * Builds small JSON texts by hand from the live scene, with positions turned from play-area pixels
 * into page pixels through the given PageMapping. The ball's text comes from projecting physics
 * bodies through the camera. The screen's text walks the canvas and keeps a button only if a press
 * at its centre would end up on that same button.
 */
#include "app/PageProbe.h"

#include <cstdio>

#include "app/Report.h"
#include "frog/AnchorBehavior.h"
#include "platform/physics/Body.h"
#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"
#include "platform/storage/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasRoot.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiGraphic.h"
#include "screens/OverlayPage.h"

namespace lh::pageProbe {

namespace {

std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// The caption a player reads on a button: the first label on it or under it.
std::string caption(const Entity& e) {
    // A label on the entity itself wins even when its text is empty; only children are passed over
    // for having none.
    if (const Label* l = e.get<Label>()) return l->text;
    for (const Entity* c : e.children()) {
        if (!c->activeInHierarchy()) continue;
        std::string t = caption(*c);
        if (!t.empty()) return t;
    }
    return {};
}

const Button* buttonOf(const Entity* e) {
    // Climbs from the touched element, so a picture or label inside a button counts as that
    // button. A canvas root ends the climb, but only after its own Button has been looked for.
    for (; e; e = e->parent()) {
        if (const Button* b = e->get<Button>()) return b;
        if (e->get<CanvasRoot>()) return nullptr;
    }
    return nullptr;
}

// The button a press at `at` would take: the topmost element that takes presses decides, as on
// the canvas.
const Button* buttonAt(Scene& scene, const Canvas& canvas, Vec2 at) {
    const Entity* top = nullptr;
    canvas.forEachElement(scene, false, [&](const Canvas::Visit& v) {
        if (!v.box.contains(at)) return;
        bool target = v.entity->get<Button>() != nullptr;
        for (const auto& c : v.entity->components())
            if (auto* g = dynamic_cast<UiGraphic*>(c.get()); g && g->isPointerTarget()) target = true;
        // Each later hit replaces the earlier one, so the result is the last target visited; this
        // relies on the canvas visiting elements from back to front.
        if (target) top = v.entity;
    });
    return buttonOf(top);
}

}  // namespace

std::string ball(Scene& scene, const PageMapping& page) {
    auto* anchor = scene.find<AnchorBehavior>();
    auto* cam = scene.find<Camera>();
    if (!anchor || !cam || !anchor->rb) return "null";
    const PixelSize size = cam->screenSize();
    if (size.width <= 0 || size.height <= 0) return "null";
    // The projected point is in pixels from the bottom left: x 270 on a screen 1080 wide is
    // reported as 0.25.
    const Vec3 at = cam->worldToScreen(Vec3(anchor->rb->position()));
    std::string out = "{\"x\":" + number(at.x / static_cast<float>(size.width)) +
                      ",\"y\":" + number(at.y / static_cast<float>(size.height)) +
                      ",\"pageX\":" + number(page.pageX(at.x)) + ",\"pageY\":" + number(page.pageY(at.y));
    if (Body* hook = anchor->hookRb.get()) {
        const Vec3 h = cam->worldToScreen(Vec3(hook->position()));
        // Projecting a second point one world unit to the right of the hook gives the scale and
        // the direction. If the two lie 80 pixels apart at 0.5 CSS pixels each, unit is 40, and a
        // longest pull of 2 gives a reach of 80. In a mirrored view the second point falls to the
        // left.
        const Vec3 far = cam->worldToScreen(Vec3(hook->position() + Vec2(1, 0)));
        const double unit = Vec2(far.x - h.x, far.y - h.y).length() * page.cssPerPixel;
        out += ",\"hookX\":" + number(page.pageX(h.x)) + ",\"hookY\":" + number(page.pageY(h.y)) +
               ",\"unit\":" + number(unit) + ",\"reach\":" + number(unit * anchor->maxDragDistance) +
               ",\"mirrored\":" + (far.x < h.x ? "true" : "false");
    }
    return out + "}";
}

std::string screen(Scene& scene, const Canvas& canvas, const SettingsStore* settings, bool adShowing,
                   const PageMapping& page) {
    std::string buttons;
    canvas.forEachElement(scene, false, [&](const Canvas::Visit& v) {
        const Button* b = v.entity->get<Button>();
        if (!b || !b->interactable) return;
        // The centre stands for the whole button: one whose centre is covered is left out even if
        // an edge still shows.
        const Vec2 centre{v.box.rect.x + v.box.rect.w / 2, v.box.rect.y + v.box.rect.h / 2};
        // Hidden under a page or a pop-up: no finger reaches it.
        if (buttonAt(scene, canvas, centre) != b) return;
        if (!buttons.empty()) buttons += ",";
        buttons += "{\"name\":" + jsonQuoted(v.entity->name()) + ",\"text\":" + jsonQuoted(caption(*v.entity)) +
                   ",\"x\":" + number(page.pageX(centre.x)) + ",\"y\":" + number(page.pageY(centre.y)) +
                   ",\"w\":" + number(v.box.rect.w * page.cssPerPixel) +
                   ",\"h\":" + number(v.box.rect.h * page.cssPerPixel) + "}";
    });
    std::string pages;
    for (const OverlayPage* p : scene.findAll<OverlayPage>()) {
        if (!pages.empty()) pages += ",";
        pages += jsonQuoted(p->entity().name());
    }
    std::string out =
        "{\"buttons\":[" + buttons + "],\"pages\":[" + pages + "],\"ad\":" + (adShowing ? "true" : "false");
    // Without a settings store both keys are missing from the text, rather than reported as 0.
    if (settings)
        out += ",\"isSFX\":" + std::to_string(settings->getInt("isSFX", 0)) +
               ",\"isMUSIC\":" + std::to_string(settings->getInt("isMUSIC", 0));
    return out + "}";
}

}  // namespace lh::pageProbe
