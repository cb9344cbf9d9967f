#pragma once
#include <string>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace lh {

class Animator;
class TypeRegistry;

/// The game-over and restart flow: opens and closes the game-over screen, brings the frog back
/// once per run after a watched advertisement, restarts the run by reloading the scene, and
/// plays the screen transitions between the main screen and the challenges screen.
class ResetGameScript : public Behaviour {
public:
    Ref<Animator> screenTransitions;
    EntityRef overScreen;
    EntityRef mainScreen;
    EntityRef challengeScreen;

private:
    /// The sliding panel of the game-over screen, parked below the screen while it is closed.
    EntityRef overScreenBackground;
    friend void registerCourseTypes(TypeRegistry& types);

public:
    EntityRef player;
    /// An anchor of the scene; at the continue, any active entity of its name means a stale
    /// slingshot that has to go before the chain makes a fresh one.
    EntityRef anchor;
    /// The parent of every death trigger: off from the continue until the camera has settled.
    EntityRef deathTriggers;
    bool isRespawnUsed = false;
    EntityRef adRespawnButton;
    EntityRef respawnUsedButton;

    void SetOverScreen();
    void DisableGameOver();
    void RespawnPlayerMethod();
    void ResetGame();

    void OpenChallenges();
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
};

}  // namespace lh
