#include "frog/DragNShoot.h"

#include "platform/input/Input.h"
#include "platform/physics/Body.h"
#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"

namespace lh {

namespace {
// The pointer is read on the plane parallel to the screen at this depth.
constexpr float kDragPlaneZ = 15;

// Bounds given the wrong way round hold the lower first, rather than being undefined.
float clampPull(float v, float lo, float hi) {
    return v < lo ? lo : v > hi ? hi : v;
}
}  // namespace

bool DragNShoot::pointOnDragPlane(Vec3& out) const {
    const auto* camera = scene().find<Camera>();
    if (!camera) return false;
    out = camera->screenToWorld(services().input->pointerPosition(), kDragPlaneZ);
    return true;
}

void DragNShoot::update() {
    const Input* input = services().input;
    if (!input) return;
    if (input->pointerWentDown()) pointOnDragPlane(startPoint);
    if (input->pointerWentUp() && pointOnDragPlane(endPoint)) {
        force = {clampPull(startPoint.x - endPoint.x, minPower.x, maxPower.x),
                 clampPull(startPoint.y - endPoint.y, minPower.y, maxPower.y)};
        if (Body* body = rb.get()) body->addImpulse(force * power);
    }
}

}  // namespace lh
