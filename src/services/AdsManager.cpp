#include "services/AdsManager.h"

#include "course/ResetGameScript.h"
#include "frog/PlayerScript.h"
#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "screens/AimPopUp.h"
#include "state/SessionData.h"

namespace lh {

namespace {
// A player's build: the network's test advertisements are for development only.
constexpr bool kTestMode = false;
}  // namespace

void AdsManager::start() {
    AdService* ads = services().ads;
    if (!ads) return;
    ads->initialize(AdService::buildGameId(), kTestMode);
    AdListener listener;
    listener.onReady = [this](const std::string& placement) { onAdReady(placement); };
    listener.onError = [this](const std::string&, const std::string& message) { onAdError(message); };
    listener.onStart = [this](const std::string& placement) { onAdStart(placement); };
    listener.onFinish = [this](const std::string& placement, ShowResult result) { onAdFinish(placement, result); };
    subscription_ = ads->addListener(std::move(listener));
}

void AdsManager::PlayRewardedAd() {
    AdService* ads = services().ads;
    if (ads && ads->isReady(kContinuePlacement))
        ads->show(kContinuePlacement);
    else
        debugLog::line("Rewarded ad is not ready!");
}

void AdsManager::PlayAimAd() {
    AdService* ads = services().ads;
    if (ads && ads->isReady(kAssistPlacement))
        ads->show(kAssistPlacement);
    else
        debugLog::line("Rewarded ad is not ready!");
}

void AdsManager::onAdReady(const std::string&) {
    debugLog::line("ads aare ready");
}

void AdsManager::onAdError(const std::string& message) {
    debugLog::line("error: " + message);
}

void AdsManager::onAdStart(const std::string&) {
    debugLog::line("video started");
}

void AdsManager::onAdFinish(const std::string& placement, ShowResult result) {
    if (result != ShowResult::Finished) return;
    if (placement == kContinuePlacement) rewardContinue();
    if (placement == kAssistPlacement) rewardAssist();
}

void AdsManager::rewardContinue() {
    if (auto* reset = scene().find<ResetGameScript>()) reset->RespawnPlayerMethod();
    if (auto* session = scene().find<SessionData>()) {
        // The run's flies were counted once when caught; the reward counts them twice more.
        SaveObject::countUp(session->totalFliesCollected, 2LL * session->collectedFlies);
        session->SaveSessionData();
    }
    if (Button* b = aimButton.get()) b->interactable = true;
    debugLog::line("Respawned player");
}

void AdsManager::rewardAssist() {
    if (auto* frog = scene().find<PlayerScript>()) frog->isAimAssist = true;
    // The power-up itself comes with the offer's closing; an offer closed meanwhile grants none,
    // and the frog lets the flag go again at its next frame.
    if (auto* offer = scene().find<AimPopUp>()) offer->TweenDown();
    debugLog::line("Respawned player");
}

}  // namespace lh
