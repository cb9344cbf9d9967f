#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace lh {

class Button;
class Label;

/// The game-over screen: each time it opens it slides its panel in, shows the run's score, the
/// stored high score and the run's flies, awards the skins whose challenges are met, saves the
/// session and brings every lilypad back afloat.
class GameOverCanvasScript : public Behaviour {
public:
    /// The panel that slides in to the middle of the screen.
    EntityRef bg;
    /// Read from data and not used here.
    Ref<Button> aimButton;
    /// The run's score.
    Ref<Label> scoreUI;
    /// The stored high score.
    Ref<Label> highUI;
    /// Shown when the run beat the best stored before it, so a score above "BEST" does not
    /// read as a mistake.
    EntityRef newBest;
    /// The run's flies.
    Ref<Label> collectedFlies;
    /// The caption over `highUI`: beside the badge the number shown is the best before this
    /// run, and the caption says so.
    Ref<Label> highCaption;
    /// Shown on the way to the challenges while a skin won has not been looked at there.
    EntityRef newSkinNotice;

    /// Sets every skin flag whose challenge is now met, and `isUnlockAquired` with it.
    void CheckForUnlocks();
    /// Puts `best` under its caption and the badge on when the run beat the best before it.
    /// Beside the badge the number is the best before this run and the caption says so, unless
    /// there was none (`bestIsPrevious` false: `best` is then the run's own).
    void showBest(int best, bool beaten, bool bestIsPrevious = true);

    void onEnable() override;
    void update() override;

private:
    void slideIn();

    /// Read from data and not used.
    bool isPlayerUsedAimAssist = false;

public:
    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("bg", &GameOverCanvasScript::bg)
            .field("aimButton", &GameOverCanvasScript::aimButton)
            .field("scoreUI", &GameOverCanvasScript::scoreUI)
            .field("highUI", &GameOverCanvasScript::highUI)
            .field("newBest", &GameOverCanvasScript::newBest)
            .field("highCaption", &GameOverCanvasScript::highCaption)
            .field("newSkinNotice", &GameOverCanvasScript::newSkinNotice)
            .field("collectedFlies", &GameOverCanvasScript::collectedFlies)
            .field("isPlayerUsedAimAssist", &GameOverCanvasScript::isPlayerUsedAimAssist);
    }
};

}  // namespace lh
