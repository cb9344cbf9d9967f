#include "objects/CloudUIMovement.h"

#include "objects/CloudMovement.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Entity.h"
#include "platform/scene/Services.h"
#include "platform/time/FrameTime.h"

namespace lh {

// Screen images stretch their picture over a rectangle and cannot repeat it, so a drifting
// picture of a screen is a tiled sprite on the screen's entity.
void CloudUIMovement::update() {
    if (auto* sprite = entity().get<Sprite>()) sprite->textureOffset = {current, 0};
    current = wrapTextureOffset(current + speed * services().time->deltaTime);
}

}  // namespace lh
