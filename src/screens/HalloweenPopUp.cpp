/*
 * Forwards each event of the pop-up to the shared `seasonal` steps, passing its own panel, frame
 * count and closing flag, with `unlockHalloween` as the skin to grant.
 */
#include "screens/HalloweenPopUp.h"

#include "screens/SeasonalPopUpSteps.h"

namespace lh {

void HalloweenPopUp::onEnable() {
    seasonal::scaleIn(*this, popup);
}

void HalloweenPopUp::update() {
    seasonal::countAndWatch(*this, popup, hint, buffer, isClick, &SaveObject::unlockHalloween);
}

void HalloweenPopUp::TweenOut() {
    seasonal::tweenOut(*this, popup, &SaveObject::unlockHalloween);
}

void HalloweenPopUp::CloseWhenAllowed() {
    seasonal::closeWhenAllowed(*this, popup, buffer, isClick, &SaveObject::unlockHalloween);
}

}  // namespace lh
