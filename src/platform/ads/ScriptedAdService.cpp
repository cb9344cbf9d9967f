/*
 * Plays back scripted advertising outcomes: show() either refuses at once, posting an error and a
 * Failed finish, or posts a start and keeps one current showing that advance() counts down to its
 * finish. No placement counts as ready before initialize() or while a showing is current. Calls
 * are logged before they are judged, so refused shows and repeated initialisations are recorded
 * too.
 */
#include "platform/ads/ScriptedAdService.h"

#include <algorithm>
#include <utility>

namespace lh {

void ScriptedAdService::script(std::string placement, Placement behaviour) {
    // Taken before the entry is overwritten, when the old readiness would be lost. Asking
    // isReady() instead would add an entry to the query log.
    bool wasReady = readyNow(placement);
    behaviour.updates = std::max(1, behaviour.updates);
    bool nowReady = behaviour.ready;
    placements_[placement] = std::move(behaviour);
    if (initialized_ && nowReady && !wasReady) postReady(std::move(placement));
}

void ScriptedAdService::setReady(std::string_view placement, bool ready) {
    auto it = placements_.find(placement);
    if (it == placements_.end()) {
        Placement p;
        p.ready = ready;
        script(std::string(placement), p);
        return;
    }
    bool was = it->second.ready;
    it->second.ready = ready;
    if (initialized_ && ready && !was) postReady(it->first);
}

void ScriptedAdService::initialize(std::string_view gameId, bool testMode) {
    initializeCalls_.push_back({std::string(gameId), testMode});
    if (initialized_) return;
    initialized_ = true;
    for (const auto& [name, p] : placements_)
        if (p.ready) postReady(name);
}

bool ScriptedAdService::isReady(std::string_view placement) const {
    readyQueries_.emplace_back(placement);
    return readyNow(placement);
}

bool ScriptedAdService::readyNow(std::string_view placement) const {
    if (!initialized_ || current_) return false;
    auto it = placements_.find(placement);
    return it != placements_.end() && it->second.ready;
}

void ScriptedAdService::show(std::string_view placement) {
    shows_.emplace_back(placement);
    std::string name(placement);
    auto refuse = [&](std::string message) {
        postError(name, std::move(message));
        postFinish(name, ShowResult::Failed);
    };
    if (!initialized_) return refuse("the advertising service is not initialised");
    if (current_) return refuse("another advertisement is showing");
    auto it = placements_.find(placement);
    if (it == placements_.end() || !it->second.ready) return refuse("placement " + name + " is not ready");
    const Placement& p = it->second;
    if (p.outcome == Outcome::Error) return refuse(p.errorMessage);
    postStart(name);
    // The behaviour is copied, so scripting the placement anew during the showing does not change
    // how this one ends.
    current_ = Showing{std::move(name), p, p.updates};
}

void ScriptedAdService::handlePointer(const Input&) {
    if (isShowing()) ++pointerFrames_;
}

void ScriptedAdService::advance(float) {
    // With `updates` 3 the count goes 2, 1, 0 and the third call ends the showing. The clamp in
    // script() makes 0 act like 1.
    if (!current_ || --current_->updatesLeft > 0) return;
    ShowResult result = current_->behaviour.outcome == Outcome::Finish ? ShowResult::Finished
                        : current_->behaviour.outcome == Outcome::Skip ? ShowResult::Skipped
                                                                       : ShowResult::Failed;
    // Moved out first, because reset() destroys the showing that holds the name.
    std::string placement = std::move(current_->placement);
    current_.reset();
    postFinish(std::move(placement), result);
}

}  // namespace lh
