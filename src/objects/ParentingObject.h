#pragma once
#include "platform/scene/Behaviour.h"

namespace lh {

/// Carries the frog while it touches this entity.
class ParentingObject : public Behaviour {
public:
    void onCollisionEnter(const Collision& collision) override;
    void onCollisionExit(const Collision& collision) override;
};

}  // namespace lh
