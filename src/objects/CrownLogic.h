#pragma once
#include "platform/scene/Behaviour.h"

namespace lh {

/// The crown a dead King frog sheds: when it appears it pops up, tumbles to a random side and
/// falls away under gravity.
class CrownLogic : public Behaviour {
public:
    /// Removes the crown two seconds from now.
    void DestroyLater();

    void onEnable() override;

private:
    /// The draw that picked the side: below half of its range the crown falls to the left.
    int dir = 0;
};

}  // namespace lh
