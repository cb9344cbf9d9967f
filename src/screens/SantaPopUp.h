#pragma once

#include "screens/SeasonalPopUp.h"

namespace lh {

/// The December pop-up: its hold wins the skins of December (the Santa frog).
class SantaPopUp : public SeasonalPopUp {
public:
    SantaPopUp() : SeasonalPopUp(12) {}
};

}  // namespace lh
