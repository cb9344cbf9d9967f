#include "objects/CloudUIMovement.h"

#include "objects/CloudMovement.h"
#include "platform/scene/Entity.h"
#include "platform/scene/Services.h"
#include "platform/time/FrameTime.h"
#include "platform/ui/UiImage.h"

namespace lh {

// A screen image shows the offset inside its own rectangle; a tiled sprite placed on a screen
// entity instead drifts the same way as a cloud in the world.
void CloudUIMovement::update() {
    UiImage* image = entity().get<UiImage>();
    if (!image) {
        driftSprite(entity(), current, speed, services().time->deltaTime);
        return;
    }
    image->textureOffset = {current, 0};
    current = wrapTextureOffset(current + speed * services().time->deltaTime);
}

}  // namespace lh
