/*
 * Starting queues the entity for destruction once `seconds` have passed.
 */
#include "platform/scene/Lifetime.h"

#include "platform/scene/Scene.h"

namespace lh {

void Lifetime::start() { scene().destroy(&entity(), seconds); }

}  // namespace lh
