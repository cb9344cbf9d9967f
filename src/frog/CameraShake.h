#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace lh {

/// Shakes the camera for about a quarter of a second whenever `shakeDuration` is set above 0.
class CameraShake : public Behaviour {
public:
    EntityRef camTransform;
    float shakeDuration = 0;
    float shakeAmount = 0.7f;
    float decreaseFactor = 1;
    Vec3 originalPos;

    void awake() override;
    void onEnable() override;
    void update() override;
};

}  // namespace lh
