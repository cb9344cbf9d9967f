#pragma once
#include <string>

#include "platform/ads/AdService.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace lh {

class Button;

/// The game's side of the advertising service. The continue button of the game-over screen
/// asks it for the rewarded advertisement; a showing watched to the end brings the frog back,
/// credits the run's flies twice more, saves and enables the aim button. The aim-assist offer's
/// watch button asks for the other placement; watched to the end, it closes the offer with the
/// power-up. A skipped or failed showing grants nothing and leaves the offer in place.
class AdsManager : public Behaviour {
public:
    static constexpr const char* kContinuePlacement = "Rewarded_Android";
    static constexpr const char* kAssistPlacement = "Assist_Android";

    /// The aim button, made pressable by a watched advertisement.
    Ref<Button> aimButton;

    /// The continue button's action.
    void PlayRewardedAd();
    /// The aim-assist offer's watch button.
    void PlayAimAd();

    void start() override;

private:
    void onAdReady(const std::string& placement);
    void onAdError(const std::string& message);
    void onAdStart(const std::string& placement);
    void onAdFinish(const std::string& placement, ShowResult result);
    void rewardContinue();
    void rewardAssist();

    // Dropped with this behaviour, so a reloaded scene's manager is the only one called back.
    AdSubscription subscription_;

public:
    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("aimButton", &AdsManager::aimButton);
    }
};

}  // namespace lh
