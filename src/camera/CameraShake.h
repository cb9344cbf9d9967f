#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace lh {

/// Shakes the camera for about a quarter of a second whenever `shakeDuration` is set above 0.
class CameraShake : public Behaviour {
public:
    /// The camera that shakes: this entity when empty.
    EntityRef camTransform;
    /// Above 0 (seconds, nominally) starts a shake; the shake sets it back to 0 when it ends.
    float shakeDuration = 0;
    /// How far the camera strays from its place, at most, in world units; fades to 0 during a
    /// shake and is back to 1 after it.
    float shakeAmount = 0.7f;
    /// A factor read from data and not used.
    float decreaseFactor = 1;
    /// The camera's place the shake is about, in world units: where it stood the last frame before
    /// the shake began.
    Vec3 originalPos;

    void awake() override;
    void onEnable() override;
    void update() override;

    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("camTransform", &CameraShake::camTransform)
            .field("shakeDuration", &CameraShake::shakeDuration)
            .field("shakeAmount", &CameraShake::shakeAmount)
            .field("decreaseFactor", &CameraShake::decreaseFactor);
    }
};

}  // namespace lh
