#pragma once
#include "platform/scene/Behaviour.h"

namespace lh {

/// The castle's gate: the frog that reaches it wins the King skin for good. The trigger goes
/// with its first frog, so it fires once per castle.
class UnlockKingSkin : public Behaviour {
public:
    void onTriggerEnter(Collider& other) override;
};

}  // namespace lh
