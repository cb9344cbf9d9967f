#pragma once
#include "platform/scene/Behaviour.h"

namespace lh {

/// Lets an animation remove its own entity: an event of the clip calls DestroyThis.
class DestroyThisObject : public Behaviour {
public:
    /// The entity goes `delay` seconds from now.
    void DestroyThis(float delay);
};

}  // namespace lh
