#include "platform/ui/UiImage.h"

#include <algorithm>

#include "platform/render/Picture.h"
#include "platform/render/RenderTarget.h"

namespace lh {

namespace {

ScreenRect fitInside(const ScreenRect& r, Vec2 pictureSize) {
    if (pictureSize.x <= 0 || pictureSize.y <= 0 || r.w <= 0 || r.h <= 0) return r;
    float k = std::min(r.w / pictureSize.x, r.h / pictureSize.y);
    float w = pictureSize.x * k, h = pictureSize.y * k;
    return {r.x + (r.w - w) / 2, r.y + (r.h - h) / 2, w, h};
}

}  // namespace

void UiImage::draw(const UiDrawContext& context) {
    const ScreenRect& r = context.box.rect;
    if (r.w <= 0 || r.h <= 0) return;
    Color tint = multiplyColors(color, context.tint);
    if (tint.a <= 0) return;
    if (!picture) {
        context.target.fillRect(r, tint);
        return;
    }
    DrawOptions options;
    options.tint = tint;
    context.target.drawPicture(*picture, preserveAspect ? fitInside(r, picture->worldSize()) : r, options);
}

}  // namespace lh
