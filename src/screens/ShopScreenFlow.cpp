#include "screens/ShopScreenFlow.h"

#include "course/ResetGameScript.h"
#include "platform/scene/Entity.h"
#include "platform/scene/Scene.h"

namespace lh {

void ShopScreenFlow::onEnable() {
    isClosing_ = false;
    if (Entity* w = window.get()) w->setActive(false);
    startRoutine(fadeIn());
}

Routine ShopScreenFlow::fadeIn() {
    co_await wait(fadeSeconds);
    if (Entity* w = window.get()) w->setActive(true);
    if (auto* flow = scene().find<ResetGameScript>()) flow->ChallengeFadeIn();
}

void ShopScreenFlow::Close() {
    if (isClosing_) return;
    auto* flow = scene().find<ResetGameScript>();
    if (!flow) return;
    isClosing_ = true;
    stopAllRoutines();
    flow->ExitingChallenges();
    startRoutine(fadeOut());
}

Routine ShopScreenFlow::fadeOut() {
    co_await wait(fadeSeconds);
    auto* flow = scene().find<ResetGameScript>();
    if (!flow) co_return;
    // The switch turns this screen off and with it this routine, which still runs to its end:
    // the fade-in is asked for in the same frame, so the switch is never seen uncovered.
    flow->ExitChallengesSwitch();
    flow->StartFadeIn();
}

}  // namespace lh
