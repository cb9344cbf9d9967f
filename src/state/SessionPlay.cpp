// The session as a run plays it: the score and high-score labels, the celebration of a new high
// score and the debug key that clears it. The save file's reading and writing is SessionData.cpp.
#include "BuildSettings.h"
#include "platform/input/Input.h"
#include "platform/physics/Body.h"
#include "platform/scene/ProgramState.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Label.h"
#include "sound/AudioManager.h"
#include "state/DailyCourse.h"
#include "state/DebugKeys.h"
#include "state/SessionData.h"

namespace lh {

void SessionData::CountSuccesfulJump() {
    if (totalJumps == jumpsAtLastSuccess_) return;
    jumpsAtLastSuccess_ = totalJumps;
    countUp(totalSuccesfulJumps);
}

void SessionData::update() {
    const int score = statics(services()).score;
    if (scoreUI) scoreUI->setText(std::to_string(score));
    _score = score;
    if (isHighscoreReached) {
        showHighscore(_score);
    } else if (highscore >= 1 && beatsHighscore(score, highscore, dailyDate(services()) != 0)) {
        // The first score of all has no high score before it to beat: nothing to celebrate.
        if (Entity* frog = scene().findWithTag("Player")) celebrate(*frog);
    }
    if (debugKeysOn(services()) && services().input && services().input->keyWentDown(Key::E)) {
        highscore = 0;
        SaveHighscore();
    }
}

void SessionData::celebrate(Entity& frog) {
    if (auto* audio = scene().find<AudioManager>()) audio->Play("HighscoreSFX");
    const Body* body = frog.get<Body>();
    const Vec2 at = body ? body->position() : Vec2{frog.position().x, frog.position().y};
    if (HighText) scene().instantiate(*HighText, Vec3{at.x, at.y + 0.35f, 0}, entity().rotation());
    isHighscoreReached = true;
    showHighscore(_score);
}

void SessionData::showHighscore(int value) {
    if (highscoreUI) highscoreUI->setText("HIGHSCORE: " + std::to_string(value));
}

bool beatsHighscore(int score, int highscore, bool dailyRun) {
    return !dailyRun && score > highscore;
}

}  // namespace lh
