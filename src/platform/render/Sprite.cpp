/*
 * Chooses each axis separately: size {3, 0} keeps width 3 but takes the picture's height.
 */
#include "platform/render/Sprite.h"

#include "platform/render/Picture.h"

namespace lh {

Vec2 Sprite::drawnSize() const {
    Vec2 own = picture ? picture->worldSize() : Vec2{};
    return {size.x > 0 ? size.x : own.x, size.y > 0 ? size.y : own.y};
}

}  // namespace lh
