#pragma once

#include "platform/scene/Behaviour.h"

namespace lh {

/// Mirrors the camera picture left to right; calling it again restores it.
class ChangeCameraPerspective : public Behaviour {
public:
    void Projection();
};

}  // namespace lh
