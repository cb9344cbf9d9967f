/*
 * Fills the page's text, slides its panel and turns a tap into closing. Switching the entity on
 * resets the frame counter and starts the slide up; lateUpdate then rewrites the text, advances
 * the counter and hands a tap to Close. Close starts the slide down, and only the end of that
 * slide switches the entity off, so the next switch-on passes through onEnable again.
 */
#include "screens/ShowPlayerData.h"

#include "platform/input/Input.h"
#include "platform/scene/Scene.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Label.h"
#include "screens/StartScreenButtonAppear.h"
#include "sound/AudioManager.h"
#include "state/SessionData.h"

namespace lh {

std::string ShowPlayerData::statisticsText(const SaveObject& r) {
    return "Total Jumps: " + std::to_string(r.totalJumps) +
           "\nTotal Succesful Jumps: " + std::to_string(r.totalSuccesfulJumps) +
           "\nTotal Playtimes: " + std::to_string(r.totalPlaytimes) +
           "\nTotal Respawns: " + std::to_string(r.totalRespawns) + "\nTotal Combos: " + std::to_string(r.totalCombos) +
           "\nTotal Flies Collected: " + std::to_string(r.totalFliesCollected) +
           "\nTotal Fails: " + std::to_string(r.totalDeaths);
}

void ShowPlayerData::onEnable() {
    if (debugToggle) return;
    // Every opening has its guard, however the page was last switched off: the tap that
    // opened it must never close it.
    buffer = 0;
    TweenUp();
}

void ShowPlayerData::TweenUp() {
    TweenManager* tweens = services().tweens;
    Entity* panel = group.get();
    if (!tweens || !panel) return;
    // Ends a slide still running, so two tweens never pull the panel towards different heights.
    tweens->kill(*panel);
    tweens->moveLocalY(*panel, kShownY, kSlideSeconds).ease(Ease::OutSine);
}

void ShowPlayerData::TweenDown() {
    TweenManager* tweens = services().tweens;
    Entity* panel = group.get();
    if (!tweens || !panel) return;
    tweens->kill(*panel);
    tweens->moveLocalY(*panel, kHiddenY, kSlideSeconds)
        .ease(Ease::OutSine)
        .onComplete([self = Ref<ShowPlayerData>(this)] {
            // The handle is looked up again because the slide ends later, when the page may
            // already be gone.
            if (ShowPlayerData* page = self.get()) {
                page->buffer = 0;
                page->entity().setActive(false);
            }
        });
}

void ShowPlayerData::Close() {
    if (auto* audio = scene().find<AudioManager>()) audio->Play("Button");
    TweenDown();
    if (Entity* e = interactables.get())
        if (auto* buttons = e->get<StartScreenButtonAppear>()) buttons->TweenUp();
}

void ShowPlayerData::lateUpdate() {
    if (auto* session = scene().find<SessionData>())
        if (Label* text = dataText.get()) text->setText(statisticsText(*session));
    if (debugToggle) return;
    if (Entity* hint = closeHint.get()) hint->setOpacity(buffer >= kGuardFrames ? 1.0f : kWaitingHintOpacity);
    if (buffer < kBufferFull) {
        // Updates 1 to 60 leave the counter at 60 or less and return; the 61st raises it to 61 and
        // is the first to read the pointer. Counting stops at 90.
        ++buffer;
        if (buffer <= kGuardFrames) return;
    }
    if (services().input && services().input->pointerWentDown()) Close();
}

}  // namespace lh
