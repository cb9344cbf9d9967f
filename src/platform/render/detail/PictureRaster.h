#pragma once
// Private to the platform's implementation files: a picture's pixels as an SDL surface.
#include <string>

#include "platform/render/detail/SdlHandles.h"

namespace lh {

class Picture;

namespace sdl {

/// The picture as an RGBA32 surface. A vector picture is rasterised `scale` times its own size
/// (clamped to `maxSide` pixels on its longer side); a bitmap comes at its own size whatever
/// the scale. Null with `error` set on failure.
SurfacePtr rasterise(const Picture& picture, float scale, int maxSide, std::string& error);
/// The width in pixels rasterise gives a vector picture at that scale.
int rasterWidth(const Picture& picture, float scale, int maxSide);

}  // namespace sdl
}  // namespace lh
