#pragma once
#include <string>

#include "platform/scene/Handle.h"
#include "state/GameOverFlow.h"

namespace lh {

class Animator;

/// The game-over and restart flow: opens and closes the game-over screen, brings the frog back
/// once per run after a watched advertisement, restarts the run by reloading the scene, and
/// plays the screen transitions between the main screen and the challenges screen.
class ResetGameScript : public GameOverFlow {
public:
    /// Plays the fades between the screens.
    Ref<Animator> screenTransitions;
    /// The game-over screen.
    EntityRef overScreen;
    /// The main screen, swapped with the challenges screen.
    EntityRef mainScreen;
    EntityRef challengeScreen;

private:
    /// The sliding panel of the game-over screen, parked below the screen while it is closed.
    EntityRef overScreenBackground;

public:
    /// The frog, found by its tag at the start.
    EntityRef player;
    /// An anchor of the scene; at the continue, any active entity of its name means a stale
    /// slingshot that has to go before the chain makes a fresh one.
    EntityRef anchor;
    /// The parent of every death trigger: off from the continue until the camera has settled.
    EntityRef deathTriggers;
    /// The run's one continue is used up.
    bool isRespawnUsed = false;
    /// The continue offer, hidden once it is used up.
    EntityRef adRespawnButton;
    /// Shown in the offer's place once it is used up.
    EntityRef respawnUsedButton;

    void SetOverScreen() override;
    Entity* deathTriggerGroup() const override { return deathTriggers.get(); }
    void DisableGameOver();
    void RespawnPlayerMethod();
    void ResetGame();

    void OpenChallenges();
    /// The challenges screen opened from the game-over card: the card stays where it is under
    /// it, so closing the challenges screen comes back to the same card, offers and all.
    void OpenChallengesOverGameOver();
    void ChallengeFadeIn();
    void ChallengesFadeOut();
    void StartFadeIn();
    void ExitingChallenges();
    void ExitChallengesSwitch();

    void start() override;
    void update() override;

private:
    void playTransition(const char* state);
    std::string anchorName() const;

    // The anchor the scene names is used up by the first jump; its name outlives it.
    std::string anchorName_;
    // The challenges screen now open lies over the game-over card, not in the main screen's place.
    bool fromGameOver_ = false;

public:
    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("screenTransitions", &ResetGameScript::screenTransitions)
            .field("overScreen", &ResetGameScript::overScreen)
            .field("mainScreen", &ResetGameScript::mainScreen)
            .field("challengeScreen", &ResetGameScript::challengeScreen)
            .field("overScreenBackground", &ResetGameScript::overScreenBackground)
            .field("player", &ResetGameScript::player)
            .field("anchor", &ResetGameScript::anchor)
            .field("deathTriggers", &ResetGameScript::deathTriggers)
            .field("isRespawnUsed", &ResetGameScript::isRespawnUsed)
            .field("adRespawnButton", &ResetGameScript::adRespawnButton)
            .field("respawnUsedButton", &ResetGameScript::respawnUsedButton);
    }
};

}  // namespace lh
