#pragma once
#include <optional>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "state/DailyCourse.h"

namespace lh {

class Label;

/// The start screen's DAILY button, beside statistics and challenges: it comes and goes with
/// them (it keeps its place above the statistics button, whatever that one does) and starts the
/// day's course, or, in a daily run, goes back to the endless one. Its second line names the
/// day's best.
class DailyButton : public Behaviour {
public:
    /// The button itself; this behaviour sits on its parent, which stays on while it comes and goes.
    EntityRef button;
    /// "DAILY", or "ENDLESS" in a daily run.
    Ref<Label> caption;
    /// The day's best, or the day itself when there is none yet.
    Ref<Label> detail;
    /// Canvas units above the statistics button.
    float rowAbove = 175;
    /// Seconds between two looks at the clock while the button is shown: left open over
    /// midnight, the start screen offers the new day within this.
    float dayCheckSeconds = 1;

    /// Plays the day's course from its start, or the endless run from a daily one.
    void StartDaily();

    void start() override;
    void lateUpdate() override;

private:
    void showDay();

    // The buttons it follows are those of the start screen found at the start.
    EntityRef stats_;
    bool pressed_ = false;
    // The day the second line names, and the time since the clock was last read.
    DailyDate shownDay_ = 0;
    double sinceDayCheck_ = 0;

public:
    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("button", &DailyButton::button)
            .field("caption", &DailyButton::caption)
            .field("detail", &DailyButton::detail)
            .field("rowAbove", &DailyButton::rowAbove);
    }
};

}  // namespace lh
