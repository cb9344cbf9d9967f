/*
 * Swaps two windows by their active flags: disableWindow shows challengeWind and hides gameWind,
 * while enableWindowBack touches gameWind alone.
 */
#include "course/ChallengeTransition.h"

#include "platform/scene/Entity.h"

namespace lh {

void ChallengeTransition::enableWindowBack() {
    if (Entity* w = gameWind.get()) w->setActive(true);
}

void ChallengeTransition::disableWindow() {
    if (Entity* w = challengeWind.get()) w->setActive(true);
    if (Entity* w = gameWind.get()) w->setActive(false);
}

}  // namespace lh
