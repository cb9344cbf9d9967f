// The one way the game makes sound: names, gates, pitches, and the manager that outlives reloads.
#include "GameFixture.h"
#include "platform/audio/AudioEventLog.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/storage/SettingsStore.h"
#include "sound/AudioManager.h"

namespace lh::test {
namespace {

// "Coin" is listed twice with different clips, so the log can tell which entry was used: a play of
// the second would be counted under "Jump".
const char* kManagerScene = R"({"entities": [
  {"name": "AudioManager", "components": [{"type": "AudioManager", "sounds": [
    {"name": "Theme", "clip": "sounds/Theme"},
    {"name": "Coin", "clip": "sounds/Coin"},
    {"name": "Coin", "clip": "sounds/Jump"},
    {"name": "Collect", "clip": "sounds/Collect"}
  ]}]}
]})";

class AudioManagerTest : public GameFixture {
protected:
    AudioEventLog& log() { return *services().audio->eventLog(); }
    AudioManager& manager() { return must(scene().find<AudioManager>()); }
    // Settings are stored before the scene loads, because the theme is gated as the manager
    // starts. A negative argument leaves its key unstored, which is how the default is tested.
    void start(int isSFX, int isMUSIC) {
        if (isSFX >= 0) services().settings->setInt("isSFX", isSFX);
        if (isMUSIC >= 0) services().settings->setInt("isMUSIC", isMUSIC);
        // The builder stays with the scene, so a later reload builds a second manager from the
        // same text.
        scene().setBuilder([](Scene& s) { s.services().assets->loadSceneText(s, kManagerScene, "audio.json"); });
        scene().load();
        frames(1);
    }
};

TEST_F(AudioManagerTest, SettingsGateEffectsAndTheTheme) {
    struct Case {
        int isSFX, isMUSIC;  // −1: not stored
        // Zero means on and a nonzero value means off, 2 as much as 1. isSFX silences the theme as
        // well as the effects, while isMUSIC alone stops just the theme, as {0, 1} shows.
        bool themePlays, effectsPlay;
    } cases[] = {{-1, -1, true, true}, {0, 0, true, true}, {1, 0, false, false}, {0, 1, false, true}, {2, 0, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "isSFX " << c.isSFX << ", isMUSIC " << c.isMUSIC);
        // A fresh program each time: the manager lives as long as the program does.
        game.reset();
        // The folder is deleted after the game that used it is gone, so settings stored by the
        // last case cannot reach this one.
        std::filesystem::remove_all(dataDir);
        EngineOptions o;
        o.headless = true;
        o.dataDir = dataDir.string();
        game = std::make_unique<PilotedGame>(o);
        game->loadProject();
        start(c.isSFX, c.isMUSIC);
        EXPECT_EQ(log().playCount("Theme"), c.themePlays ? 1 : 0);
        manager().Play("Coin");
        manager().PlayPitch("Collect", 0.9f, 1.1f);
        frames(1);
        // Adding the counts covers both ways of playing: if either Play or PlayPitch skipped the
        // gate, a muted case would give 1.
        EXPECT_EQ(log().playCount("Coin") + log().playCount("Collect"), c.effectsPlay ? 2 : 0);
        manager().Stop("Theme");
        frames(1);
        EXPECT_EQ(log().stopCount("Theme"), 1) << "Stop is never gated";
    }
}

TEST_F(AudioManagerTest, NamesAreMatchedExactlyAndTheFirstEntryWins) {
    start(-1, 1);
    LogCapture lines;
    manager().Play("coin");
    manager().PlayPitch("Nope", 1, 1);
    manager().Stop("Nope");
    EXPECT_EQ(lines.count("Sound: coinNot found!"), 1);
    // One line comes from PlayPitch and one from Stop.
    EXPECT_EQ(lines.count("Sound: NopeNot found!"), 2);
    manager().Play("Coin");
    frames(1);
    EXPECT_EQ(log().playCount("Coin"), 1);
    EXPECT_EQ(log().playCount("Jump"), 0) << "the second \"Coin\" entry is never reached";
}

TEST_F(AudioManagerTest, PitchIsDrawnBetweenBoundsInEitherOrderAndKept) {
    start(-1, 1);
    for (int i = 0; i < 20; ++i) {
        manager().PlayPitch("Collect", 1.5f, 1.25f);
        frames(1);
        float p = log().lastPlay("Collect")->pitch;
        ASSERT_GE(p, 1.25f);
        ASSERT_LE(p, 1.5f);
    }
    float last = log().lastPlay("Collect")->pitch;
    manager().Play("Collect");
    frames(1);
    EXPECT_FLOAT_EQ(log().lastPlay("Collect")->pitch, last) << "a plain Play keeps the last drawn pitch";
}

TEST_F(AudioManagerTest, AReloadKeepsTheThemeAndItsManager) {
    start(-1, -1);
    // A reference can be asked whether its entity still exists; a plain pointer would dangle if
    // the reload destroyed it.
    EntityRef first = manager().entity().ref();
    ASSERT_EQ(log().playCount("Theme"), 1);
    scene().requestReload();
    frames(3);
    EXPECT_TRUE(first.get()) << "the first manager survives";
    EXPECT_EQ(scene().findAll<AudioManager>().size(), 1u) << "the scene's new manager removed itself";
    EXPECT_EQ(log().playCount("Theme"), 1) << "the theme is not started again";
    EXPECT_EQ(log().stopCount("Theme"), 0);
    EXPECT_EQ(AudioManager::instance(services()), first->get<AudioManager>());
}

}  // namespace
}  // namespace lh::test
