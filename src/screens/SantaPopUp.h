#pragma once

#include "screens/SeasonalPopUp.h"

namespace lh {

/// The December pop-up: its hold wins skin 13.
class SantaPopUp : public SeasonalPopUp {
public:
    SantaPopUp() : SeasonalPopUp(&SaveObject::unlockSanta) {}
};

}  // namespace lh
