/*
 * Forwards each event of the pop-up to the shared `seasonal` steps, passing its own panel, frame
 * count and closing flag, with `unlockSanta` as the skin granted.
 */
#include "screens/SantaPopUp.h"

#include "screens/SeasonalPopUpSteps.h"

namespace lh {

void SantaPopUp::onEnable() {
    seasonal::scaleIn(*this, popup);
}

void SantaPopUp::update() {
    seasonal::countAndWatch(*this, popup, hint, buffer, isClick, &SaveObject::unlockSanta);
}

void SantaPopUp::TweenOut() {
    seasonal::tweenOut(*this, popup, &SaveObject::unlockSanta);
}

void SantaPopUp::CloseWhenAllowed() {
    seasonal::closeWhenAllowed(*this, popup, buffer, isClick, &SaveObject::unlockSanta);
}

}  // namespace lh
