#pragma once

#include "platform/scene/Behaviour.h"

namespace lh {

/// On a platform where the camera should follow the frog up or down.
class VerticalCameraPosition : public Behaviour {
public:
    void onCollisionEnter(const Collision& collision) override;
};

}  // namespace lh
