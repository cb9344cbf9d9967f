#include "objects/MoveTexture.h"

#include "objects/CloudMovement.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Services.h"
#include "platform/time/FrameTime.h"

namespace lh {

namespace {
// Texture widths per second: slow enough that a far hill seems to hang in the distance.
constexpr float kRate = 0.1f;
}  // namespace

// Unlike the clouds, the offset moves on before it is shown.
void MoveTexture::update() {
    speed = wrapTextureOffset(speed + services().time->deltaTime * kRate);
    if (Sprite* sprite = tex.get()) sprite->textureOffset = {speed, 0};
}

}  // namespace lh
