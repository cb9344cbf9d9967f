/*
 * Runs one combo text from appearance to removal. Enabling it places the label, then starts two
 * independent sequences on the entity, one for rise and fade, one for colour. The tweens move the
 * entity in the world, and followCamera projects that point to the screen again in each
 * lateUpdate.
 */
#include "course/ComboText.h"

#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiRect.h"

namespace lh {

namespace {
constexpr float kRise = 0.75f;
constexpr float kRiseSeconds = 0.5f;
constexpr float kFadeSeconds = 0.25f;
constexpr float kColourSeconds = 0.25f;
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kCyan{0, 1, 1, 1};
constexpr Color kGreen{0, 1, 0, 1};
}  // namespace

void ComboText::onEnable() {
    // Placed before the first frame it is drawn in, or it would flash at the canvas's centre.
    followCamera();
    TweenComboUp();
    TweenColors();
}

void ComboText::TweenComboUp() {
    TweenManager* tweens = services().tweens;
    if (!tweens) return;
    Entity& e = entity();
    Sequence& seq = tweens->sequence(e);
    seq.append(tweens->moveLocalY(e, e.position().y + kRise, kRiseSeconds).ease(Ease::OutSine));
    // Inserted at the end of the rise, so the fade follows it. The callback holds a handle and
    // does nothing if the entity has gone by then.
    seq.insert(kRiseSeconds, tweens->opacity(e, 0.0f, kFadeSeconds).onComplete([ref = e.ref()] {
        if (Entity* self = ref.get()) self->scene().destroy(self);
    }));
}

void ComboText::TweenColors() {
    TweenManager* tweens = services().tweens;
    Label* label = entity().getInChildren<Label>();
    if (!tweens || !label) return;
    // Held as a Ref because the label may disappear while the colour tweens still run.
    Ref<Label> target(label);
    auto paint = [target](Color c) {
        if (Label* l = target.get()) l->setColor(c);
    };
    Entity& e = entity();
    Sequence& seq = tweens->sequence(e);
    seq.append(tweens->colour(e, label->color, kRed, kColourSeconds, paint).ease(Ease::InOutSine));
    seq.append(tweens->colour(e, kRed, kCyan, kColourSeconds, paint).ease(Ease::InOutSine));
    seq.append(tweens->colour(e, kCyan, kGreen, kColourSeconds, paint).ease(Ease::InOutSine));
}

void ComboText::lateUpdate() {
    followCamera();
}

void ComboText::followCamera() {
    UiRect* rect = entity().getInChildren<UiRect>();
    const Camera* camera = scene().find<Camera>();
    if (!rect || !camera) return;
    const Vec3 screen = camera->worldToScreen(entity().position());
    rect->setScreenPosition({screen.x, screen.y});
}

}  // namespace lh
