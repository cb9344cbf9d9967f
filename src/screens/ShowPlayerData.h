#pragma once
#include <string>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace lh {

class Label;
class SaveObject;

/// The statistics page: the player's lifetime counters as seven labelled lines. It slides up
/// when its entity is switched on, follows the counters every frame, and closes on the first
/// tap after a guard time, bringing the start screen's buttons back.
class ShowPlayerData : public Behaviour {
public:
    Ref<Label> dataText;
    EntityRef group;
    /// Carries the start screen's buttons, brought back when the page closes.
    EntityRef interactables;
    /// A page that stays put: no slide and no closing tap, only the text.
    bool debugToggle = false;
    /// The line that asks for a tap: faint while the guard would ignore one.
    EntityRef closeHint;
    /// Frames since the page opened, up to kBufferFull; taps count once it passes kGuardFrames.
    int buffer = 0;

    // Canvas units of the panel's place, shown and out of sight below.
    static constexpr float kShownY = 1000;
    static constexpr float kHiddenY = -1000;
    static constexpr float kSlideSeconds = 0.55f;
    static constexpr int kGuardFrames = 60;
    static constexpr int kBufferFull = 90;
    static constexpr float kWaitingHintOpacity = 0.3f;

    /// The seven lines for a record.
    static std::string statisticsText(const SaveObject& record);

    void TweenUp();
    void TweenDown();
    /// What a tap does once the guard is over (Escape does it at once): "Button", slide down,
    /// start screen's buttons back.
    void Close();

    void onEnable() override;
    void lateUpdate() override;

    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("dataText", &ShowPlayerData::dataText)
            .field("group", &ShowPlayerData::group)
            .field("interactables", &ShowPlayerData::interactables)
            .field("debugToggle", &ShowPlayerData::debugToggle)
            .field("buffer", &ShowPlayerData::buffer)
            .field("closeHint", &ShowPlayerData::closeHint);
    }
};

}  // namespace lh
