// The game-over flow: the screen's opening, the skin challenges and the nemesis, the continue
// after a watched advertisement, the restart, the screen transitions, and the built-in player
// getting through all of it on its own.
#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "app/RunStats.h"
#include "course/BrainScript.h"
#include "course/ChallengeTransition.h"
#include "course/GameOverCanvasScript.h"
#include "course/NemesisScript.h"
#include "course/ResetGameScript.h"
#include "frog/AnchorBehavior.h"
#include "frog/PlayerScript.h"
#include "platform/ads/ScriptedAdService.h"
#include "platform/audio/AudioEventLog.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/render/Animator.h"
#include "platform/render/PictureLibrary.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "screens/ShowPlayerData.h"
#include "services/AdsManager.h"
#include "sound/AudioManager.h"
#include "state/SessionData.h"

namespace lh::test {
namespace {

Vec2 centreOf(const ScreenRect& r) {
    return {r.x + r.w / 2, r.y + r.h / 2};
}
// Resolves an element's laid-out box on the canvas to its middle pixel, which is where the tests
// aim the pointer.
Vec2 centreOf(Entity& element, const Canvas& canvas) {
    return centreOf(uiBoxOf(element, canvas).rect);
}

using Strings = std::vector<std::string>;
// The placement that the continue asks for. Scripting this id decides how the next rewarded
// advertisement ends.
constexpr const char* kContinue = "Rewarded_Android";

// A floor whose top is at y = -2.5 with the frog resting on it at x = 0 under its anchor, the
// session, the sounds of coming back, the death triggers' group, a stand-in for the aim button
// and the real game-over flow with its screens.
const char* const kPond = R"({"entities": [
  {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}, {"type": "CameraShake"}]},
  {"name": "Floor", "position": [0, -3, 0], "components": [{"type": "BoxCollider", "size": [40, 1]}]},
  {"name": "SessionData", "components": [{"type": "SessionData"}]},
  {"name": "AudioManager", "components": [{"type": "AudioManager", "sounds": [
    {"name": "Respawn", "clip": "sounds/Respawn"}, {"name": "Hurt", "clip": "sounds/Hurt"}]}]},
  {"template": "templates/frog", "name": "Frog", "position": [0, -2.25, 0]},
  {"template": "templates/anchor", "name": "Anchor", "position": [0, -1.5, -0.16]},
  {"template": "templates/course/lilypad", "name": "Pad", "position": [9, -4.4, 0.5],
   "set": {"LilypadScript": {"splash": "templates/test/splash"}}},
  {"name": "Death Triggers"},
  {"name": "Main Screen"},
  {"name": "Challenges", "active": false},
  {"name": "AimButton", "components": [{"type": "Button", "interactable": false}]},
  {"template": "templates/screens/gameOver", "name": "Game",
   "set": {"ResetGameScript": {"anchor": "Anchor", "deathTriggers": "Death Triggers", "mainScreen": "Main Screen",
                               "challengeScreen": "Challenges"},
           "AdsManager": {"aimButton": "AimButton"}}}
]})";

class GameOverTest : public GameFixture {
protected:
    // The base constructor has already built the game and loaded the project, so the services are
    // there to be changed. The splash template has to be registered before load(), because the pad
    // in kPond refers to it by path.
    GameOverTest() {
        services().assets->addTemplateText("templates/test/splash", R"({"name": "Splash"})");
        // The advertising service answers as each test scripts it.
        services().ads = &ads;
        // An empty script stands for the plain success: the advertisement is ready and counts as
        // watched to the end, within the frame that asked for it. Tests that need another outcome
        // script the same placement again.
        ads.script(kContinue, {});
    }
    // Members of a derived class are destroyed before the base destructor runs, so leaving the
    // reset to GameFixture would destroy `ads` while the scene still used it. The base's own reset
    // then finds an empty pointer and does nothing.
    ~GameOverTest() override { game.reset(); }  // the scene goes before the service it listens to

    void load() {
        loadScene(kPond);
        frames(30);  // the frog settles on the floor
    }

    ResetGameScript& flow() { return must(scene().find<ResetGameScript>()); }
    SessionData& session() { return must(scene().find<SessionData>()); }
    PlayerScript& frog() { return must(flow().player->get<PlayerScript>()); }
    Entity& at(const std::string& path) { return must(scene().findPath("Game/GameOver/" + path), path); }
    Entity& overScreen() { return *flow().overScreen; }
    Entity& triggers() { return must(scene().findPath("Death Triggers")); }
    NemesisScript& nemesis() { return must(overScreen().get<NemesisScript>()); }
    std::string text(const std::string& path) { return must(at(path).get<Label>()).text; }
    AudioEventLog& sounds() { return *services().audio->eventLog(); }
    uint64_t frame() { return services().time->frameCount; }
    const Picture* picture(const std::string& name) {
        std::string error;
        return services().pictures->find(name, error);
    }

    /// A drowning: the frog goes without a body and the screen opens at once.
    void drown() {
        // Killing the frog and opening the screen are two separate calls here, so no test has to
        // wait for the flow to get from one to the other. The 40 frames leave a margin over the 31
        // in which the panel arrives.
        frog().KillPlayer(true);
        flow().SetOverScreen();
        frames(40);  // the panel has slid in
    }
    /// Presses and releases a button of the canvas through the pointer; `duringRelease` runs in
    /// the release frame before any handler.
    void press(Entity& button, const std::function<void()>& duringRelease = {}) {
        // The centre is worked out once, before the press, so both events hit the same pixel even
        // if the layout moves in between. Press and release need a frame each, since the input
        // hook takes one feed per frame. `duringRelease` runs inside that hook, ahead of the
        // pointer event and so ahead of the button's handler.
        Vec2 c = centreOf(button, *services().canvas);
        frameWith([=](Input& in) { in.pointerDown(c); });
        frameWith([=](Input& in) {
            if (duringRelease) duringRelease();
            in.pointerUp(c);
        });
    }

    ScriptedAdService ads;
};

// ---- the opening --------------------------------------------------------------------------

TEST_F(GameOverTest, OpeningSlidesThePanelInShowsTheRunSavesAndBringsThePadsBack) {
    load();
    SessionData::statics(services()).score = 9;
    session().highscore = 12;
    session().collectedFlies = 4;
    session().totalJumps = 1988;
    frames(1);
    Vec2 parked = must(at("Panel").get<UiRect>()).screenPosition();
    ASSERT_LT(parked.y, 0) << "out of sight before the first game over";

    flow().SetOverScreen();
    frames(31);
    const PixelSize screen = services().canvas->screenSize();
    EXPECT_NEAR(must(at("Panel").get<UiRect>()).screenPosition().y, screen.height / 2, 0.01f);
    EXPECT_EQ(text("Panel/Score"), "9");
    EXPECT_EQ(text("Panel/Highscore"), "12") << "the best stored before this run";
    EXPECT_EQ(text("Panel/Flies"), "Collected flies: 4");
    int splashes = 0;
    for (Entity* r : scene().roots())
        splashes += r->name() == "Splash";
    EXPECT_EQ(splashes, 1) << "every lilypad is back afloat, with its splash";

    // What the opening won is on disk.
    session().unlockBoot = false;
    session().LoadSessionData();
    EXPECT_TRUE(session().unlockBoot);
    EXPECT_TRUE(session().isUnlockAquired);

    flow().DisableGameOver();
    EXPECT_FALSE(overScreen().activeSelf());
    EXPECT_EQ(must(at("Panel").get<UiRect>()).screenPosition(), (Vec2{static_cast<float>(screen.width / 2), -314}));
}

TEST_F(GameOverTest, ARunThatBeatTheStoredBestSaysSo) {
    load();
    const struct Case {
        int score, best;
        bool newBest;
    } cases[] = {{9, 10, false}, {10, 10, false}, {11, 10, true}, {1, 0, true}, {0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.score) + " against " + std::to_string(c.best));
        SessionData::statics(services()).score = c.score;
        session().highscore = c.best;
        frames(1);
        flow().SetOverScreen();
        frames(31);
        EXPECT_EQ(at("Panel/NewBest").activeSelf(), c.newBest);
        EXPECT_EQ(text("Panel/Highscore"), std::to_string(c.best)) << "the best stored before this run";
        EXPECT_EQ(text("Panel/HighscoreCaption"), c.newBest ? "PREVIOUS BEST" : "BEST");
        flow().DisableGameOver();
        frames(1);
    }
}

TEST_F(GameOverTest, EachChallengeIsWonAtItsThresholdAndOnlyOnce) {
    load();
    // Each case also lists a skin its counter wins at a lower threshold, won before the case.
    struct Case {
        int SessionData::*counter;
        int value;
        bool SessionData::*flag;
        bool won;
        bool SessionData::*alreadyWon;
    } cases[] = {
        {&SessionData::totalPlaytimes, 19, &SessionData::unlockBlue, false, nullptr},
        {&SessionData::totalPlaytimes, 20, &SessionData::unlockBlue, true, nullptr},
        {&SessionData::totalPlaytimes, 49, &SessionData::unlockRed, false, &SessionData::unlockBlue},
        {&SessionData::totalPlaytimes, 50, &SessionData::unlockRed, true, &SessionData::unlockBlue},
        {&SessionData::totalJumps, 1987, &SessionData::unlockBoot, false, nullptr},
        {&SessionData::totalJumps, 1988, &SessionData::unlockBoot, true, nullptr},
        {&SessionData::totalFliesCollected, 49, &SessionData::unlockChocolate, false, nullptr},
        {&SessionData::totalFliesCollected, 50, &SessionData::unlockChocolate, true, nullptr},
        {&SessionData::totalDeaths, 49, &SessionData::unlockSkeleton, false, nullptr},
        {&SessionData::totalDeaths, 50, &SessionData::unlockSkeleton, true, nullptr},
        {&SessionData::highscore, 74, &SessionData::unlockMedal, false, nullptr},
        {&SessionData::highscore, 75, &SessionData::unlockMedal, true, nullptr},
        {&SessionData::highscore, 149, &SessionData::unlockGolden, false, &SessionData::unlockMedal},
        {&SessionData::highscore, 150, &SessionData::unlockGolden, true, &SessionData::unlockMedal},
    };
    constexpr std::array<bool SessionData::*, 7> kFlags = {&SessionData::unlockBlue,     &SessionData::unlockRed,
                                                           &SessionData::unlockBoot,     &SessionData::unlockChocolate,
                                                           &SessionData::unlockSkeleton, &SessionData::unlockMedal,
                                                           &SessionData::unlockGolden};
    GameOverCanvasScript& screen = must(overScreen().get<GameOverCanvasScript>());
    SessionData& s = session();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value));
        for (auto flag : kFlags)
            s.*flag = flag == c.alreadyWon;
        s.totalPlaytimes = s.totalJumps = s.totalFliesCollected = s.totalDeaths = s.highscore = 0;
        s.isUnlockAquired = false;
        s.*c.counter = c.value;
        screen.CheckForUnlocks();
        for (auto flag : kFlags)
            EXPECT_EQ(s.*flag, flag == c.alreadyWon || (c.won && flag == c.flag));
        EXPECT_EQ(s.isUnlockAquired, c.won);
        // A skin already won is not news.
        s.isUnlockAquired = false;
        screen.CheckForUnlocks();
        EXPECT_FALSE(s.isUnlockAquired);
    }
}

// ---- the nemesis --------------------------------------------------------------------------

TEST_F(GameOverTest, TheNemesisIsTheMostFrequentCauseAndATieGoesToTheEarlierOne) {
    load();
    // Counts in the screen's order: water, bee, chomp, fish, snail, spider, vine.
    constexpr std::array<int SessionData::*, 7> kCounters = {
        &SessionData::deathByWater, &SessionData::deathByBee,    &SessionData::deathByChomp, &SessionData::deathByFish,
        &SessionData::deathBySnail, &SessionData::deathBySpider, &SessionData::deathByVine};
    struct Case {
        std::array<int, 7> counts;
        int totalDeaths;
        int val;
        const char* caption;
        const char* picture;
    } cases[] = {
        {{3, 5, 5, 0, 0, 0, 0}, 13, 1, "It stings!", "bee"},
        {{0, 0, 0, 0, 0, 0, 0}, 1, 0, "I Can't Swim", "water"},
        {{4, 0, 0, 0, 4, 0, 0}, 8, 0, "I Can't Swim", "water"},
        {{0, 1, 7, 0, 0, 0, 0}, 8, 2, "Crazy strong jaw!", "chomp"},
        {{0, 0, 0, 1, 0, 0, 0}, 1, 3, "Slaps hard!", "fish"},
        {{0, 0, 0, 0, 6, 0, 5}, 11, 4, "Purple equals poison!", "snail"},
        {{0, 0, 0, 0, 0, 2, 2}, 4, 5, "Always in the way!", "spider"},
        {{1, 0, 2, 0, 0, 0, 9}, 12, 6, "Watching my steps now on!", "vine"},
    };
    // One run of game overs: every showing starts the count afresh from the first cause.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        for (size_t i = 0; i < kCounters.size(); ++i)
            session().*kCounters[i] = c.counts[i];
        session().totalDeaths = c.totalDeaths;
        flow().SetOverScreen();
        frames(1);
        EXPECT_EQ(nemesis().val, c.val);
        EXPECT_EQ(text("Panel/Caption"), c.caption);
        EXPECT_EQ(must(at("Panel/Polaroid/Picture").get<UiImage>()).picture,
                  picture(std::string("art/ui/nemesis/") + c.picture));
        flow().DisableGameOver();
    }

    // No death counted yet: the picture and caption stay as they are.
    must(at("Panel/Caption").get<Label>()).setText("as set");
    must(at("Panel/Polaroid/Picture").get<UiImage>()).picture = nullptr;
    session().deathByBee = 3;
    session().totalDeaths = 0;
    flow().SetOverScreen();
    frames(1);
    EXPECT_EQ(text("Panel/Caption"), "as set");
    EXPECT_EQ(must(at("Panel/Polaroid/Picture").get<UiImage>()).picture, nullptr);
}

// ---- the continue -------------------------------------------------------------------------

TEST_F(GameOverTest, AWatchedAdvertisementBringsTheFrogBackOnceAndPaysTheFlies) {
    load();
    frog().respawnVector = {2, -2.25f, 0};
    session().collectedFlies = 4;
    session().totalFliesCollected = 4;
    drown();
    ASSERT_FALSE(frog().entity().activeSelf());
    ASSERT_EQ(scene().find<AnchorBehavior>(), nullptr) << "the waiting anchor went with the frog";

    LogCapture log;
    sounds().clearEvents();
    Entity* stale = nullptr;
    // A slingshot left over at the moment of the continue is cleared away.
    press(at("Panel/Continue"), [&] { stale = &scene().instantiate(*frog().anchor, {5, 0, 0}); });
    const double back = now();
    const uint64_t respawnFrame = frame();
    const EntityRef staleRef = stale;
    EXPECT_FALSE(triggers().activeSelf());

    EXPECT_TRUE(frog().entity().activeSelf());
    EXPECT_EQ(frog().entity().position(), (Vec3{2, -2.25f, 0})) << "at the checkpoint";
    EXPECT_FALSE(overScreen().activeSelf());
    EXPECT_EQ(session().totalRespawns, 1);
    EXPECT_EQ(session().totalFliesCollected, 12) << "the run's 4 flies count three times in all";
    EXPECT_TRUE(must(must(scene().findPath("AimButton")).get<Button>()).interactable);
    EXPECT_EQ(sounds().playCount("Respawn"), 1);
    EXPECT_EQ(log.lines(), (Strings{"video started", "Player respawn", "Respawned player"}));
    EXPECT_TRUE(flow().isRespawnUsed);
    // Saved at once.
    session().totalFliesCollected = 0;
    session().totalRespawns = 0;
    session().LoadSessionData();
    EXPECT_EQ(session().totalFliesCollected, 12);
    EXPECT_EQ(session().totalRespawns, 1);

    // From the next frame on the screen offers no second continue.
    frames(1);
    EXPECT_FALSE(staleRef) << "the stale slingshot is gone";
    EXPECT_FALSE(at("Panel/Continue").activeSelf());
    EXPECT_TRUE(at("Panel/ContinueUsed").activeSelf());

    // Invulnerable for 200 frames, the respawn frame included; the death triggers are off
    // until the camera has moved onto the frog (0.1 s, then a 0.25 s move).
    uint64_t triggersBack = 0;
    while (frog().iframes > 0) {
        frames(1);
        if (!triggersBack && triggers().activeSelf()) triggersBack = frame();
    }
    EXPECT_EQ(frame() - respawnFrame + 1, 200u);
    EXPECT_NEAR(static_cast<double>(triggersBack - respawnFrame) / 60, 0.35, 0.04) << "within a couple of frames";

    // The chain starts again: a fresh anchor above the resting frog.
    ASSERT_TRUE(runUntil([&] { return scene().find<AnchorBehavior>() != nullptr; }, 120));
    Entity& fresh = must(scene().find<AnchorBehavior>()).entity();
    EXPECT_NEAR(fresh.position().x, 2, 0.01f);
    EXPECT_GT(now() - back, 0.35);

    // A second finished advertisement in the same run: the frog is put back, but the anchor
    // stays, no chain starts (the triggers stay off) and no respawn is counted.
    ads.script(kContinue, {});
    must(scene().find<AdsManager>()).PlayRewardedAd();
    frames(60);
    EXPECT_EQ(scene().findAllWithTag("Slingshot").size(), 1u);
    EXPECT_EQ(scene().find<AnchorBehavior>(), fresh.get<AnchorBehavior>());
    EXPECT_FALSE(triggers().activeSelf());
    EXPECT_EQ(session().totalRespawns, 1);
    EXPECT_EQ(session().totalFliesCollected, 20) << "every finished showing pays the flies";
    EXPECT_EQ(log.count("Player respawn"), 2);
}

TEST_F(GameOverTest, TheGamesOwnSoundStepsBackWhileTheAdvertisementShowsAndComesBackAfter) {
    // A showing with a length of its own, unlike the default, leaves time to see the gain both on
    // its way down and at rest.
    ads.script(kContinue, {true, ScriptedAdService::Outcome::Finish, 120});
    load();
    AudioSystem& audio = *services().audio;
    ASSERT_EQ(audio.masterGain(), 1.0f);
    drown();
    EXPECT_EQ(audio.masterGain(), 1.0f) << "the game-over screen is the game's own";
    press(at("Panel/Continue"));
    frames(6);
    ASSERT_TRUE(ads.isShowing());
    // Six frames in, the gain has to lie strictly between 1 and its resting value of 0.25. A jump
    // straight to 0.25 would fail the second check.
    EXPECT_LT(audio.masterGain(), 1.0f);
    EXPECT_GT(audio.masterGain(), 0.25f) << "a step down over a moment, not a cut";
    frames(40);
    EXPECT_NEAR(audio.masterGain(), 0.25f, 1e-4f);
    ASSERT_TRUE(runUntil([&] { return !ads.isShowing(); }, 200));
    frames(40);
    EXPECT_EQ(audio.masterGain(), 1.0f);
}

TEST_F(GameOverTest, ASkippedOrFailedAdvertisementGrantsNothingAndTheOfferStays) {
    struct Case {
        ScriptedAdService::Placement script;
        const char* logLine;
    } cases[] = {
        {{.ready = false}, "Rewarded ad is not ready!"},
        {{.outcome = ScriptedAdService::Outcome::Skip}, "video started"},
        {{.outcome = ScriptedAdService::Outcome::Fail}, "video started"},
        {{.outcome = ScriptedAdService::Outcome::Error}, "error: scripted error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logLine);
        for (Entity* r : std::vector<Entity*>(scene().roots()))
            scene().destroy(r);
        scene().endFrame();
        ads.script(kContinue, c.script);
        load();
        session().collectedFlies = 3;
        const int respawns = session().totalRespawns, flies = session().totalFliesCollected;
        drown();
        LogCapture log;
        press(at("Panel/Continue"));
        frames(5);
        EXPECT_TRUE(log.contains(c.logLine));
        EXPECT_FALSE(log.contains("Player respawn"));
        EXPECT_FALSE(frog().entity().activeSelf());
        EXPECT_TRUE(overScreen().activeSelf());
        EXPECT_TRUE(at("Panel/Continue").activeSelf());
        EXPECT_FALSE(flow().isRespawnUsed);
        EXPECT_EQ(session().totalRespawns, respawns);
        EXPECT_EQ(session().totalFliesCollected, flies);
        EXPECT_FALSE(must(must(scene().findPath("AimButton")).get<Button>()).interactable);

        // The player may try again, and a showing watched to the end then pays.
        ads.script(kContinue, {});
        press(at("Panel/Continue"));
        EXPECT_TRUE(frog().entity().activeSelf());
        EXPECT_EQ(session().totalRespawns, respawns + 1);
    }
}

// ---- screen transitions -------------------------------------------------------------------

TEST_F(GameOverTest, ScreenTransitionsPlayTheirStatesAndSwitchTheScreens) {
    load();
    Animator& fade = *flow().screenTransitions;
    Entity& mainScreen = must(scene().findPath("Main Screen"));
    Entity& challenges = must(scene().findPath("Challenges"));
    struct Case {
        void (ResetGameScript::*op)();
        const char* state;
        bool challengesShown;
    } cases[] = {
        {&ResetGameScript::OpenChallenges, "ScreenFadeOut", true},
        {&ResetGameScript::ChallengeFadeIn, "ChallengesFadeIn", true},
        {&ResetGameScript::ExitingChallenges, "ChallengesFadeInFrom", true},
        {&ResetGameScript::ExitChallengesSwitch, "ScreenFadeOut", false},
        {&ResetGameScript::StartFadeIn, "ScreenFadeIn", false},
        {&ResetGameScript::ChallengesFadeOut, "ScreenFadeOut", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        (flow().*c.op)();
        EXPECT_EQ(fade.currentState(), c.state);
        EXPECT_EQ(challenges.activeSelf(), c.challengesShown);
        EXPECT_EQ(mainScreen.activeSelf(), !c.challengesShown);
        frames(30);
    }
    EXPECT_FLOAT_EQ(fade.entity().opacity(), 1) << "faded out: the screen is covered";

    // Seeing the challenges clears the news of a won skin, on disk too.
    session().isUnlockAquired = true;
    session().SaveSessionData();
    flow().ChallengeFadeIn();
    EXPECT_FALSE(session().isUnlockAquired);
    session().LoadSessionData();
    EXPECT_FALSE(session().isUnlockAquired);

    // The window switches ride on frames of the animations.
    auto& windows = must(fade.entity().get<ChallengeTransition>());
    windows.gameWind = &mainScreen;
    windows.challengeWind = &challenges;
    mainScreen.setActive(true);
    challenges.setActive(false);
    flow().ChallengeFadeIn();
    frames(1);
    EXPECT_TRUE(challenges.activeSelf());
    EXPECT_FALSE(mainScreen.activeSelf());
    flow().ExitingChallenges();
    frames(10);
    EXPECT_FALSE(mainScreen.activeSelf()) << "only at the end of the fade";
    frames(10);
    EXPECT_TRUE(mainScreen.activeSelf());
}

// ---- the real play scene ------------------------------------------------------------------

class PlayGameOverTest : public GameFixture {
protected:
    void loadPlay() {
        game->load();
        frames(60);
    }
    ResetGameScript& flow() { return must(scene().find<ResetGameScript>()); }
    PlayerScript* frog() { return scene().find<PlayerScript>(); }
    Entity& gameOver(const std::string& path = "") {
        return must(scene().findPath(path.empty() ? "Game/GameOver" : "Game/GameOver/" + path));
    }
    void drown() {
        must(frog()).KillPlayer(true);
        flow().SetOverScreen();
    }
};

TEST_F(PlayGameOverTest, RestartReloadsTheSceneWhileTheThemePlaysOn) {
    loadPlay();
    AudioEventLog& sounds = *services().audio->eventLog();
    ASSERT_EQ(sounds.playCount("Theme"), 1);
    AudioManager* music = AudioManager::instance(services());
    const Ref<ResetGameScript> oldFlow = &flow();
    must(scene().find<SessionData>()).totalDeaths = 7;  // saved by the game-over screen's opening
    drown();
    frames(40);

    Vec2 c = centreOf(gameOver("Panel/Restart"), *services().canvas);
    frameWith([=](Input& in) { in.pointerDown(c); });
    frameWith([=](Input& in) { in.pointerUp(c); });
    EXPECT_FALSE(oldFlow) << "a new scene";
    ASSERT_NE(frog(), nullptr);
    EXPECT_FALSE(gameOver().activeSelf());
    EXPECT_FALSE(flow().isRespawnUsed);
    EXPECT_EQ(must(scene().find<SessionData>()).totalDeaths, 7) << "the new run reads the save file";
    EXPECT_EQ(game->stats().runs, 2);

    frames(120);
    EXPECT_EQ(AudioManager::instance(services()), music);
    EXPECT_EQ(sounds.playCount("Theme"), 1) << "not started again";
    EXPECT_EQ(sounds.stopCount("Theme"), 0);
}

// The report's course counters follow the run being played: after a restart they are the new
// spawner's, not what the run before had got to.
TEST_F(PlayGameOverTest, AfterARestartTheReportCountsTheNewRunsChunks) {
    loadPlay();
    auto* brain = scene().find<BrainScript>();
    ASSERT_NE(brain, nullptr);
    // Pushes the spawner well past what a fresh run places, so that counters left over from this
    // run can't pass for the new run's. The frame after it lets the report pick the values up.
    brain->SpawnRepeat(6);
    brain->current_chunk = 5;
    frames(1);
    ASSERT_EQ(game->stats().currentChunk, 5);
    ASSERT_EQ(game->stats().chunksSpawned, brain->chunks_spawned);
    const int64_t coins = game->stats().coins;

    drown();
    frames(40);
    Vec2 c = centreOf(gameOver("Panel/Restart"), *services().canvas);
    frameWith([=](Input& in) { in.pointerDown(c); });
    frameWith([=](Input& in) { in.pointerUp(c); });
    frames(1);
    ASSERT_EQ(game->stats().runs, 2);
    auto* fresh = scene().find<BrainScript>();
    ASSERT_NE(fresh, nullptr);
    // Guards the comparisons below: they tell the two runs apart only while the new spawner is
    // still behind the old one.
    ASSERT_LT(fresh->chunks_spawned, 7) << "the new run has placed only its first chunks";
    EXPECT_EQ(game->stats().chunksSpawned, fresh->chunks_spawned);
    EXPECT_EQ(game->stats().currentChunk, fresh->current_chunk);
    EXPECT_EQ(game->stats().coins, coins) << "coins add up over every run";
}

TEST_F(PlayGameOverTest, TheBuiltInPlayerContinuesOnceThenRestarts) {
    loadPlay();
    game->enableAutoplay();
    // Waits until a jump has been completed and the frog holds no target, so that the drowning
    // doesn't cut into a jump. frog() is tested before it is dereferenced because it can be null.
    ASSERT_TRUE(runUntil([&] { return game->stats().landings >= 1 && frog() && !frog()->target; }, 1200));

    // Dying: it presses continue, watches the house advertisement to its end and closes it.
    drown();
    ASSERT_TRUE(runUntil([&] { return frog() != nullptr; }, 900)) << "back after the advertisement";
    EXPECT_EQ(game->stats().continues, 1);
    // Once the continue button is hidden, the built-in player has only the restart left, which the
    // second drowning relies on.
    ASSERT_TRUE(runUntil([&] { return !gameOver("Panel/Continue").activeSelf(); }, 5));

    // Dying again, with the continue used: restart.
    const int64_t jumps = game->stats().jumps;
    drown();
    ASSERT_TRUE(runUntil([&] { return game->stats().runs == 2; }, 300));
    ASSERT_TRUE(runUntil([&] { return game->stats().jumps > jumps; }, 1800)) << "and plays on";
    EXPECT_EQ(game->stats().continues, 1);
}

// From the card to the challenges and back: a skin won at this game over is announced on the
// way there, and both ways back (the back arrow and Escape) return to the same card, with the
// start screen left where the run put it.
TEST_F(PlayGameOverTest, TheCardLeadsToTheChallengesAndBothWaysBackReturnToIt) {
    loadPlay();
    Entity& shop = *flow().challengeScreen;
    Entity& startButtons = must(scene().findPath("Start/Buttons/Stats"));
    SessionData& session = must(scene().find<SessionData>());
    session.totalPlaytimes = 20;    // the blue frog is won at this game over
    startButtons.setActive(false);  // as a launch leaves it
    drown();
    frames(40);
    Entity& notice = gameOver("Panel/Challenges/Notice");
    EXPECT_TRUE(session.unlockBlue);
    EXPECT_TRUE(notice.activeInHierarchy()) << "NEW SKIN! on the way to the challenges";
    EXPECT_EQ(must(notice.get<Label>()).text, "NEW SKIN!");

    auto tapOn = [&](Entity& e) {
        const Vec2 c = centreOf(e, *services().canvas);
        frameWith([=](Input& in) { in.pointerDown(c); });
        frameWith([=](Input& in) { in.pointerUp(c); });
    };
    struct Way {
        const char* name;
        std::function<void()> back;
    } ways[] = {
        {"the back arrow", [&] { tapOn(must(scene().findPath("Game/Shop/Window/Back"))); }},
        {"Escape", [&] { frameWith([](Input& in) { in.keyDown(Key::Escape); }); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        tapOn(gameOver("Panel/Challenges"));
        ASSERT_TRUE(shop.activeSelf());
        frames(40);  // faded in on the shop's window
        EXPECT_TRUE(must(scene().findPath("Game/Shop/Window")).activeInHierarchy());
        EXPECT_FALSE(session.isUnlockAquired) << "the challenges screen has shown the new skin";
        way.back();
        frames(40);
        EXPECT_FALSE(shop.activeSelf());
        EXPECT_TRUE(gameOver().activeSelf()) << "back on the card";
        EXPECT_TRUE(gameOver("Panel/Continue").activeInHierarchy()) << "its offers still there";
        EXPECT_TRUE(gameOver("Panel/Restart").activeInHierarchy());
        EXPECT_FALSE(notice.activeInHierarchy()) << "the new skin has been seen";
        EXPECT_FALSE(startButtons.activeSelf()) << "the start screen's buttons stay away";
    }
}

// The statistics add up over a player's first runs: the rest on the bank before any launch is
// no successful jump, and a continue or a restart never makes more successful jumps than jumps.
TEST_F(PlayGameOverTest, SuccessfulJumpsNeverOutnumberJumpsOverContinuesAndRestarts) {
    loadPlay();
    SessionData* session = scene().find<SessionData>();
    ASSERT_NE(session, nullptr);
    ASSERT_EQ(session->totalJumps, 0);
    EXPECT_EQ(session->totalSuccesfulJumps, 0) << "the first rest on the bank";
    const std::string page = ShowPlayerData::statisticsText(*session);
    EXPECT_EQ(page.substr(0, page.find("\nTotal Playtimes")), "Total Jumps: 0\nTotal Succesful Jumps: 0");

    game->enableAutoplay();
    int worst = 0;  // successful jumps beyond jumps, at their most
    auto addsUp = [&] {
        if (SessionData* s = scene().find<SessionData>())
            worst = std::max(worst, s->totalSuccesfulJumps - s->totalJumps);
        return false;
    };
    auto playUntil = [&](const std::function<bool()>& done, int limit) {
        return runUntil([&] { return addsUp() || done(); }, limit);
    };
    // Two runs, each with a few landings and a drowning; the first is continued once.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const int64_t landings = game->stats().landings;
        ASSERT_TRUE(
            playUntil([&] { return game->stats().landings >= landings + 3 && frog() && !frog()->target; }, 3000));
        drown();
        ASSERT_TRUE(playUntil([&] { return frog() != nullptr; }, 900)) << "continued";
        ASSERT_TRUE(
            playUntil([&] { return game->stats().landings >= landings + 5 && frog() && !frog()->target; }, 3000));
        drown();
        ASSERT_TRUE(playUntil([&] { return game->stats().runs == run + 1; }, 900)) << "restarted";
        int bank = 0;  // the new run's frog comes to rest on the bank
        playUntil([&] { return ++bank > 90; }, 100);
    }
    session = scene().find<SessionData>();
    EXPECT_EQ(worst, 0);
    EXPECT_GT(session->totalSuccesfulJumps, 0);
    EXPECT_LE(session->totalSuccesfulJumps, session->totalJumps);
    EXPECT_EQ(session->totalRespawns, 2);
}

}  // namespace
}  // namespace lh::test
