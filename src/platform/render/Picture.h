#pragma once
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/assets/DataAsset.h"
#include "platform/core/Math.h"
#include "platform/render/RenderTarget.h"

namespace lh {

/// One piece of art: a vector picture (SVG text, its palette colours filled in) or a bitmap.
/// Its size in the world is its own size in pixels over its pixels per unit (100 unless its
/// sidecar file says otherwise). Owned by the PictureLibrary for the whole program; the
/// renderer turns it into textures at the scale the screen needs.
class Picture {
public:
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    /// The asset name ("art/frog/idle").
    const std::string& name() const { return name_; }
    /// The file it came from, relative to the asset directory (empty for pictures made at run time).
    const std::string& file() const { return file_; }

    /// Its own size in pixels: an SVG's width and height (or view box), a bitmap's pixels.
    PixelSize pixelSize() const { return pixelSize_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    /// The point that sits at the entity's position, in fractions of the picture: (0, 0) bottom
    /// left, (0.5, 0.5) the centre.
    Vec2 pivot() const { return pivot_; }
    /// The size in world units.
    Vec2 worldSize() const { return {exactWidth_ / pixelsPerUnit_, exactHeight_ / pixelsPerUnit_}; }

    bool isVector() const { return vector_; }
    /// The SVG text with palette colours filled in (vector pictures).
    const std::string& svgText() const { return svg_; }
    /// RGBA pixels, 4 bytes each, rows from the top (bitmap pictures).
    const std::vector<uint8_t>& pixels() const { return pixels_; }

    /// Changes whenever the content is replaced (a skin composed again), so that cached
    /// textures of the old content are dropped. Unique across all pictures.
    uint64_t version() const { return version_; }

private:
    friend class PictureLibrary;
    Picture() = default;

    std::string name_;
    std::string file_;
    PixelSize pixelSize_;
    float exactWidth_ = 0, exactHeight_ = 0;  // SVG sizes need not be whole pixels
    float pixelsPerUnit_ = 100;
    Vec2 pivot_{0.5f, 0.5f};
    bool vector_ = false;
    std::string svg_;
    std::vector<uint8_t> pixels_;
    uint64_t version_ = 0;
};

template <>
struct IsAsset<Picture> : std::true_type {};

}  // namespace lh
