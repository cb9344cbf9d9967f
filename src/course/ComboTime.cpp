/*
 * Shows `scale` on the bar, then drains it by frame time; `combo` goes off on the update after the
 * value has reached zero or less.
 */
#include "course/ComboTime.h"

#include "platform/scene/Scene.h"
#include "platform/time/FrameTime.h"
#include "platform/ui/UiRect.h"

namespace lh {

namespace {
// A full bar empties in 4 s.
constexpr float kDrainPerSecond = 0.25f;
}  // namespace

void ComboTime::update() {
    if (UiRect* bar = _comboTime.get()) bar->entity().setLocalScale({scale, 1, 1});
    if (scale > 0) {
        scale -= kDrainPerSecond * services().time->deltaTime;
    } else {
        scale = 0;
        if (Entity* c = combo.get()) c->setActive(false);
    }
}

}  // namespace lh
