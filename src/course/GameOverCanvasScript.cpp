#include "course/GameOverCanvasScript.h"

#include <string>
#include <vector>

#include "objects/LilypadScript.h"
#include "platform/scene/Scene.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiRect.h"
#include "state/SessionData.h"

namespace lh {

namespace {
constexpr float kSlideSeconds = 0.5f;
constexpr const char* kBestCaption = "BEST";
constexpr const char* kPreviousBestCaption = "PREVIOUS BEST";

// The skin challenges in the order they are tested. The high-score ones read the best score
// stored before this run: a run that first reaches 75 earns its skin at the next game over.
struct Challenge {
    bool SessionData::*flag;
    int SessionData::*counter;
    int threshold;
};
constexpr Challenge kChallenges[] = {
    {&SessionData::unlockBlue, &SessionData::totalPlaytimes, 20},
    {&SessionData::unlockRed, &SessionData::totalPlaytimes, 50},
    {&SessionData::unlockBoot, &SessionData::totalJumps, 1988},
    {&SessionData::unlockChocolate, &SessionData::totalFliesCollected, 50},
    {&SessionData::unlockSkeleton, &SessionData::totalDeaths, 50},
    {&SessionData::unlockMedal, &SessionData::highscore, 75},
    {&SessionData::unlockGolden, &SessionData::highscore, 150},
};
}  // namespace

void GameOverCanvasScript::onEnable() {
    slideIn();
    SessionData* session = scene().find<SessionData>();
    if (session) {
        if (Label* l = collectedFlies.get()) l->setText("Collected flies: " + std::to_string(session->collectedFlies));
        if (Label* l = scoreUI.get()) l->setText(std::to_string(session->_score));
        // Against the endless best even in a daily run: the daily run puts the day's best on
        // the card once it is open.
        showBest(session->highscore, beatsHighscore(session->_score, session->highscore, false));
    }
    CheckForUnlocks();
    update();
    // On disk before the player chooses: the unlocks just won and the run's statistics.
    if (session) session->SaveSessionData();
    const std::vector<Entity*> pads = scene().findAllWithTag("Lilypad");
    for (Entity* pad : pads)
        if (auto* lilypad = pad->get<LilypadScript>()) lilypad->InstaRespawn();
}

void GameOverCanvasScript::showBest(int best, bool beaten, bool bestIsPrevious) {
    if (Label* l = highUI.get()) l->setText(std::to_string(best));
    if (Entity* badge = newBest.get()) badge->setActive(beaten);
    if (Label* caption = highCaption.get())
        caption->setText(beaten && bestIsPrevious ? kPreviousBestCaption : kBestCaption);
}

void GameOverCanvasScript::update() {
    Entity* notice = newSkinNotice.get();
    if (!notice) return;
    const SessionData* session = scene().find<SessionData>();
    const bool show = session && session->isUnlockAquired;
    if (notice->activeSelf() != show) notice->setActive(show);
}

void GameOverCanvasScript::slideIn() {
    Entity* panel = bg.get();
    TweenManager* tweens = services().tweens;
    if (!panel || !tweens) return;
    tweens->kill(*panel);
    const int height = services().canvas ? services().canvas->screenSize().height : 0;
    // Whole pixels: an odd height leaves the panel half a pixel low rather than blurred.
    const float centreY = static_cast<float>(height / 2);  // NOLINT(bugprone-integer-division)
    // The slide is in screen pixels, so the panel ends up centred on any screen; each step
    // moves the element's pivot there through its layout.
    auto* rect = panel->get<UiRect>();
    if (!rect) {
        tweens->moveY(*panel, centreY, kSlideSeconds).ease(Ease::OutSine);
        return;
    }
    Ref<UiRect> target(rect);
    tweens
        ->value(*panel, rect->screenPosition().y, centreY, kSlideSeconds,
                [target](float y) {
                    if (UiRect* r = target.get()) r->setScreenPosition({r->screenPosition().x, y});
                })
        .ease(Ease::OutSine);
}

void GameOverCanvasScript::CheckForUnlocks() {
    SessionData* session = scene().find<SessionData>();
    if (!session) return;
    for (const Challenge& c : kChallenges) {
        if (session->*c.flag || session->*c.counter < c.threshold) continue;
        session->*c.flag = true;
        session->isUnlockAquired = true;
    }
}

}  // namespace lh
