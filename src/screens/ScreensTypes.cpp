#include "screens/ScreensTypes.h"

#include "platform/assets/TypeRegistry.h"
#include "platform/render/Picture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiImage.h"
#include "screens/AimAssistUI.h"
#include "screens/AimPopUp.h"
#include "screens/DailyButton.h"
#include "screens/GivePlayerAimAssistTutorial.h"
#include "screens/HalloweenPopUp.h"
#include "screens/OverlayPage.h"
#include "screens/SantaPopUp.h"
#include "screens/SettingsBehaviorScript.h"
#include "screens/ShowPlayerData.h"
#include "screens/StartGamePopUp.h"
#include "screens/StartScreenButtonAppear.h"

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

void registerScreensTypes(TypeRegistry& types) {
    types.add<OverlayPage>("OverlayPage")
        .field("locksLaunch", &OverlayPage::locksLaunch)
        .field("closeTarget", &OverlayPage::closeTarget)
        .field("closeOperation", &OverlayPage::closeOperation);
    types.add<StartScreenButtonAppear>("StartScreenButtonAppear")
        .field("challenges", &StartScreenButtonAppear::challenges)
        .field("stats", &StartScreenButtonAppear::stats)
        .field("statPage", &StartScreenButtonAppear::statPage)
        .field("_unlockPopUp", &StartScreenButtonAppear::_unlockPopUp)
        .op("TweenUp", &StartScreenButtonAppear::TweenUp)
        .op("TweenDown", &StartScreenButtonAppear::TweenDown)
        .op("OpenStats", &StartScreenButtonAppear::OpenStats)
        .op("OpenChallenges", &StartScreenButtonAppear::OpenChallenges)
        .op("TweenColor", &StartScreenButtonAppear::TweenColor);
    types.add<DailyButton>("DailyButton")
        .field("button", &DailyButton::button)
        .field("caption", &DailyButton::caption)
        .field("detail", &DailyButton::detail)
        .field("rowAbove", &DailyButton::rowAbove)
        .op("StartDaily", &DailyButton::StartDaily);
    types.add<StartGamePopUp>("StartGamePopUp")
        .field("speed", &StartGamePopUp::speed)
        .field("height", &StartGamePopUp::height)
        .field("isStartOfGame", &StartGamePopUp::isStartOfGame)
        .op("TweenOut", &StartGamePopUp::TweenOut);
    types.add<SettingsBehaviorScript>("SettingsBehaviorScript")
        .field("settings", &SettingsBehaviorScript::settings)
        .field("sfxImg", &SettingsBehaviorScript::sfxImg)
        .field("musicImg", &SettingsBehaviorScript::musicImg)
        .field("sfxOn", &SettingsBehaviorScript::sfxOn)
        .field("sfxOff", &SettingsBehaviorScript::sfxOff)
        .field("musicOn", &SettingsBehaviorScript::musicOn)
        .field("musicOff", &SettingsBehaviorScript::musicOff)
        .field("statsPage", &SettingsBehaviorScript::statsPage)
        .field("challengePage", &SettingsBehaviorScript::challengePage)
        .field("aimAssistPage", &SettingsBehaviorScript::aimAssistPage)
        .field("tutorialAssist", &SettingsBehaviorScript::tutorialAssist)
        .field("halloweenPopUp", &SettingsBehaviorScript::halloweenPopUp)
        .op("OpenClose", &SettingsBehaviorScript::OpenClose)
        .op("SFXToggle", &SettingsBehaviorScript::SFXToggle)
        .op("MUSICToggle", &SettingsBehaviorScript::MUSICToggle)
        .op("FLIPToggle", &SettingsBehaviorScript::FLIPToggle);
    types.add<ShowPlayerData>("ShowPlayerData")
        .field("dataText", &ShowPlayerData::dataText)
        .field("group", &ShowPlayerData::group)
        .field("interactables", &ShowPlayerData::interactables)
        .field("debugToggle", &ShowPlayerData::debugToggle)
        .field("buffer", &ShowPlayerData::buffer)
        .field("closeHint", &ShowPlayerData::closeHint)
        .op("TweenUp", &ShowPlayerData::TweenUp)
        .op("TweenDown", &ShowPlayerData::TweenDown)
        .op("Close", &ShowPlayerData::Close);
    // The aim-assist offer, its meter and tutorial; the seasonal pop-ups the month service opens.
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
    addSeasonalPopUp<HalloweenPopUp>(types, "HalloweenPopUp");
    addSeasonalPopUp<SantaPopUp>(types, "SantaPopUp");
}

}  // namespace lh
