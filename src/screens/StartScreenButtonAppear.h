#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace lh {

class Label;

/// The two buttons of the start screen that lead away from play, statistics and challenges:
/// they bounce in when the screen comes up, slide out as soon as the player starts playing,
/// and a colour-cycling notice over the challenges button tells of a skin won but not yet seen.
class StartScreenButtonAppear : public Behaviour {
public:
    EntityRef challenges;
    EntityRef stats;
    EntityRef statPage;
    Ref<Label> _unlockPopUp;

    // Canvas units: where the buttons rest and where they wait out of sight.
    static constexpr float kShownY = -420;
    static constexpr float kHiddenY = -800;
    static constexpr float kSlideSeconds = 0.55f;
    static constexpr float kChallengesDelay = 0.35f;
    static constexpr float kStatsDelay = 0.45f;
    static constexpr float kColourStepSeconds = 1.0f;

    void TweenUp();
    void TweenDown();
    void OpenStats();
    /// The challenges button: the game-over flow swaps this screen for the challenges screen.
    void OpenChallenges();
    void TweenColor();

    void onEnable() override;
    void start() override;
    void update() override;

private:
    /// Shown or coming in, and not already on their way out.
    bool buttonsShown() const;

    // The frog is given the platform it starts on before anyone has touched the slingshot:
    // only points beyond those mean the run is under way.
    int startScore_ = 0;
    bool launched_ = false;
    // A slide-out under way is left to finish: started again every frame while the run goes
    // on, it would never end and the buttons would never be switched off.
    bool leaving_ = false;

public:
    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("challenges", &StartScreenButtonAppear::challenges)
            .field("stats", &StartScreenButtonAppear::stats)
            .field("statPage", &StartScreenButtonAppear::statPage)
            .field("_unlockPopUp", &StartScreenButtonAppear::_unlockPopUp);
    }
};

}  // namespace lh
