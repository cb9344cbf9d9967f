/*
 * Runs the start screen's button that switches between the daily course and endless play; its
 * caption names the mode a press leads to. Each lateUpdate copies visibility, height and readiness
 * from the statistics button, and the detail line is refreshed when the day changes.
 */
#include "screens/DailyButton.h"

#include "platform/scene/Scene.h"
#include "platform/time/FrameTime.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "screens/StartScreenButtonAppear.h"
#include "sound/AudioManager.h"
#include "state/DailyCourse.h"
#include "state/DailyStore.h"

namespace lh {

void DailyButton::start() {
    if (auto* screen = scene().find<StartScreenButtonAppear>()) stats_ = screen->stats;
    const bool daily = dailyDate(services()) != 0;
    if (Label* l = caption.get()) l->setText(daily ? "ENDLESS" : "DAILY");
    if (daily) {
        if (Label* l = detail.get()) l->setText("the pond for ever");
    } else {
        showDay();
    }
    // Settles visibility and position at once instead of waiting for the next lateUpdate.
    lateUpdate();
}

void DailyButton::showDay() {
    // Reset before the early return; otherwise, once the interval had passed, the day would be
    // read every frame.
    sinceDayCheck_ = 0;
    const DailyDate day = readToday(services());
    if (day == shownDay_ && day) return;
    shownDay_ = day;
    std::optional<int64_t> best;
    if (Storage* storage = services().storage; storage && day) best = DailyStore(*storage).best(day);
    if (Label* l = detail.get())
        l->setText(best ? "today's best " + std::to_string(*best) : "today: " + formatDailyDate(day));
}

void DailyButton::lateUpdate() {
    // Where the statistics button is, this one is, a row higher: it slides in and out with it.
    Entity* stats = stats_.get();
    Entity* self = button.get();
    if (!self) return;
    const bool shown = stats && stats->activeInHierarchy();
    if (self->activeSelf() != shown) {
        self->setActive(shown);
        // Time is not counted while hidden, so a day change in that time is picked up here.
        if (shown && !dailyDate(services())) showDay();
    }
    if (shown && !dailyDate(services()) && !pressed_) {
        sinceDayCheck_ += services().time->deltaTime;
        if (sinceDayCheck_ >= dayCheckSeconds) showDay();
    }
    if (!stats) return;
    const Vec3 at = stats->localPosition();
    self->setLocalPosition({self->localPosition().x, at.y + rowAbove, at.z});
    auto* mine = self->get<Button>();
    auto* theirs = stats->get<Button>();
    if (mine && theirs) mine->interactable = theirs->interactable && !pressed_;
}

void DailyButton::StartDaily() {
    // A second press before the reload would switch the mode straight back.
    if (pressed_) return;
    pressed_ = true;
    if (auto* audio = scene().find<AudioManager>())
        audio->PlayPitch("Button", AudioManager::kVariedPitchMin, AudioManager::kVariedPitchMax);
    DailyState& state = dailyState(services());
    if (state.date)
        state.date = 0;
    else
        pressDaily(services());
    scene().requestReload();
}

}  // namespace lh
