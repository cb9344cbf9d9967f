#include "screens/ScreensTypes.h"

#include "platform/assets/TypeRegistry.h"
#include "platform/render/Picture.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiImage.h"
#include "screens/DailyButton.h"
#include "screens/OverlayPage.h"
#include "screens/SettingsBehaviorScript.h"
#include "screens/StartGamePopUp.h"
#include "screens/StartScreenButtonAppear.h"

namespace lh {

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
}

}  // namespace lh
