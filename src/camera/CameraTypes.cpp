/*
 * Enters four camera behaviours in the type registry, each under the string that data uses, which
 * must stay the same if a class is renamed.
 */
#include "camera/CameraTypes.h"

#include "camera/CameraShake.h"
#include "camera/CameraZoom.h"
#include "camera/ChangeCameraPerspective.h"
#include "camera/VerticalCameraPosition.h"
#include "platform/assets/TypeRegistry.h"
#include "platform/scene/Scene.h"

namespace lh {

void registerCameraTypes(TypeRegistry& types) {
    types.add<CameraZoom>("CameraZoom");
    types.add<CameraShake>("CameraShake");
    types.add<VerticalCameraPosition>("VerticalCameraPosition");
    // Its Projection method is registered by name as well.
    types.add<ChangeCameraPerspective>("ChangeCameraPerspective")
        .op("Projection", &ChangeCameraPerspective::Projection);
}

}  // namespace lh
