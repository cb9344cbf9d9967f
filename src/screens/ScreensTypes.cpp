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
    types.add<OverlayPage>("OverlayPage");
    types.add<StartScreenButtonAppear>("StartScreenButtonAppear")
        .op("TweenUp", &StartScreenButtonAppear::TweenUp)
        .op("TweenDown", &StartScreenButtonAppear::TweenDown)
        .op("OpenStats", &StartScreenButtonAppear::OpenStats)
        .op("OpenChallenges", &StartScreenButtonAppear::OpenChallenges)
        .op("TweenColor", &StartScreenButtonAppear::TweenColor);
    types.add<DailyButton>("DailyButton").op("StartDaily", &DailyButton::StartDaily);
    types.add<StartGamePopUp>("StartGamePopUp").op("TweenOut", &StartGamePopUp::TweenOut);
    types.add<SettingsBehaviorScript>("SettingsBehaviorScript")
        .op("OpenClose", &SettingsBehaviorScript::OpenClose)
        .op("SFXToggle", &SettingsBehaviorScript::SFXToggle)
        .op("MUSICToggle", &SettingsBehaviorScript::MUSICToggle)
        .op("FLIPToggle", &SettingsBehaviorScript::FLIPToggle);
}

}  // namespace lh
