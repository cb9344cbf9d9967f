#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Color.h"
#include "platform/render/RenderTarget.h"

namespace lh {

/// Pixels read back from the renderer: the play area of one frame.
struct FrameImage {
    PixelSize size;
    /// 4 bytes per pixel (R, G, B, A), rows from the top.
    std::vector<uint8_t> rgba;

    /// The pixel at play-area position (x, y), origin bottom left, y up (as screen points are).
    /// Clear black outside the image.
    Color at(int x, int y) const {
        if (x < 0 || y < 0 || x >= size.width || y >= size.height) return Color::clear();
        const size_t row = static_cast<size_t>(size.height - 1 - y);
        const uint8_t* p = rgba.data() + (row * static_cast<size_t>(size.width) + static_cast<size_t>(x)) * 4;
        return Color::rgba8(p[0], p[1], p[2], p[3]);
    }
};

}  // namespace lh
