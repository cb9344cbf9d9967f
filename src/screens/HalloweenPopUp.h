#pragma once

#include "screens/SeasonalPopUp.h"

namespace lh {

/// The October pop-up: its hold wins the skins of October (the Halloween frog).
class HalloweenPopUp : public SeasonalPopUp {
public:
    HalloweenPopUp() : SeasonalPopUp(10) {}
};

}  // namespace lh
