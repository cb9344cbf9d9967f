/*
 * Schedules the removal of the behaviour's own entity after a delay.
 */
#include "course/DestroyThisObject.h"

#include "platform/scene/Scene.h"

namespace lh {

void DestroyThisObject::DestroyThis(float delay) {
    scene().destroy(&entity(), delay);
}

}  // namespace lh
