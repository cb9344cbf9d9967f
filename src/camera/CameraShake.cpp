#include "camera/CameraShake.h"

#include "platform/core/Random.h"
#include "platform/scene/Entity.h"
#include "platform/scene/Services.h"
#include "platform/tween/TweenManager.h"

namespace lh {

namespace {
constexpr float kShakeFadeTime = 0.25f;
}

void CameraShake::awake() {
    if (!camTransform) camTransform = entity().ref();
}

void CameraShake::onEnable() {
    if (Entity* cam = camTransform.get()) originalPos = cam->localPosition();
}

void CameraShake::update() {
    Entity* cam = camTransform.get();
    if (shakeDuration <= 0) {
        shakeDuration = 0;
        // At rest the shake keeps the camera's place, wherever the camera has been moved: a
        // shake is about where the camera stands when it begins.
        if (cam) originalPos = cam->localPosition();
        return;
    }
    if (!cam) {
        shakeDuration = 0;  // nothing to shake: the shake is over at once
        return;
    }
    cam->setLocalPosition(originalPos + services().random->insideUnitSphere() * shakeAmount);
    // A fresh fade every frame of the shake: the first one to finish ends it, so a shake lasts
    // about the fade's length whatever shakeDuration said.
    services()
        .tweens->value(entity(), shakeAmount, 0, kShakeFadeTime, [this](float v) { shakeAmount = v; })
        .ease(Ease::OutSine)
        .onComplete([this] {
            shakeDuration = 0;
            shakeAmount = 1;
        });
}

}  // namespace lh
