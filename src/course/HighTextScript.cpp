#include "course/HighTextScript.h"

#include <algorithm>

#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiRect.h"

namespace lh {

namespace {
// The pop is quick so the text is readable at once; the climb eases out so it seems to float
// up and settle as it fades.
constexpr float kPopSeconds = 0.35f;
}  // namespace

void HighTextScript::awake() {
    // Placed before the first frame it is drawn in: created during an update, it would
    // otherwise flash at the canvas's centre for one frame.
    followCamera();
    scene().destroy(&entity(), duration);
    TweenManager* tweens = services().tweens;
    if (!tweens) return;
    tweens->moveY(entity(), entity().position().y + rise, duration).ease(Ease::OutCubic);
    tweens->opacity(entity(), 0.0f, duration * (1 - holdShare)).delay(duration * holdShare).ease(Ease::InQuad);
    if (UiRect* rect = text.get()) {
        Entity& label = rect->entity();
        const Vec3 full = label.localScale();
        label.setLocalScale(full * popFrom);
        tweens->scale(label, full, kPopSeconds).ease(Ease::OutBack);
    }
}

void HighTextScript::lateUpdate() {
    followCamera();
}

void HighTextScript::followCamera() {
    UiRect* rect = text.get();
    const Camera* camera = scene().find<Camera>();
    if (!rect || !camera) return;
    const Vec3 screen = camera->worldToScreen(entity().position());
    float x = screen.x;
    // The frog often stands well left of the screen's centre (the camera looks ahead of it):
    // the text slides in from the edge rather than being cut off there.
    if (const Canvas* canvas = services().canvas) {
        const float half = rect->size.x * canvas->scale() / 2;
        const auto width = static_cast<float>(canvas->screenSize().width);
        if (2 * half < width) x = std::clamp(x, half, width - half);
    }
    rect->setScreenPosition({x, screen.y});
}

}  // namespace lh
