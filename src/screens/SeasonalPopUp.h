#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "state/SaveObject.h"

namespace lh {

/// A pop-up of a season: it scales in, and a hold of the pointer once it has been open for
/// `kTapGuardFrames` frames closes it and wins the skins the skin table gives for the season's
/// month. Each season's pop-up is a type of its own only so that the screens' data can name it;
/// they differ in the month alone.
class SeasonalPopUp : public Behaviour {
public:
    /// Frames after opening during which a held pointer does not close the pop-up.
    static constexpr float kTapGuardFrames = 60;
    /// How faint the "touch to continue" hint is while a touch cannot close the pop-up yet.
    static constexpr float kWaitingHintOpacity = 0.3f;

    /// The panel scaled in and out; deactivated once closed.
    EntityRef popup;
    /// Frames counted since the pop-up began to run.
    float buffer = 0;
    /// The line that asks for a touch: faint while a touch would be ignored.
    EntityRef hint;

    /// Scales the panel out; once gone, the skin is won, "Combo" sounds, the new-skin notice is
    /// raised and the session saved, and the panel is deactivated.
    void TweenOut();
    /// Escape (a phone's back button): closes the pop-up as the hold does, under the same guard,
    /// so it can neither close nor grant earlier than the hold could.
    void CloseWhenAllowed();

    /// Scales the panel in from the scale the screen gave it.
    void onEnable() override;
    /// Counts the frame; past the guard, the first held pointer closes the pop-up once.
    void update() override;

    /// The closing hold has been taken.
    bool clicked() const { return isClick; }

    /// The fields the data sets, by their keys: each season's pop-up has these.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("popup", &SeasonalPopUp::popup)
            .field("buffer", &SeasonalPopUp::buffer)
            .field("hint", &SeasonalPopUp::hint);
    }

protected:
    /// `month` (1-12) is the month whose skins the pop-up wins.
    explicit SeasonalPopUp(int month) : month_(month) {}

private:
    int month_;
    bool isClick = false;
};

}  // namespace lh
