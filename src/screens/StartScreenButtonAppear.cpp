/*
 * Slides the two buttons in and out and runs the colour cycle of the unlock notice. TweenUp and
 * TweenDown share leaving_, which buttonsShown reads so that update starts a slide-out once and
 * not every frame. Update also remembers the score from before the launch and shows or hides the
 * notice by the session's flag. Opening the statistics sends the buttons out and switches the page
 * on, while the challenges are left to the game's own flow.
 */
#include "screens/StartScreenButtonAppear.h"

#include "course/ResetGameScript.h"
#include "frog/PlayerScript.h"
#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "sound/AudioManager.h"
#include "state/SessionData.h"

namespace lh {

namespace {

// The notice's colour cycle: white, pink, teal, lime and back to white.
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kPink{1, 0.4f, 0.6f, 1};
constexpr Color kTeal{0, 0.6f, 0.7f, 1};
constexpr Color kLime{0.5f, 1, 0, 1};

void setPressable(Entity* e, bool on) {
    if (!e) return;
    if (auto* b = e->get<Button>()) b->interactable = on;
}

}  // namespace

// The colour cycle may be asked for both here and in start; TweenColor ends the old cycle first,
// so the second call restarts it instead of adding another.
void StartScreenButtonAppear::onEnable() {
    TweenUp();
    if (auto* session = scene().find<SessionData>(); session && session->isUnlockAquired) TweenColor();
}

void StartScreenButtonAppear::start() {
    if (auto* session = scene().find<SessionData>(); session && session->isUnlockAquired) TweenColor();
}

bool StartScreenButtonAppear::buttonsShown() const {
    if (leaving_) return false;
    const Entity* c = challenges.get();
    const Entity* s = stats.get();
    // One active button is enough, and a button under an inactive parent counts as hidden.
    return (c && c->activeInHierarchy()) || (s && s->activeInHierarchy());
}

void StartScreenButtonAppear::update() {
    auto* player = scene().find<PlayerScript>();
    if (player && player->isUpSfxPlayed) {
        launched_ = true;
        if (buttonsShown()) TweenDown();
    }
    const int score = SessionData::statics(services()).score;
    // Follows the score until the launch and then stays put. If it stopped at 1, a score of 2
    // sends the buttons out should they be showing again.
    if (!launched_) startScore_ = score;
    if (score > startScore_ && buttonsShown()) TweenDown();

    auto* session = scene().find<SessionData>();
    if (Label* notice = _unlockPopUp.get()) {
        const bool show = session && session->isUnlockAquired;
        // Compared first, so the entity is switched only when the flag has changed.
        if (notice->entity().activeSelf() != show) notice->entity().setActive(show);
    }
}

void StartScreenButtonAppear::TweenUp() {
    TweenManager* tweens = services().tweens;
    Entity* c = challenges.get();
    Entity* s = stats.get();
    leaving_ = false;
    if (c) c->setActive(true);
    if (s) s->setActive(true);
    setPressable(s, true);
    if (!tweens) return;
    if (c) {
        tweens->kill(*c);
        // With the delays, the challenges button comes to rest after 0.9 s and the statistics
        // button after 1.0 s.
        tweens->sequence(*c)
            .appendInterval(kChallengesDelay)
            .append(tweens->moveLocalY(*c, kShownY, kSlideSeconds).ease(Ease::OutBounce));
    }
    if (s) {
        tweens->kill(*s);
        tweens->sequence(*s)
            .appendInterval(kStatsDelay)
            .append(tweens->moveLocalY(*s, kShownY, kSlideSeconds).ease(Ease::OutBounce));
    }
}

void StartScreenButtonAppear::TweenDown() {
    TweenManager* tweens = services().tweens;
    Entity* s = stats.get();
    leaving_ = true;
    // Presses stop as the slide begins, not when it ends; TweenUp allows them again.
    setPressable(s, false);
    if (!tweens) return;
    for (Entity* e : {challenges.get(), s}) {
        if (!e) continue;
        tweens->kill(*e);
        // The button stays active until it is out of sight, as switching it off now would cut the
        // slide short.
        tweens->moveLocalY(*e, kHiddenY, kSlideSeconds).ease(Ease::OutCubic).onComplete([ref = e->ref()] {
            if (Entity* done = ref.get()) done->setActive(false);
        });
    }
}

void StartScreenButtonAppear::OpenStats() {
    if (auto* audio = scene().find<AudioManager>())
        audio->PlayPitch("Button", AudioManager::kVariedPitchMin, AudioManager::kVariedPitchMax);
    TweenDown();
    if (Entity* page = statPage.get()) page->setActive(true);
}

void StartScreenButtonAppear::OpenChallenges() {
    auto* flow = scene().find<ResetGameScript>();
    if (!flow || !flow->challengeScreen.get()) {
        // Without a challenges screen the swap would only hide this one.
        debugLog::line("Start screen: no challenges screen to open");
        return;
    }
    if (auto* audio = scene().find<AudioManager>())
        audio->PlayPitch("Button", AudioManager::kVariedPitchMin, AudioManager::kVariedPitchMax);
    flow->OpenChallenges();
}

void StartScreenButtonAppear::TweenColor() {
    TweenManager* tweens = services().tweens;
    Label* label = _unlockPopUp.get();
    if (!tweens || !label) return;
    Entity& notice = label->entity();
    tweens->kill(notice);
    Ref<Label> target(label);
    auto paint = [target](Color c) {
        if (Label* l = target.get()) l->setColor(c);
    };
    Sequence& cycle = tweens->sequence(notice);
    const Color steps[] = {kWhite, kPink, kTeal, kLime, kWhite};
    // Five colours make four steps of one second, so i + 1 stops at the last entry, and ending on
    // white lets the next round start without a jump.
    for (int i = 0; i < 4; ++i)
        cycle.append(tweens->valueColor(notice, steps[i], steps[i + 1], kColourStepSeconds, paint).ease(Ease::InSine));
    cycle.onComplete([self = Ref<StartScreenButtonAppear>(this)] {
        // The cycle repeats by building itself anew each time it completes; if this behaviour is
        // gone by then, it simply ends.
        if (StartScreenButtonAppear* s = self.get()) s->TweenColor();
    });
}

}  // namespace lh
