#include "objects/Parallax.h"

#include <cmath>

#include "platform/render/Camera.h"
#include "platform/render/Picture.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Entity.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"
#include "platform/time/FrameTime.h"

namespace lh {

namespace {
// Into [0, 1): a part just under a whole width can round up to 1 as a float.
float wrap(float u) {
    u -= std::floor(u);
    return u >= 1 ? 0 : u;
}
}  // namespace

// A feature of the picture at u (in widths) is drawn at world x = (u - offset) * tile, plus the
// camera's x for a sprite on the camera. For it to travel `depth` of the camera's way:
//   on the camera:  offset = (1 - depth) * cameraX / tile
//   in the world:   offset = -depth * cameraX / tile
// Only the part of a width matters; worked in double so that it stays exact far along the course.
float Parallax::offsetFor(double cameraX, float tile, float depth, bool worldTiles) {
    if (tile <= 0) return 0;
    const double share = worldTiles ? -static_cast<double>(depth) : 1.0 - depth;
    const double u = share * cameraX / tile;
    return wrap(static_cast<float>(u - std::floor(u)));
}

void Parallax::lateUpdate() {
    auto* sprite = entity().get<Sprite>();
    const Camera* camera = scene().find<Camera>();
    if (!sprite || !sprite->picture || !camera) return;
    drifted_ += drift * services().time->deltaTime;
    drifted_ = wrap(drifted_);
    const float tile = sprite->picture->worldSize().x * std::fabs(entity().lossyScale().x);
    const float u = offsetFor(camera->entity().position().x, tile, depth, sprite->worldTiles) + drifted_;
    sprite->textureOffset.x = wrap(u);
}

}  // namespace lh
