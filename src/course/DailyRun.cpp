/*
 * Compares a run with the day's stored best and saves it when it is better. start loads that best
 * and its ghost; lateUpdate then samples the frog and watches for the game-over card, whose
 * opening leads through gameOverOpened to keepIfBest and DailyStore. A zero recorded_.date
 * switches off recording and keeping. keptBest_ mirrors the stored best and changes during the run
 * only after a successful save.
 */
#include "course/DailyRun.h"

#include <algorithm>

#include "BuildSettings.h"
#include "course/GameOverCanvasScript.h"
#include "course/GhostFrog.h"
#include "frog/PlayerScript.h"
#include "platform/core/Log.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Label.h"
#include "state/DailyStore.h"
#include "state/SessionData.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/Download.h"
#endif

namespace lh {

namespace {

constexpr float kBannerFontSize = 44;

/// Which of the frog's seven sprites `picture` is, in the order the ghost's skin lists them.
uint8_t spriteIndex(const PlayerScript& ps, const Picture* picture) {
    // The order must match the table in pictureOf in GhostFrog.cpp, because a path stores the
    // index. An unknown or null picture gives 0, the idle slot.
    const Picture* const pictures[] = {ps.idle,      ps.jump,        ps.fall,    ps.fallOhno,
                                       ps.succesful, ps.defaultIdle, ps.idleOhno};
    for (uint8_t i = 0; i < GhostSample::kHidden; ++i)
        if (pictures[i] == picture && picture) return i;
    return 0;
}

std::string bannerText(DailyDate date, std::optional<int64_t> best) {
    return "DAILY " + formatDailyDate(date) + " · " + (best ? "BEST " + std::to_string(*best) : "NO BEST YET");
}

}  // namespace

void DailyRun::start() {
    const DailyDate date = dailyDate(services());
    if (!date) return;
    recorded_.gameVersion = build::versionText;
    recorded_.date = date;
    if (Storage* storage = services().storage) keptBest_ = DailyStore(*storage).best(date);
    if (auto* session = scene().find<SessionData>()) jumpsAtStart_ = session->totalJumps;
    showBanner();
    showGhost();
    if (Entity* share = shareButton.get()) share->setActive(false);
}

void DailyRun::showBanner() {
    auto* session = scene().find<SessionData>();
    Label* l = session ? session->highscoreUI.get() : nullptr;
    if (!l) return;
    l->setText(bannerText(recorded_.date, keptBest_));
    // The day and its best on one line, where the high score's shorter text stands.
    l->fontSize = std::min(l->fontSize, kBannerFontSize);
}

void DailyRun::showGhost() {
    auto* ghost = scene().find<GhostFrog>();
    Storage* storage = services().storage;
    if (!ghost || !storage) return;
    DailyState& state = dailyState(services());
    std::optional<GhostPath> path = DailyStore(*storage).loadGhost(recorded_.date, state.checkReplay);
    if (!path) return;
    // A path from another version is dropped. The flag sits in DailyState rather than in this
    // object, so another DailyRun given the same state does not log the line again.
    if (path->gameVersion != build::versionText) {
        if (!state.toldForeignGhost)
            debugLog::line("Daily: the ghost of " + formatDailyDate(recorded_.date) + " was recorded by version " +
                           path->gameVersion + ", this is " + build::versionText + ": it is not shown");
        state.toldForeignGhost = true;
        return;
    }
    ghost->follow(std::move(*path));
}

void DailyRun::lateUpdate() {
    if (!recorded_.date) return;
    // Sampling comes first, so the path saved when the card opens includes this frame. overOpen_
    // makes gameOverOpened run once per opening instead of on every frame the card stays up.
    recordFrame();
    const bool open = scene().find<GameOverCanvasScript>() != nullptr;
    if (open && !overOpen_) gameOverOpened();
    overOpen_ = open;
}

void DailyRun::recordFrame() {
    // decode refuses a path longer than this, so a very long run keeps its beginning and records
    // no further.
    if (recorded_.frames.size() >= GhostPath::kMaxFrames) return;
    // With no visible frog the sample is still pushed, carrying just the score, so that index and
    // frame stay in step for the ghost.
    GhostSample s;
    s.score = SessionData::statics(services()).score;
    if (Entity* frog = scene().findWithTag("Player")) {
        auto* ps = frog->get<PlayerScript>();
        auto* sprite = frog->getInChildren<Sprite>();
        if (ps && sprite && sprite->visible) {
            const Vec3 at = sprite->entity().position();
            s.x = at.x;
            s.y = at.y;
            s.sprite = spriteIndex(*ps, sprite->picture);
            s.flipX = sprite->flipX;
        }
    }
    recorded_.frames.push_back(s);
}

void DailyRun::gameOverOpened() {
    const int score = SessionData::statics(services()).score;
    // Copied before keepIfBest can overwrite keptBest_. With 12 kept, a score of 15 shows 12 and
    // the badge, and a score of 9 shows 12 without it. With nothing kept, a score of 5 shows 5 and
    // the badge.
    const std::optional<int> before = keptBest_;
    const bool beaten = (!before || score > *before) && score > 0;
    keepIfBest();
    // The card of a daily run compares with the day's best, not with the endless high score,
    // and names it as the endless card does: the best before this run beside the badge; the
    // first run of a day is its own best.
    if (auto* card = scene().find<GameOverCanvasScript>())
        card->showBest(before.value_or(score), beaten, before.has_value());
#ifdef __EMSCRIPTEN__
    if (Entity* share = shareButton.get()) share->setActive(keptBest_.has_value());
#endif
}

void DailyRun::keepIfBest() {
    Storage* storage = services().storage;
    const int score = SessionData::statics(services()).score;
    auto* session = scene().find<SessionData>();
    if (!recorded_.date || !storage || !session || session->totalJumps <= jumpsAtStart_) return;
    // A tie does not replace the best. After a save keptBest_ equals the score, so a repeated
    // call, as from saveDaily once the card has opened, does nothing.
    if (score <= 0 || (keptBest_ && score <= *keptBest_)) return;
    DailyState& state = dailyState(services());
    recorded_.score = score;
    const std::string replay = state.sessionReplay ? state.sessionReplay() : std::string();
    std::string error;
    // On failure keptBest_ stays as it was, so a later call tries again.
    if (!DailyStore(*storage).keepBest(recorded_.date, score, replay, recorded_, &error)) {
        debugLog::line("Daily: the day's best was not kept: " + error);
        return;
    }
    keptBest_ = score;
    showBanner();
}

void DailyRun::Share() {
    Storage* storage = services().storage;
    if (!recorded_.date || !storage) return;
    // Read from the store, so the replay shared is the day's best even if this run scored less.
    std::optional<std::string> bytes = DailyStore(*storage).replayBytes(recorded_.date);
    if (!bytes) {
        debugLog::line("Daily: no replay of " + formatDailyDate(recorded_.date) + " to share");
        return;
    }
#ifdef __EMSCRIPTEN__
    browser::downloadFile("lilyhop-" + std::to_string(recorded_.date) + ".replay", *bytes);
#else
    debugLog::line("Daily: the day's best replay is " + storage->pathOf(DailyStore::kDir) + "/" +
                   DailyStore::replayName(recorded_.date));
#endif
}

void saveDaily(Scene& scene) {
    if (auto* daily = scene.find<DailyRun>()) daily->keepIfBest();
}

}  // namespace lh
