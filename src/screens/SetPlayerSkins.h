#pragma once
#include "frog/SkinTable.h"
#include "platform/scene/Behaviour.h"

namespace lh {

/// Dresses the frog in the stored skin once, at the start of every run.
class SetPlayerSkins : public Behaviour {
public:
    Availability GetUnlockedFrogs() const;
    /// The frog takes the session's chosen skin, if it is one it may wear.
    void ChangeItem();

    void start() override;
};

}  // namespace lh
