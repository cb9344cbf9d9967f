#include "objects/CloudUIMovement.h"

#include "objects/CloudMovement.h"
#include "platform/scene/Entity.h"
#include "platform/scene/Services.h"
#include "platform/time/FrameTime.h"

namespace lh {

// Screen images stretch their picture over a rectangle and cannot repeat it, so a drifting
// picture of a screen is a tiled sprite on the screen's entity.
void CloudUIMovement::update() { driftSprite(entity(), current, speed, services().time->deltaTime); }

}  // namespace lh
