#include "platform/ui/Bar.h"

#include <algorithm>

#include "platform/render/RenderTarget.h"
#include "platform/scene/Entity.h"

namespace lh {

void Bar::setFill(float fraction) {
    fill_ = std::clamp(fraction, 0.0f, 1.0f);
    Vec3 s = entity().localScale();
    s.x = fill_;
    entity().setLocalScale(s);
}

// Data may set the entity's scale after the fill; the fill is what the bar means.
void Bar::awake() {
    setFill(fill_);
}

void Bar::draw(const UiDrawContext& context) {
    const ScreenRect& r = context.box.rect;
    if (r.w <= 0 || r.h <= 0) return;
    context.target.fillRect(r, multiplyColors(color, context.tint));
}

}  // namespace lh
