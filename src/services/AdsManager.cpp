#include "services/AdsManager.h"

#include "course/ResetGameScript.h"
#include "course/SessionData.h"
#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"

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
    if (result != ShowResult::Finished || placement != kContinuePlacement) return;
    if (auto* reset = scene().find<ResetGameScript>()) reset->RespawnPlayerMethod();
    if (auto* session = scene().find<SessionData>()) {
        // The run's flies were counted once when caught; the reward counts them twice more.
        SaveObject::countUp(session->totalFliesCollected, 2LL * session->collectedFlies);
        session->SaveSessionData();
    }
    if (Button* b = aimButton.get()) b->interactable = true;
    debugLog::line("Respawned player");
}

}  // namespace lh
