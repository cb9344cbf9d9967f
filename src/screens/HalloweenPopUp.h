#pragma once

#include "screens/SeasonalPopUp.h"

namespace lh {

/// The October pop-up: its hold wins skin 12.
class HalloweenPopUp : public SeasonalPopUp {
public:
    HalloweenPopUp() : SeasonalPopUp(&SaveObject::unlockHalloween) {}
};

}  // namespace lh
