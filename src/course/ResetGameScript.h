#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace lh {

/// The game-over and restart flow. So far only the group of death triggers that the camera
/// chain switches back on after each smoothed move; the rest of the flow builds on it.
class ResetGameScript : public Behaviour {
public:
    EntityRef deathTriggers;
};

}  // namespace lh
