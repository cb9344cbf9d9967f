/*
 * Enters the screen behaviours in the type registry under string names, together with the methods
 * that can be called by name. The strings are what the screens' data refers to, so a C++ method
 * can be renamed freely while its string has to stay as it is.
 */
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
    // Both operations are members of the base class, so this serves any type derived from
    // `SeasonalPopUp`; only the registered type and its name differ.
    types.add<PopUp>(std::move(name))
        .op("TweenOut", &SeasonalPopUp::TweenOut)
        .op("CloseWhenAllowed", &SeasonalPopUp::CloseWhenAllowed);
}
}  // namespace

void registerScreensTypes(TypeRegistry& types) {
    // A page's `close` calls an operation by its string on the behaviour of `closeTarget`, so the
    // strings below must match what the pages put in `closeOperation`.
    types.add<OverlayPage>("OverlayPage");
    types.add<StartScreenButtonAppear>("StartScreenButtonAppear")
        .op("TweenUp", &StartScreenButtonAppear::TweenUp)
        .op("TweenDown", &StartScreenButtonAppear::TweenDown)
        .op("OpenStats", &StartScreenButtonAppear::OpenStats)
        .op("OpenChallenges", &StartScreenButtonAppear::OpenChallenges)
        .op("TweenColor", &StartScreenButtonAppear::TweenColor);
    // `dayCheckSeconds` is not among the fields `describe` lists, so the data has no key for it.
    types.add<DailyButton>("DailyButton").op("StartDaily", &DailyButton::StartDaily);
    types.add<StartGamePopUp>("StartGamePopUp").op("TweenOut", &StartGamePopUp::TweenOut);
    // The switches take no argument: each reads the present state and turns it over.
    types.add<SettingsBehaviorScript>("SettingsBehaviorScript")
        .op("OpenClose", &SettingsBehaviorScript::OpenClose)
        .op("SFXToggle", &SettingsBehaviorScript::SFXToggle)
        .op("MUSICToggle", &SettingsBehaviorScript::MUSICToggle)
        .op("FLIPToggle", &SettingsBehaviorScript::FLIPToggle);
    types.add<ShowPlayerData>("ShowPlayerData")
        .op("TweenUp", &ShowPlayerData::TweenUp)
        .op("TweenDown", &ShowPlayerData::TweenDown)
        .op("Close", &ShowPlayerData::Close);
    // The aim-assist offer, its meter and tutorial; the seasonal pop-ups the month service opens.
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
    // `CloseWhenAllowed` keeps the 60-frame guard and `TweenOut` does not, so a page's
    // `closeOperation` should name the first.
    addSeasonalPopUp<HalloweenPopUp>(types, "HalloweenPopUp");
    addSeasonalPopUp<SantaPopUp>(types, "SantaPopUp");
}

}  // namespace lh
