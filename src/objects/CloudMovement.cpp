#include "objects/CloudMovement.h"

#include <cmath>

#include "platform/render/Sprite.h"
#include "platform/scene/Entity.h"
#include "platform/scene/Services.h"
#include "platform/time/FrameTime.h"

namespace lh {

float wrapTextureOffset(float offset) {
    if (!std::isfinite(offset)) return 0;
    const float wrapped = offset - std::floor(offset);
    // A tiny negative offset rounds up to exactly 1.
    return wrapped >= 1 ? 0 : wrapped;
}

// The offset is shown before it moves on: the first frame shows the scene's start value.
void driftSprite(Entity& entity, float& current, float speed, float dt) {
    if (auto* sprite = entity.get<Sprite>()) sprite->textureOffset = {current, 0};
    current = wrapTextureOffset(current + speed * dt);
}

void CloudMovement::update() { driftSprite(entity(), current, speed, services().time->deltaTime); }

}  // namespace lh
