#pragma once
#include <typeinfo>

#include "platform/scene/Behaviour.h"

namespace lh {

/// What has to hear at once, inside the step that kills the frog, that the frog has died,
/// from a floor above the hazards: the open aim-assist offer, which a dead frog cannot take.
/// Found in the scene as this class.
class DeathWatcher : public Behaviour {
public:
    virtual void frogDied() = 0;

    const std::type_info* alsoFoundAs() const override { return &typeid(DeathWatcher); }
};

}  // namespace lh
