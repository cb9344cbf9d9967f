// The session data during play: the start of a run, the score and high-score labels, the
// new-high-score celebration, the debug key, and the saves at exit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BuildSettings.h"
#include "Must.h"
#include "TempDir.h"
#include "course/CourseTypes.h"
#include "platform/Engine.h"
#include "platform/PlatformTypes.h"
#include "platform/assets/AssetLibrary.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioEventLog.h"
#include "platform/audio/AudioSystem.h"
#include "platform/input/Input.h"
#include "platform/physics/Body.h"
#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"
#include "platform/storage/Storage.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiRect.h"
#include "sound/AudioManager.h"
#include "state/DebugKeys.h"
#include "state/SecureHelper.h"
#include "state/SessionData.h"
#include "state/StateTypes.h"

namespace lh {
namespace {

using lh::test::must;

namespace fs = std::filesystem;

// Fixture that gives each test its own headless engine and data directory, so no score or save
// file carries over from one test to the next. The usual order is to store a file, create the
// session, which reads that file and resets the run's score, then set the score and run a frame to
// see labels, celebrations and saves change.
class SessionPlayTest : public ::testing::Test {
protected:
    SessionPlayTest() {
        EngineOptions o;
        o.headless = true;
        o.dataDir = dir.string();
        engine = std::make_unique<Engine>(o);
        registerPlatformTypes(*engine->services().types);
        registerStateTypes(*engine->services().types);
        registerCourseTypes(*engine->services().types);
        // The template holds nothing but a name, which is what cheers() looks for. With no
        // component to end its life, each effect stays in the scene and can be counted.
        cheer = &engine->services().assets->addTemplateText("templates/test/cheer", R"({"name": "Cheer"})");
    }
    // The engine goes first by hand. Members are destroyed in reverse order, so clip would
    // otherwise die before the engine whose AudioManager still points to it.
    ~SessionPlayTest() override {
        engine.reset();
    }

    Scene& scene() { return engine->scene(); }
    // A reference to the run's score, so tests write it the way play would. Creating a session
    // sets it to 0, so a score meant to count must be set after makeSession().
    int& score() { return SessionData::statics(engine->services()).score; }

    /// A stored file whose high score is `highscore`.
    void storeHighscore(int highscore) {
        SaveObject r;
        r.highscore = highscore;
        // ASSERT_TRUE leaves only this helper when the write fails; the test itself carries on,
        // with the failure recorded.
        ASSERT_TRUE(
            engine->services().storage->writeAtomic(SessionData::kSaveFile, r.toSaveFile(build::saveKey).value()));
    }
    SaveObject stored() {
        auto bytes = engine->services().storage->readText(SessionData::kSaveFile);
        // A missing or unreadable file both give a default SaveObject, so an expectation equal to
        // a default value can't tell a saved value from no file.
        if (!bytes) return {};
        return SaveObject::fromSaveFile(*bytes, build::saveKey).value_or(SaveObject{});
    }

    /// The play scene's session data with its two labels and the test's effect template.
    SessionData& makeSession(const std::function<void(SessionData&)>& setup = {}) {
        scoreLabel = &scene().createEntity("Score").add<Label>();
        highscoreLabel = &scene().createEntity("Highscore").add<Label>();
        // The entity stays open between beginEntity and finishCreation, so the labels, the effect
        // and the changes made by setup are in place when the session starts and fills the
        // high-score label.
        Entity& e = scene().beginEntity("SessionData");
        auto& s = e.add<SessionData>();
        s.scoreUI = scoreLabel;
        s.highscoreUI = highscoreLabel;
        s.HighText = cheer;
        // Runs after the defaults above, so a test can replace any of them. An empty function
        // counts as false and is skipped.
        if (setup) setup(s);
        scene().finishCreation(e);
        return s;
    }

    /// The frog: tagged "Player", with its body where the celebration is placed.
    Entity& makeFrog(Vec2 at) {
        Entity& frog = scene().createEntity("Frog");
        frog.setTag("Player");
        frog.setPosition({at.x, at.y, 0});
        // A static body is not moved by gravity, so the frog is still at the given spot when the
        // celebration is placed.
        frog.add<Body>().bodyType = BodyType::Static;
        return frog;
    }

    /// An audio manager that knows the celebration's sound.
    void makeAudio() {
        AudioSystem& audio = *engine->services().audio;
        // 441 zero samples at 44100 per second make 10 ms of silence; the tests count plays and
        // need no real sound.
        clip = AudioClip{"HighscoreSFX", std::vector<float>(441, 0.0f), 44100, {}};
        clip.handle = audio.createClip(clip.name, clip.samples, clip.sampleRate);
        Entity& e = scene().beginEntity("AudioManager");
        auto& manager = e.add<AudioManager>();
        Sound sound;
        sound.name = "HighscoreSFX";
        // The manager keeps a pointer to the fixture's own clip, so the clip must outlive the
        // scene.
        sound.clip = &clip;
        manager.sounds.push_back(sound);
        scene().finishCreation(e);
    }
    // Counts plays since the log was last cleared, not since the last frame.
    int celebrations() { return engine->services().audio->eventLog()->playCount("HighscoreSFX"); }
    std::vector<Entity*> cheers() {
        std::vector<Entity*> out;
        for (Entity* r : scene().roots())
            if (r->name() == "Cheer" && !r->isDestroyed()) out.push_back(r);
        return out;
    }

    lh::test::TempDir dir{"session"};
    std::unique_ptr<Engine> engine;
    const EntityTemplate* cheer = nullptr;
    Label* scoreLabel = nullptr;
    Label* highscoreLabel = nullptr;
    AudioClip clip;
};

TEST_F(SessionPlayTest, StartResetsTheRunAndShowsTheStoredHighscore) {
    storeHighscore(23);
    score() = 9;  // left over from the previous run
    const EntityTemplate& comb = engine->services().assets->addTemplateText("templates/test/comb", R"({"name": "C"})");
    // The comb is set on the component but checked in the shared statics below, which shows that
    // the start of the session hands it over.
    SessionData& s = makeSession([&](SessionData& x) { x.setComb = &comb; });
    EXPECT_EQ(score(), 0);
    EXPECT_EQ(SessionData::statics(engine->services()).CombText, &comb);
    EXPECT_EQ(s.highscore, 23);
    EXPECT_EQ(highscoreLabel->text, "HIGHSCORE: 23");

    score() = 5;
    engine->frame();
    EXPECT_EQ(scoreLabel->text, "5");
    EXPECT_EQ(s._score, 5);
    EXPECT_EQ(highscoreLabel->text, "HIGHSCORE: 23") << "the stored high score until the run passes it";
}

// Equalling the stored score is not enough: with 10 stored, 10 gives nothing, 11 celebrates, and
// 12 and 20 only move the label. The celebrations in each step are running totals, so a 1 that
// stays 1 means no second celebration.
TEST_F(SessionPlayTest, CelebratesOnceWhenTheRunFirstPassesTheStoredHighscore) {
    struct Step {
        int score;
        int celebrations;
        std::string label;
    };
    struct Case {
        const char* what;
        int stored;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"stored 10",
         10,
         {{9, 0, "HIGHSCORE: 10"},
          {10, 0, "HIGHSCORE: 10"},
          {11, 1, "HIGHSCORE: 11"},
          {12, 1, "HIGHSCORE: 12"},
          {20, 1, "HIGHSCORE: 20"}}},
        {"stored 1", 1, {{1, 0, "HIGHSCORE: 1"}, {3, 1, "HIGHSCORE: 3"}}},
        {"stored 0: never", 0, {{1, 0, "HIGHSCORE: 0"}, {5, 0, "HIGHSCORE: 0"}, {50, 0, "HIGHSCORE: 0"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one engine, so the log and the entities of the previous case must go
        // first, or its celebration would be counted again.
        engine->services().audio->eventLog()->clearEvents();
        for (Entity* e : scene().roots())
            scene().destroy(e);
        engine->frame();
        storeHighscore(c.stored);
        makeAudio();
        makeFrog({2.5f, -1.0f});
        // Comes before the steps because the start of a session zeroes the score left by the
        // previous case.
        SessionData& s = makeSession();
        for (const Step& step : c.steps) {
            score() = step.score;
            engine->frame();
            EXPECT_EQ(celebrations(), step.celebrations) << "at " << step.score;
            EXPECT_EQ(cheers().size(), static_cast<size_t>(step.celebrations)) << "at " << step.score;
            EXPECT_EQ(highscoreLabel->text, step.label) << "at " << step.score;
            EXPECT_EQ(scoreLabel->text, std::to_string(step.score));
        }
        // Only the label follows the run: in the first case it ends at 20 while this field is
        // still 10.
        EXPECT_EQ(s.highscore, c.stored) << "memory keeps the stored value during the run";
        if (c.stored > 0) {
            ASSERT_EQ(cheers().size(), 1u);
            const Vec3 at = cheers()[0]->position();
            EXPECT_FLOAT_EQ(at.x, 2.5f);
            // The effect appears 0.35 above the frog, here at -0.65.
            EXPECT_FLOAT_EQ(at.y, -1.0f + 0.35f);
        }
    }
}

// A celebration that can't be placed is not used up. The score stays at 6 throughout, yet the
// effect comes in the first frame with an active frog, and until then the label keeps showing the
// stored 4.
TEST_F(SessionPlayTest, CelebrationWaitsForAFrogAndTakesTheSessionsRotation) {
    storeHighscore(4);
    makeAudio();
    SessionData& s = makeSession();
    s.entity().setRotation(30);
    score() = 6;
    engine->frame();
    EXPECT_EQ(celebrations(), 0) << "no frog in the scene";
    EXPECT_EQ(highscoreLabel->text, "HIGHSCORE: 4");

    Entity& frog = makeFrog({-1, 3});
    frog.setActive(false);
    engine->frame();
    EXPECT_EQ(celebrations(), 0) << "a dead frog is inactive and counts as absent";

    frog.setActive(true);
    engine->frame();
    EXPECT_EQ(celebrations(), 1);
    ASSERT_EQ(cheers().size(), 1u);
    EXPECT_FLOAT_EQ(cheers()[0]->rotation(), 30);
    EXPECT_EQ(highscoreLabel->text, "HIGHSCORE: 6");
}

TEST_F(SessionPlayTest, DebugKeyEZeroesTheHighscoreAndSavesTheRunsScore) {
    storeHighscore(10);
    makeAudio();
    makeFrog({0, 0});
    SessionData& s = makeSession();
    score() = 7;
    // The hook presses E in every frame while it is installed, so the same press is seen first
    // with debug keys off and then with them on.
    engine->setInputHook([&](uint64_t) { engine->services().input->keyDown(Key::E); });
    engine->frame();
    EXPECT_EQ(s.highscore, 10) << "E is no debug key unless asked for (--debug-keys)";
    EXPECT_EQ(stored().highscore, 10);
    engine->services().state->get<DebugKeys>().enabled = true;
    engine->frame();
    engine->setInputHook({});
    EXPECT_EQ(s.highscore, 0);
    // The key writes the run's score even when it is lower than the stored one: 7 replaces 10 in
    // the file, while the value in memory becomes 0.
    EXPECT_EQ(stored().highscore, 7);

    score() = 30;
    engine->frame();
    EXPECT_EQ(celebrations(), 0) << "a high score of 0 is never celebrated";
    // Passing the high score does not write the file by itself; 30 stays unsaved.
    EXPECT_EQ(stored().highscore, 7);

    // With a run score of 0 the file holds 0.
    score() = 0;
    engine->setInputHook([&](uint64_t) { engine->services().input->keyDown(Key::E); });
    engine->frame();
    EXPECT_EQ(stored().highscore, 0);
}

TEST_F(SessionPlayTest, RestartBringsBackTheScenesValuesAndTheFilesCounters) {
    // The builder runs for the first load and again for the reload, so both sessions start from
    // the same scene values, true and 2.
    scene().setBuilder([this](Scene&) {
        makeSession([](SessionData& x) {
            x.flipGame = true;
            x.AnchorsSpawned = 2;
        });
    });
    scene().load();
    auto* s = scene().find<SessionData>();
    ASSERT_NE(s, nullptr);
    s->flipGame = false;
    s->AnchorsSpawned = 12;
    s->totalJumps = 40;
    s->SaveSessionData();
    s->totalDeaths = 3;  // changed after the last save: lost by the restart, as it should be

    scene().reloadNow();
    // The reload builds a new session, so the old pointer must not be used again and is looked up
    // afresh.
    s = scene().find<SessionData>();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->flipGame);
    // The scene's 2 wins over the 12 reached in play, whereas totalJumps comes back from the file
    // as 40.
    EXPECT_EQ(s->AnchorsSpawned, 2);
    EXPECT_EQ(s->totalJumps, 40);
    EXPECT_EQ(s->totalDeaths, 0);
}

TEST_F(SessionPlayTest, EndOfTheProgramSavesAndReportsTheBestScore) {
    storeHighscore(12);
    SessionData& s = makeSession();
    // The save happens through this hook as a run ends, so the skin and score set between the two
    // runs reach the file only with the second.
    engine->setSuspendHook([this] { saveSession(scene()); });
    engine->run(3);
    s.currentSkin = 5;  // chosen in the shop after the last save
    score() = 15;
    EXPECT_EQ(sessionReport(scene()).score, 15);
    // The report takes the larger of the run's score and the high score in memory: 15 against 12
    // here, 12 against 4 at the end of the test.
    EXPECT_EQ(sessionReport(scene()).highscore, 15);
    engine->run(6);
    EXPECT_EQ(stored().currentSkin, 5);
    EXPECT_EQ(stored().highscore, 15);
    // Saving 15 leaves the value in memory alone, which is why the last report below gives 12.
    EXPECT_EQ(s.highscore, 12);

    score() = 4;
    EXPECT_EQ(sessionReport(scene()).highscore, 12);
}

// The real play-screen data: the HUD as the scene places it, and the effect rising and fading.
TEST_F(SessionPlayTest, HudAndHighTextTemplatesWorkInTheScene) {
    storeHighscore(3);
    // The labels and the effect are named by path here, so this also checks that the loader
    // resolves them. No AudioManager is placed, so the celebration has to work without one.
    engine->services().assets->loadSceneText(scene(), R"({"entities": [
        {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera", "orthographicSize": 5}]},
        {"name": "HUD", "template": "templates/screens/hud"},
        {"name": "SessionData", "components": [{"type": "SessionData", "scoreUI": "HUD/Score",
          "highscoreUI": "HUD/Highscore", "HighText": "templates/fx/highText"}]}
    ]})",
                                             "scenes/test.json");
    auto* s = scene().find<SessionData>();
    ASSERT_NE(s, nullptr);
    Entity* hud = scene().findByName("HUD");
    ASSERT_NE(hud, nullptr);
    Label* scoreText = must(hud->childAny("Score")).get<Label>();
    Label* highText = must(hud->childAny("Highscore")).get<Label>();
    ASSERT_NE(scoreText, nullptr);
    ASSERT_NE(highText, nullptr);
    EXPECT_EQ(highText->text, "HIGHSCORE: 3");
    EXPECT_GT(scoreText->fontSize, 2 * highText->fontSize) << "the score large, the high score small";
    EXPECT_TRUE(scoreText->bold);

    makeFrog({0, 2});
    score() = 4;
    engine->frame();
    EXPECT_EQ(scoreText->text, "4");
    EXPECT_EQ(highText->text, "HIGHSCORE: 4");
    Entity* fx = scene().findByName("HighText");
    ASSERT_NE(fx, nullptr);
    // Created 0.35 above the frog; its climb has just begun.
    EXPECT_FLOAT_EQ(fx->position().x, 0.0f);
    EXPECT_GE(fx->position().y, 2.35f);
    // The range leaves room for the climb made within the frame that created the effect.
    EXPECT_LT(fx->position().y, 2.35f + 0.1f);
    UiRect* rect = must(fx->childAny("Text")).get<UiRect>();
    Label* words = must(fx->childAny("Text")).get<Label>();
    ASSERT_NE(rect, nullptr);
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(words->text, "NEW HIGHSCORE!");

    // It keeps to its spot in the world as the camera moves, rising and fading, then goes.
    Camera* camera = scene().find<Camera>();
    ASSERT_NE(camera, nullptr);
    const float startY = fx->position().y;
    float lastY = startY;
    for (int frame = 0; frame < 30; ++frame) {
        // Over 30 frames the camera drifts 0.12 sideways and 0.3 up, so text fixed to the screen
        // would part from the projected world position checked below.
        camera->entity().setPosition(camera->entity().position() + Vec3{0.004f, 0.01f, 0});
        engine->frame();
        const Vec3 screen = camera->worldToScreen(fx->position());
        EXPECT_NEAR(rect->screenPosition().x, screen.x, 0.5f);
        EXPECT_NEAR(rect->screenPosition().y, screen.y, 0.5f);
        EXPECT_GE(fx->position().y, lastY);
        lastY = fx->position().y;
    }
    EXPECT_GT(lastY, startY + 0.3f);
    EXPECT_FLOAT_EQ(fx->opacity(), 1.0f) << "fully visible at first";
    // The limit of 120 frames keeps an effect that never ends from hanging the test; the
    // expectation after the loop then fails instead.
    for (int frame = 0; frame < 120 && scene().findByName("HighText"); ++frame)
        engine->frame();
    EXPECT_EQ(scene().findByName("HighText"), nullptr) << "gone after its life";
    EXPECT_EQ(engine->services().audio->eventLog()->playCount("HighscoreSFX"), 0) << "no audio manager: skipped";

    // Near a side of the screen the text stays whole inside it.
    const float screenWidth = static_cast<float>(engine->services().canvas->screenSize().width);
    for (float x : {-3.0f, 3.0f}) {
        // The camera sits at z -10, so adding 10 puts the effect at z 0, 3 units to either side of
        // the view's centre.
        Entity& near = scene().instantiate(*s->HighText, camera->entity().position() + Vec3{x, 0, 10});
        engine->frame();
        const ScreenRect box = must(must(near.childAny("Text")).get<UiRect>()).screenRect();
        // Half a pixel of slack allows for rounding at both edges.
        EXPECT_GE(box.x, -0.5f) << x;
        EXPECT_LE(box.x + box.w, screenWidth + 0.5f) << x;
    }
}

}  // namespace
}  // namespace lh
