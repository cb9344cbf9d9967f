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
        .field("popup", &SeasonalPopUp::popup)
        .field("buffer", &SeasonalPopUp::buffer)
        .field("hint", &SeasonalPopUp::hint)
        .op("TweenOut", &SeasonalPopUp::TweenOut)
        .op("CloseWhenAllowed", &SeasonalPopUp::CloseWhenAllowed);
}
}  // namespace

void registerServicesTypes(TypeRegistry& types) {
    types.add<Sound>("Sound")
        .field("name", &Sound::name)
        .field("clip", &Sound::clip)
        .field("volume", &Sound::volume)
        .field("pitch", &Sound::pitch)
        .property<bool>("loop", [](Sound& s, bool loop) {
            s.loop = loop;
            s.loopSet = true;
        });
    types.add<AudioManager>("AudioManager").field("sounds", &AudioManager::sounds);
    types.add<AdsManager>("AdsManager")
        .field("aimButton", &AdsManager::aimButton)
        .op("PlayRewardedAd", &AdsManager::PlayRewardedAd)
        .op("PlayAimAd", &AdsManager::PlayAimAd);

    // The pop-ups the services open: the aim-assist offer, its meter and tutorial, the seasonal
    // pop-ups of the month service.
    types.add<AimPopUp>("AimPopUp")
        .field("_txt", &AimPopUp::_txt)
        .field("_button", &AimPopUp::_button)
        .field("_aimAssist", &AimPopUp::_aimAssist)
        .field("particles", &AimPopUp::particles)
        .op("Open", &AimPopUp::Open)
        .op("TweenPopUp", &AimPopUp::TweenPopUp)
        .op("TweenDown", &AimPopUp::TweenDown)
        .op("TweenDownWithoutReward", &AimPopUp::TweenDownWithoutReward)
        .op("SetActiveFalse", &AimPopUp::SetActiveFalse);
    types.add<AimAssistUI>("AimAssistUI")
        .field("timer", &AimAssistUI::timer)
        .op("CheckStatus", &AimAssistUI::CheckStatus)
        .op("TweenScale", &AimAssistUI::TweenScale);
    types.add<GivePlayerAimAssistTutorial>("GivePlayerAimAssistTutorial")
        .field("tutorial", &GivePlayerAimAssistTutorial::tutorial)
        .field("debugMode", &GivePlayerAimAssistTutorial::debugMode)
        .field("buffer", &GivePlayerAimAssistTutorial::buffer)
        .field("tutotext", &GivePlayerAimAssistTutorial::tutotext)
        .field("closeButton", &GivePlayerAimAssistTutorial::closeButton)
        .field("particles", &GivePlayerAimAssistTutorial::particles)
        .op("TweenPopUp", &GivePlayerAimAssistTutorial::TweenPopUp)
        .op("TweenDown", &GivePlayerAimAssistTutorial::TweenDown);
    types.add<GetTimeFromServer>("GetTimeFromServer")
        .property<std::string>("aquiredTime", [](GetTimeFromServer& g, std::string v) { g.aquiredTime = std::move(v); })
        .field("halloweenPopUp", &GetTimeFromServer::halloweenPopUp)
        .field("santaPopUp", &GetTimeFromServer::santaPopUp)
        .field("attemptDone", &GetTimeFromServer::attemptDone)
        .field("timeout", &GetTimeFromServer::timeout)
        .op("PopUp", &GetTimeFromServer::PopUp)
        .routine("GetServerTime", &GetTimeFromServer::GetServerTime);
    addSeasonalPopUp<HalloweenPopUp>(types, "HalloweenPopUp");
    addSeasonalPopUp<SantaPopUp>(types, "SantaPopUp");
    types.add<InAppReviewManager>("InAppReviewManager").routine("RequestReviews", &InAppReviewManager::RequestReviews);
}

}  // namespace lh
