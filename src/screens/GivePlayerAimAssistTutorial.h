#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace lh {

class EntityTemplate;
class Button;
class Label;
class SessionData;

/// The one-time present for new players: at the start of their fourth run a pop-up explains
/// the aim assist, and closing it grants a full power-up. Its close button does nothing during
/// the first 100 frames, so the tap that started the run cannot dismiss it unread.
class GivePlayerAimAssistTutorial : public Behaviour {
public:
    static constexpr const char* kTutorialText =
        "For <color=#F6D666>limited time</color> you have <color=#73FFA8>Aim Assist!</color> \n\nIn future you can "
        "<color=#FF5372>enable </color><color=#73FFA8>aim assist</color> from <color=#FFC747>top left</color> corner!";
    /// `totalPlaytimes` at the start of the fourth run: runs are counted at the first grip.
    static constexpr int kTutorialRunCount = 3;
    static constexpr int kCloseGuardFrames = 100;

private:
    SessionData* data = nullptr;

public:
    /// The tutorial pop-up.
    EntityRef tutorial;
    /// Shows the tutorial on every run.
    bool debugMode = false;
    /// Frames since the behaviour started.
    int buffer = 0;
    Ref<Label> tutotext;
    /// The tutorial's close button: drawn inactive while `TweenDown` would ignore it.
    Ref<Button> closeButton;
    /// The burst made at the frog when the power-up is granted.
    const EntityTemplate* particles = nullptr;

    void TweenPopUp();
    /// The close button's action.
    void TweenDown();

    void start() override;
    void update() override;

private:
    void grant();

public:
    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("tutorial", &GivePlayerAimAssistTutorial::tutorial)
            .field("debugMode", &GivePlayerAimAssistTutorial::debugMode)
            .field("buffer", &GivePlayerAimAssistTutorial::buffer)
            .field("tutotext", &GivePlayerAimAssistTutorial::tutotext)
            .field("closeButton", &GivePlayerAimAssistTutorial::closeButton)
            .field("particles", &GivePlayerAimAssistTutorial::particles);
    }
};

}  // namespace lh
