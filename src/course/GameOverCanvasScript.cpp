#include "course/GameOverCanvasScript.h"

#include <string>
#include <vector>

#include "frog/SkinTable.h"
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
    const SkinTable* table = SkinTable::of(*this);
    if (!session || !table) return;
    // In the table's order. The high-score rules read the best score stored before this run: a
    // run that first reaches 75 earns its skin at the next game over.
    for (const SkinRow& row : table->rows()) {
        if (row.rule != SkinRule::Counter || session->*row.flag || session->*row.counter < row.goal) continue;
        session->*row.flag = true;
        session->isUnlockAquired = true;
    }
}

}  // namespace lh
