// The aim-assist power-up as a player meets it: the button at the top left opens the offer, the
// house advertisement watched to the end grants the aim line, the meter runs down, a death closes
// the offer, and new players get one power-up free at the start of their fourth run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameFixture.h"
#include "frog/PlayerScript.h"
#include "platform/ads/ScriptedAdService.h"
#include "platform/audio/AudioEventLog.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/render/Polyline.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiRect.h"
#include "screens/AimPopUp.h"
#include "screens/GivePlayerAimAssistTutorial.h"
#include "state/SessionData.h"

namespace lh::test {
namespace {

constexpr const char* kAssist = "Assist_Android";

// The frog at rest on a floor under its anchor, a hazard off to the right, the session, the
// sounds, and the real game flow whose screens hold the offer, the meter and the tutorial. The
// anchor sits clear of the buttons tapped here, so no tap pulls it.
const char* const kPond = R"({"entities": [
  {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}, {"type": "CameraShake"}]},
  {"name": "Floor", "position": [0, -3, 0], "components": [{"type": "BoxCollider", "size": [40, 1]}]},
  {"name": "SessionData", "components": [{"type": "SessionData"}]},
  {"name": "AudioManager", "components": [{"type": "AudioManager", "sounds": [
    {"name": "PowerUp", "clip": "sounds/PowerUp"}, {"name": "Hurt", "clip": "sounds/Hurt"}]}]},
  {"template": "templates/frog", "name": "Frog", "position": [-2.4, -2.25, 0],
   "set": {"PlayerScript": {"aimUI": "Game/AimAssist/Meter"}}},
  {"template": "templates/anchor", "name": "Anchor", "position": [-2.4, -1.5, -0.16]},
  {"template": "templates/course/hazardArea", "name": "Spikes", "position": [6, -2.25, 0]},
  {"name": "Death Triggers"},
  {"name": "Main Screen"},
  {"name": "Challenges", "active": false},
  {"template": "templates/screens/gameOver", "name": "Game",
   "set": {"ResetGameScript": {"anchor": "Anchor", "deathTriggers": "Death Triggers", "mainScreen": "Main Screen",
                               "challengeScreen": "Challenges"}}}
]})";

class AimAssistTest : public GameFixture {
protected:
    AimAssistTest() {
        services().ads = &ads;
        ads.script(kAssist, {});
    }
    ~AimAssistTest() override { game.reset(); }  // the scene goes before the service it listens to

    /// Loads the pond with `runs` counted plays; the frog settles.
    void load(int runs = 0) {
        loadScene(kPond);
        session().totalPlaytimes = runs;
        frames(30);
    }

    Entity& at(const std::string& path) { return must(scene().findPath("Game/AimAssist/" + path), path); }
    SessionData& session() { return must(scene().find<SessionData>()); }
    PlayerScript& frog() { return must(must(scene().findPath("Frog")).get<PlayerScript>()); }
    AudioEventLog& sounds() { return *services().audio->eventLog(); }
    int bursts() {
        int n = 0;
        for (Entity* r : scene().roots())
            n += r->name() == "PowerUpBurst";
        return n;
    }
    /// A tap through the pointer on a canvas element, as a finger would.
    void tap(Entity& element) {
        const ScreenRect r = uiBoxOf(element, *services().canvas).rect;
        const Vec2 c{r.x + r.w / 2, r.y + r.h / 2};
        frameWith([=](Input& in) { in.pointerDown(c); });
        frameWith([=](Input& in) { in.pointerUp(c); });
    }
    void openOffer() {
        tap(at("AimButton"));
        frames(16);  // scaled in
    }

    ScriptedAdService ads;
    LogCapture log;
};

TEST_F(AimAssistTest, TheHouseAdvertisementWatchedToTheEndBuysTheAimLineAndTheMeterRunsDown) {
    load();
    const ScreenRect button = uiBoxOf(at("AimButton"), *services().canvas).rect;
    const PixelSize screen = services().canvas->screenSize();
    EXPECT_LT(button.x + button.w, screen.width / 4.0f) << "at the top left";
    EXPECT_GT(button.y, screen.height * 0.75f);

    openOffer();
    Entity& offer = at("Offer");
    ASSERT_TRUE(offer.activeSelf());
    EXPECT_NEAR(offer.localScale().x, 1, 0.01f);
    EXPECT_EQ(must(at("Offer/Panel/Text").get<Label>()).text, AimPopUp::kOfferText);
    EXPECT_TRUE(at("Offer/Panel/Watch").activeSelf());

    tap(at("Offer/Panel/Watch"));
    EXPECT_EQ(ads.shows(), std::vector<std::string>{kAssist});
    EXPECT_TRUE(log.contains("Respawned player"));
    EXPECT_EQ(frog().assistedJumps, 0) << "the power-up itself comes with the closing";
    frames(16);  // 0.25 s out
    EXPECT_FALSE(offer.activeSelf());
    EXPECT_EQ(bursts(), 1);
    EXPECT_EQ(sounds().playCount("PowerUp"), 1);
    EXPECT_FLOAT_EQ(frog().assistedJumps, 1);
    EXPECT_FLOAT_EQ(frog().assistFactor, 0.08f);
    EXPECT_FALSE(at("AimButton/Badge").activeSelf());

    // The aim line and the meter show while it lasts; it counts from the next landing on.
    frames(2);
    EXPECT_TRUE(frog().isAimAssist);
    Entity& meter = at("Meter");
    EXPECT_TRUE(meter.activeSelf());
    EXPECT_TRUE(must(must(scene().findPath("Frog/AimLine")).get<Polyline>()).enabled);
    frames(60);
    EXPECT_FLOAT_EQ(at("Meter/Fill").localScale().x, 1) << "no landing yet: nothing counted";
    frog().aimCountDown = true;  // what the end of the next flight does
    frames(375);                 // 6.25 s: half of 12.5 s
    EXPECT_NEAR(at("Meter/Fill").localScale().x, 0.5f, 0.01f);
    EXPECT_NEAR(frog().assistedJumps, 0.5f, 0.01f);
    frames(380);
    EXPECT_FALSE(frog().isAimAssist);
    EXPECT_FALSE(meter.activeSelf());
    EXPECT_FALSE(must(must(scene().findPath("Frog/AimLine")).get<Polyline>()).enabled);
}

TEST_F(AimAssistTest, AShowingNotWatchedToTheEndGrantsNothingAndTheOfferStays) {
    struct Case {
        const char* name;
        ScriptedAdService::Placement script;
        const char* line;
    } cases[] = {
        {"not ready", {.ready = false}, "Rewarded ad is not ready!"},
        {"skipped", {.outcome = ScriptedAdService::Outcome::Skip}, "video started"},
        {"failed", {.outcome = ScriptedAdService::Outcome::Fail}, "video started"},
        {"an error", {.outcome = ScriptedAdService::Outcome::Error}, "error: scripted error"},
    };
    load();
    openOffer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        ads.script(kAssist, c.script);
        tap(at("Offer/Panel/Watch"));
        frames(30);
        EXPECT_TRUE(log.contains(c.line));
        EXPECT_FALSE(log.contains("Respawned player"));
        EXPECT_TRUE(at("Offer").activeSelf());
        EXPECT_TRUE(at("Offer/Panel/Watch").activeSelf()) << "the player may press again";
        EXPECT_NEAR(at("Offer").localScale().x, 1, 0.01f);
        EXPECT_FALSE(frog().isAimAssist);
        EXPECT_EQ(frog().assistedJumps, 0);
    }
    EXPECT_EQ(sounds().playCount("PowerUp"), 0);

    // Its close button closes it without a showing and without a reward.
    ads.script(kAssist, {});
    tap(at("Offer/Panel/Close"));
    frames(16);
    EXPECT_FALSE(at("Offer").activeSelf());
    EXPECT_EQ(ads.shows().size(), 3u) << "only the ready placements were shown";
    EXPECT_EQ(frog().assistedJumps, 0);
    EXPECT_EQ(bursts(), 0);
}

TEST_F(AimAssistTest, DyingWithTheOfferOpenClosesItAndALaterFinishGrantsNothing) {
    load();
    openOffer();
    ads.script(kAssist, {.updates = 40});  // the showing runs on behind the death
    tap(at("Offer/Panel/Watch"));
    frog().entity().setPosition({6, -2.25f, 0});  // into the hazard
    frames(2);
    ASSERT_FALSE(frog().entity().activeSelf()) << "the hazard killed the frog";
    EXPECT_FALSE(at("Offer").activeSelf()) << "closed at once";
    runUntil([&] { return log.contains("Respawned player"); }, 60);
    frames(30);
    EXPECT_EQ(frog().assistedJumps, 0);
    EXPECT_FALSE(frog().isAimAssist);
    EXPECT_EQ(bursts(), 0);
    EXPECT_EQ(sounds().playCount("PowerUp"), 0);
    EXPECT_TRUE(at("AimButton/Badge").activeSelf());
}

TEST_F(AimAssistTest, TheTutorialOpensOnlyAtTheStartOfTheFourthRun) {
    for (int runs : {2, 3, 4}) {
        SCOPED_TRACE(runs);
        for (Entity* r : std::vector<Entity*>(scene().roots()))
            scene().destroy(r);
        scene().endFrame();
        loadScene(kPond);
        session().totalPlaytimes = runs;
        Entity& tutorial = at("Tutorial");
        frames(10);  // 0.17 s: still waiting
        EXPECT_EQ(tutorial.activeSelf(), runs == 3);
        EXPECT_LT(tutorial.localScale().x, 0.01f);
        frames(30);  // 0.2 s wait and 0.25 s scale done
        EXPECT_EQ(tutorial.activeSelf(), runs == 3);
        if (runs == 3) {
            EXPECT_NEAR(tutorial.localScale().x, 1, 0.01f);
            EXPECT_EQ(must(at("Tutorial/Panel/Text").get<Label>()).text, GivePlayerAimAssistTutorial::kTutorialText);
        }
    }
}

TEST_F(AimAssistTest, TheTutorialIgnoresItsCloseButtonForItsFirst100FramesThenGrantsAFullPowerUp) {
    loadScene(kPond);
    session().totalPlaytimes = 3;
    frames(40);  // open and scaled in
    auto& tutorial = must(scene().find<GivePlayerAimAssistTutorial>());
    ASSERT_LT(tutorial.buffer, 100);
    tap(at("Tutorial/Panel/Close"));
    frames(20);
    EXPECT_TRUE(at("Tutorial").activeSelf());
    EXPECT_NEAR(at("Tutorial").localScale().x, 1, 0.01f);
    EXPECT_EQ(frog().assistedJumps, 0);

    frames(100 - tutorial.buffer);
    tap(at("Tutorial/Panel/Close"));
    ASSERT_GT(tutorial.buffer, 100);
    frames(16);
    EXPECT_FALSE(at("Tutorial").activeSelf());
    EXPECT_EQ(sounds().playCount("PowerUp"), 1);
    EXPECT_EQ(bursts(), 1);
    EXPECT_FLOAT_EQ(frog().assistedJumps, 1);
    EXPECT_FLOAT_EQ(frog().assistFactor, 0.08f);
    EXPECT_TRUE(frog().isAimAssist);
}

}  // namespace
}  // namespace lh::test
