#include "platform/ui/UiImage.h"

#include <algorithm>
#include <cmath>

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

/// One axis of a shifted picture: where along the rectangle (0 to 1) each piece starts and ends,
/// and which stretch of the picture it shows.
struct AxisPiece {
    float from, to, source0, source1;
};

/// The shift's fraction of a whole picture; a whole number of pictures shows the picture as it is.
float fraction(float offset) {
    if (!std::isfinite(offset)) return 0;
    const float f = offset - std::floor(offset);
    return f >= 1 ? 0 : f;
}

/// The picture from `f` to its end first, then its start up to `f`: one piece when not shifted.
int piecesOf(float offset, AxisPiece out[2]) {
    const float f = fraction(offset);
    if (f <= 0) {
        out[0] = {0, 1, 0, 1};
        return 1;
    }
    out[0] = {0, 1 - f, f, 1};
    out[1] = {1 - f, 1, 0, f};
    return 2;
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
    const ScreenRect area = preserveAspect ? fitInside(r, picture->worldSize()) : r;
    AxisPiece across[2], up[2];
    const int nx = piecesOf(textureOffset.x, across), ny = piecesOf(textureOffset.y, up);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const AxisPiece &h = across[i], &v = up[j];
            options.source = {h.source0, v.source0, h.source1, v.source1};
            const ScreenRect piece{area.x + h.from * area.w, area.y + v.from * area.h, (h.to - h.from) * area.w,
                                   (v.to - v.from) * area.h};
            context.target.drawPicture(*picture, piece, options);
        }
}

}  // namespace lh
