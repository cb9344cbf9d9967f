#include "camera/ChangeCameraPerspective.h"

#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"

namespace lh {

void ChangeCameraPerspective::Projection() {
    auto* cam = scene().find<Camera>();
    if (!cam) return;
    // Mirroring the projection mirrors the picture and the pointer's mapping alike.
    cam->setProjection(cam->projection() * Mat4::scale(-1, 1, 1));
}

}  // namespace lh
