/*
 * Glides the scene's camera to the height of an object tagged "Player" that collides with this
 * entity, read once at contact; other contacts, or a scene without a camera, change nothing.
 */
#include "camera/VerticalCameraPosition.h"

#include "frog/PlayerScript.h"
#include "platform/physics/Collision.h"
#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"
#include "platform/tween/TweenManager.h"

namespace lh {

void VerticalCameraPosition::onCollisionEnter(const Collision& collision) {
    if (!collision.other || !collision.other->compareTag("Player")) return;
    auto* cam = scene().find<Camera>();
    if (!cam) return;
    services()
        .tweens->moveY(cam->entity(), collision.other->position().y, PlayerScript::kCameraMoveTime)
        .ease(Ease::OutSine);
}

}  // namespace lh
