#include "services/ServicesTypes.h"

#include "platform/assets/TypeRegistry.h"
#include "platform/scene/Scene.h"
#include "platform/audio/AudioClip.h"
#include "platform/ui/Button.h"
#include "services/AdsManager.h"
#include "services/AudioManager.h"
#include "services/GetTimeFromServer.h"
#include "services/InAppReviewManager.h"
#include "screens/AimAssistUI.h"
#include "screens/AimPopUp.h"
#include "screens/GivePlayerAimAssistTutorial.h"
#include "screens/HalloweenPopUp.h"
#include "screens/SantaPopUp.h"
#include "platform/ui/Label.h"

namespace lh {

namespace {
// Each season's pop-up under the name the screens' data gives it, with the one set of fields
// and operations they share.
template <class PopUp>
void addSeasonalPopUp(TypeRegistry& types, std::string name) {
    types.add<PopUp>(std::move(name))
        .op("TweenOut", &SeasonalPopUp::TweenOut)
        .op("CloseWhenAllowed", &SeasonalPopUp::CloseWhenAllowed);
}
}  // namespace

void registerServicesTypes(TypeRegistry& types) {
    types.add<Sound>("Sound");
    types.add<AudioManager>("AudioManager");
    types.add<AdsManager>("AdsManager")
        .op("PlayRewardedAd", &AdsManager::PlayRewardedAd)
        .op("PlayAimAd", &AdsManager::PlayAimAd);

    // The pop-ups the services open: the aim-assist offer, its meter and tutorial, the seasonal
    // pop-ups of the month service.
    types.add<AimPopUp>("AimPopUp")
        .op("Open", &AimPopUp::Open)
        .op("TweenPopUp", &AimPopUp::TweenPopUp)
        .op("TweenDown", &AimPopUp::TweenDown)
        .op("TweenDownWithoutReward", &AimPopUp::TweenDownWithoutReward)
        .op("SetActiveFalse", &AimPopUp::SetActiveFalse);
    types.add<AimAssistUI>("AimAssistUI")
        .op("CheckStatus", &AimAssistUI::CheckStatus)
        .op("TweenScale", &AimAssistUI::TweenScale);
    types.add<GivePlayerAimAssistTutorial>("GivePlayerAimAssistTutorial")
        .op("TweenPopUp", &GivePlayerAimAssistTutorial::TweenPopUp)
        .op("TweenDown", &GivePlayerAimAssistTutorial::TweenDown);
    types.add<GetTimeFromServer>("GetTimeFromServer")
        .op("PopUp", &GetTimeFromServer::PopUp)
        .routine("GetServerTime", &GetTimeFromServer::GetServerTime);
    addSeasonalPopUp<HalloweenPopUp>(types, "HalloweenPopUp");
    addSeasonalPopUp<SantaPopUp>(types, "SantaPopUp");
    types.add<InAppReviewManager>("InAppReviewManager").routine("RequestReviews", &InAppReviewManager::RequestReviews);
}

}  // namespace lh
