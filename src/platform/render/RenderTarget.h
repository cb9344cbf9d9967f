#pragma once
#include <cstdint>
#include <memory>

#include "platform/core/Color.h"
#include "platform/core/Math.h"

namespace lh {

class Picture;

/// A size in whole pixels.
struct PixelSize {
    int width = 0, height = 0;
    constexpr bool operator==(const PixelSize&) const = default;
};

/// A rectangle of the play area in screen pixels: (x, y) is its bottom-left corner, y up,
/// the same convention as the pointer and the camera's screen points.
struct ScreenRect {
    float x = 0, y = 0, w = 0, h = 0;
};

/// The part of a picture or texture to draw, in fractions of it: (0, 0) bottom left, (1, 1) top
/// right. Bars that fill up draw a growing part of their picture.
struct SourceRect {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

struct DrawOptions {
    /// Degrees counter-clockwise about `pivot`.
    float rotation = 0;
    /// The point of the rectangle that stays put while rotating, in fractions of it (bottom left 0, 0).
    Vec2 pivot{0.5f, 0.5f};
    bool flipX = false;
    bool flipY = false;
    /// Multiplies the picture's colours; its alpha fades the whole picture.
    Color tint = Color::white();
    SourceRect source;
};

/// Pixels handed to the renderer (rendered text, composed images). Owned by whoever made it;
/// it may outlive the renderer, and then simply stops drawing.
class Texture {
public:
    virtual ~Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    /// Replaces the pixels: `rgba` holds width x height pixels, 4 bytes each (R, G, B, A,
    /// straight alpha), rows from the top.
    virtual void update(const uint8_t* rgba) = 0;

protected:
    Texture(int w, int h) : width_(w), height_(h) {}

private:
    int width_;
    int height_;
};

/// What the canvas draws with, on top of the world. Coordinates are play-area pixels.
class RenderTarget {
public:
    virtual ~RenderTarget() = default;

    /// The play area in pixels (the letterbox bars excluded).
    virtual PixelSize screenSize() const = 0;

    virtual void drawPicture(const Picture& picture, const ScreenRect& rect, const DrawOptions& options = {}) = 0;
    virtual void drawTexture(const Texture& texture, const ScreenRect& rect, const DrawOptions& options = {}) = 0;
    /// A filled rectangle; `rotation` in degrees counter-clockwise about its centre.
    virtual void fillRect(const ScreenRect& rect, Color color, float rotation = 0) = 0;

    /// A texture from `width` x `height` RGBA pixels (4 bytes each, straight alpha, rows from the
    /// top). Never null: on a backend that draws nothing it only remembers its size.
    virtual std::unique_ptr<Texture> createTexture(int width, int height, const uint8_t* rgba) = 0;
};

}  // namespace lh
