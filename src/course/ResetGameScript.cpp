#include "course/ResetGameScript.h"

#include <vector>

#include "frog/PlayerScript.h"
#include "platform/core/Log.h"
#include "platform/render/Animator.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiRect.h"
#include "sound/AudioManager.h"
#include "state/DailyCourse.h"
#include "state/SessionData.h"

namespace lh {

namespace {
// Where the game-over panel waits while the screen is closed: this far below the bottom edge,
// in pixels, so that the next opening slides it in from out of sight.
constexpr float kParkedPanelY = -314;
}  // namespace

void ResetGameScript::start() {
    player = scene().findWithTag("Player");
    if (Entity* a = anchor.get()) anchorName_ = a->name();
}

void ResetGameScript::update() {
    if (!isRespawnUsed) return;
    if (Entity* b = adRespawnButton.get()) b->setActive(false);
    if (Entity* b = respawnUsedButton.get()) b->setActive(true);
}

// ---- the game-over screen -----------------------------------------------------------------

void ResetGameScript::SetOverScreen() {
    if (Entity* screen = overScreen.get()) screen->setActive(true);
}

// Parks the panel before hiding the screen, because the game-over slide starts from wherever the
// panel stands. Without a canvas the width counts as 0 and the panel waits at x 0.
void ResetGameScript::DisableGameOver() {
    if (Entity* panel = overScreenBackground.get()) {
        const int width = services().canvas ? services().canvas->screenSize().width : 0;
        const Vec2 parked{static_cast<float>(width / 2), kParkedPanelY};  // NOLINT(bugprone-integer-division)
        if (auto* rect = panel->get<UiRect>())
            rect->setScreenPosition(parked);
        else
            panel->setPosition({parked.x, parked.y, 0});
    }
    if (Entity* screen = overScreen.get()) screen->setActive(false);
}

// Prefers the living anchor's name and falls back on the one kept by start. Empty if neither
// exists, and the continue then leaves the slingshots alone.
std::string ResetGameScript::anchorName() const {
    if (Entity* a = anchor.get()) return a->name();
    return anchorName_;
}

void ResetGameScript::RespawnPlayerMethod() {
    if (Entity* triggers = deathTriggers.get()) triggers->setActive(false);
    Entity* frog = player.get();
    if (!frog) return;
    DisableGameOver();
    debugLog::line("Player respawn");
    // Must come before the activeInHierarchy test below, which would otherwise fail for a frog
    // that was switched off.
    frog->setActive(true);

    auto* ps = frog->get<PlayerScript>();
    // The flag still tells whether an earlier call used the continue. A repeated call revives the
    // frog again but skips this block and the respawn count.
    if (!isRespawnUsed) {
        const std::string name = anchorName();
        if (!name.empty() && scene().findByName(name)) {
            const std::vector<Entity*> slingshots = scene().findAllWithTag("Slingshot");
            for (Entity* s : slingshots)
                scene().destroy(s);
        }
        // The frog's own switch is on by now, but an inactive parent still keeps it inactive;
        // NewTarget is started only when the whole chain is active.
        if (ps && frog->activeInHierarchy())
            ps->startRoutine(ps->NewTarget());
        else
            frog->stopAllRoutines();
    }
    if (auto* audio = scene().find<AudioManager>()) audio->Play("Respawn");
    if (ps) {
        ps->show(ps->idle);
        ps->RespawnPlayer(ps->respawnVector);
    }
    if (!isRespawnUsed)
        if (auto* session = scene().find<SessionData>()) SaveObject::countUp(session->totalRespawns);
    // Set last, since both tests above need the value from before this call.
    isRespawnUsed = true;
}

void ResetGameScript::ResetGame() {
    // A game left open over midnight restarts a daily run on the new day's course.
    restartDaily(services());
    scene().requestReload();
}

// ---- screen transitions -------------------------------------------------------------------

void ResetGameScript::playTransition(const char* state) {
    if (Animator* a = screenTransitions.get()) a->play(state);
}

void ResetGameScript::OpenChallenges() {
    fromGameOver_ = false;
    playTransition("ScreenFadeOut");
    if (Entity* s = challengeScreen.get()) s->setActive(true);
    if (Entity* s = mainScreen.get()) s->setActive(false);
}

void ResetGameScript::OpenChallengesOverGameOver() {
    Entity* shop = challengeScreen.get();
    if (!shop || shop->activeSelf()) return;
    if (auto* audio = scene().find<AudioManager>())
        audio->PlayPitch("Button", AudioManager::kVariedPitchMin, AudioManager::kVariedPitchMax);
    playTransition("ScreenFadeOut");
    // The main screen is left alone: switched back on at the way out it would bring the start
    // screen's buttons back over the card.
    fromGameOver_ = true;
    shop->setActive(true);
}

void ResetGameScript::ChallengeFadeIn() {
    playTransition("ChallengesFadeIn");
    // The challenges screen has now shown the skins won since the flag was set.
    if (auto* session = scene().find<SessionData>(); session && session->isUnlockAquired) {
        // Cleared before saving, so the file does not bring the flag back at the next load. When
        // it is not set, nothing is written.
        session->isUnlockAquired = false;
        session->SaveSessionData();
    }
}

void ResetGameScript::ChallengesFadeOut() {
    playTransition("ScreenFadeOut");
}

void ResetGameScript::StartFadeIn() {
    playTransition("ScreenFadeIn");
}

void ResetGameScript::ExitingChallenges() {
    playTransition("ChallengesFadeInFrom");
}

void ResetGameScript::ExitChallengesSwitch() {
    playTransition("ScreenFadeOut");
    if (Entity* s = challengeScreen.get()) s->setActive(false);
    if (fromGameOver_) {
        fromGameOver_ = false;
        return;
    }
    if (Entity* s = mainScreen.get()) s->setActive(true);
}

}  // namespace lh
