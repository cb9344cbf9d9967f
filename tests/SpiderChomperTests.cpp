// The spider and the chomper: their cycles, their kill areas under the real frog, and the dead
// body of a frog that flew into one.
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "frog/AnchorBehavior.h"
#include "frog/PlayerScript.h"
#include "objects/ChompScript.h"
#include "objects/SpiderScript.h"
#include "platform/audio/AudioEventLog.h"
#include "platform/audio/AudioSystem.h"
#include "platform/physics/Body.h"
#include "platform/render/Animator.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Picture.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Scene.h"
#include "platform/tween/TweenManager.h"
#include "state/SessionData.h"

namespace lh::test {
namespace {

// A camera (the listener), the sounds of the creatures, a long floor whose top is at y = -2.5
// with the frog on it at x = 0, the session data; and `extra`.
std::string meadow(const std::string& extra, float cameraX = 0) {
    return R"({"entities": [
      {"name": "SessionData", "components": [{"type": "SessionData"}]},
      {"name": "Main Camera", "position": [)" +
           std::to_string(cameraX) + R"(, 0, -10], "components": [{"type": "Camera"}]},
      {"name": "AudioManager", "components": [{"type": "AudioManager", "sounds": [
        {"name": "Hurt", "clip": "sounds/Hurt"}, {"name": "Bite", "clip": "sounds/Bite"},
        {"name": "Jaw", "clip": "sounds/Jaw"}]}]},
      {"name": "Floor", "position": [0, -3, 0], "components": [{"type": "BoxCollider", "size": [60, 1]}]},
      {"template": "templates/frog", "name": "Frog", "position": [0, -2.25, 0]})" +
           extra + "]}";
}

// A spider of its own (not the template) between two points 4 apart, with the touch area only.
std::string spider(const std::string& fields) {
    return R"(, {"name": "Top", "position": [10, 2, 0]}, {"name": "Bottom", "position": [10, -2, 0]},
      {"name": "Spider", "layer": "Trigger", "position": [10, 2, 0],
       "components": [{"type": "Sprite", "picture": "art/hazards/spider_idle"},
                      {"type": "CircleCollider", "isTrigger": true, "radius": 0.4},
                      {"type": "SpiderScript", "start": "Top", "end": "Bottom", "speed": 2, "delay": 1)" +
           fields + "}]}";
}

class SpiderChomperTest : public GameFixture {
protected:
    PlayerScript& frog() { return must(must(scene().findPath("Frog")).get<PlayerScript>()); }
    SessionData& session() { return must(scene().find<SessionData>()); }
    AudioEventLog& sounds() { return *services().audio->eventLog(); }
    /// A scene of its own for each case: what an earlier case built is gone first.
    void load(const std::string& json) {
        for (Entity* r : std::vector<Entity*>(scene().roots()))
            scene().destroy(r);
        scene().endFrame();
        services().tweens->killAll();
        loadScene(json);
        frames(1);
        sounds().clearEvents();
    }
    int rootsNamed(const std::string& name) {
        int n = 0;
        for (Entity* r : scene().roots())
            n += r->name() == name && !r->isDestroyed();
        return n;
    }
    /// Puts the frog, at rest, with its feet on the floor at `x`.
    void standFrogAt(float x) {
        frog().rb->setPosition({x, -2.25f});
        frog().rb->setVelocity({0, 0});
    }
    const Picture* picture(const std::string& name) { return services().assets->get<Picture>(name); }
    const Picture* shown(const char* path) { return must(must(scene().findPath(path)).get<Sprite>()).picture; }
};

// ---- spider ---------------------------------------------------------------------------------

TEST_F(SpiderChomperTest, TheSpiderDropsRestsAndClimbsForEver) {
    // speed 2, delay 1, starting down at the top: at the bottom at 2 s, rests to 3 s, at the top
    // at 5 s, rests to 6 s, at the bottom at 8 s. Starting up, the first climb (to where it
    // already hangs) takes its 2 s too; none never moves.
    struct Case {
        const char* direction;
        float y[5];  // at 2, 2.95, 5, 5.95 and 8 s
    } cases[] = {
        {"down", {-2, -2, 2, 2, -2}},
        {"up", {2, 2, -2, -2, 2}},
        {"none", {2, 2, 2, 2, 2}},
    };
    constexpr double kTimes[] = {2.02, 2.95, 5.02, 5.95, 8.02};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        load(meadow(spider(R"(, "direction": ")" + std::string(c.direction) + "\"")));
        Entity& s = must(scene().findPath("Spider"));
        const double t0 = now();
        for (size_t i = 0; i < std::size(kTimes); ++i) {
            SCOPED_TRACE(kTimes[i]);
            runUntil([&] { return now() - t0 >= kTimes[i] - 1e-6; }, 1000);
            EXPECT_NEAR(s.position().y, c.y[i], 0.02f);
            EXPECT_FLOAT_EQ(s.position().x, 10);
        }
    }
}

TEST_F(SpiderChomperTest, TheSpiderMovesEaseOutAndTakesEachEndWhereItIsWhenTheMoveBegins) {
    load(meadow(spider(R"(, "direction": "down")")));
    Entity& s = must(scene().findPath("Spider"));
    const double t0 = now();
    runUntil([&] { return now() - t0 >= 1.0 - 1e-6; }, 100);
    // Half the time, more than half the way (ease-out sine: sin(pi/4) of it).
    EXPECT_NEAR(s.position().y, 2 - 4 * std::sin(3.14159265f / 4), 0.08f);
    // The top moves while the spider drops: only the climb back up goes to the new place.
    must(scene().findPath("Top")).setPosition({12, 3, 0});
    runUntil([&] { return now() - t0 >= 2.02; }, 100);
    EXPECT_NEAR(s.position().x, 10, 1e-3f);
    EXPECT_NEAR(s.position().y, -2, 0.02f);
    runUntil([&] { return now() - t0 >= 5.02; }, 400);
    EXPECT_NEAR(s.position().x, 12, 0.02f);
    EXPECT_NEAR(s.position().y, 3, 0.02f);
}

TEST_F(SpiderChomperTest, ATouchOfTheFrogMakesTheSpiderFlinchInAPuff) {
    struct Case {
        const char* fields;
        bool flinches;
        bool puffs;
        bool recovers;
    } cases[] = {
        {R"(, "idle": "art/hazards/spider_idle", "hitSpd": "art/hazards/spider_hit", "poff": "templates/fx/spiderPuff")",
         true, true, true},
        {R"(, "idle": "art/hazards/spider_idle", "hitSpd": "art/hazards/spider_hit")", true, false, true},
        {R"(, "hitSpd": "art/hazards/spider_hit", "poff": "templates/fx/spiderPuff")", true, true, false},
        // Without a flinch picture a touch is ignored altogether.
        {R"(, "idle": "art/hazards/spider_idle", "poff": "templates/fx/spiderPuff")", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        load(meadow(spider(std::string(R"(, "direction": "none")") + c.fields)));
        Entity& s = must(scene().findPath("Spider"));
        const Picture* before = shown("Spider");
        frog().rb->setPosition({10, 2});
        frog().rb->setVelocity({0, 0});
        frog().rb->gravityScale = 0;
        frames(2);
        const double touched = now();
        EXPECT_EQ(shown("Spider"), c.flinches ? picture("art/hazards/spider_hit") : before);
        EXPECT_EQ(rootsNamed("SpiderPuff"), c.puffs ? 1 : 0);
        if (c.puffs) {
            EXPECT_NEAR(must(scene().findPath("SpiderPuff")).position().x, 10, 1e-3f);
        }
        // A second touch while flinching: the picture still comes back 0.75 s after the first.
        frog().rb->setPosition({0, -2.25f});
        frames(3);
        frog().rb->setPosition({10, 2});
        frames(2);
        runUntil([&] { return now() - touched >= 0.75 + 1.5 / 60; }, 100);
        if (c.recovers) {
            EXPECT_EQ(shown("Spider"), picture("art/hazards/spider_idle"));
        } else if (c.flinches) {
            EXPECT_EQ(shown("Spider"), picture("art/hazards/spider_hit"));
        }
        EXPECT_EQ(rootsNamed("SpiderPuff"), c.puffs ? 2 : 0);
        // Each puff goes 3 s after it was made.
        runUntil([&] { return now() - touched >= 3 + 1.5 / 60; }, 300);
        EXPECT_EQ(rootsNamed("SpiderPuff"), c.puffs ? 1 : 0) << "the first puff has gone";
        frames(12);
        EXPECT_EQ(rootsNamed("SpiderPuff"), 0);
        EXPECT_FLOAT_EQ(s.position().y, 2) << "a still spider stays still";
        frog().rb->gravityScale = 1;
    }
}

TEST_F(SpiderChomperTest, AFlinchDoesNotStopTheClimb) {
    load(meadow(
        spider(R"(, "direction": "down", "idle": "art/hazards/spider_idle", "hitSpd": "art/hazards/spider_hit")")));
    Entity& s = must(scene().findPath("Spider"));
    const double t0 = now();
    frog().rb->gravityScale = 0;
    frog().rb->setPosition({10, 1.8f});
    frames(2);
    EXPECT_EQ(shown("Spider"), picture("art/hazards/spider_hit"));
    runUntil([&] { return now() - t0 >= 2.05; }, 200);
    EXPECT_NEAR(s.position().y, -2, 0.02f);
}

// ---- chomper --------------------------------------------------------------------------------

// A chomper far out at x = 20 (moved in by the tests), its sensing area 3 by 3 around it, the
// kill area a child; its bite clip calls resetDefault after `biteLength` seconds.
std::string chomper(bool red, float biteLength = 0.5f) {
    const std::string len = std::to_string(biteLength);
    return R"(, {"name": "Chomper", "layer": "Trigger", "position": [20, -2.3, 0],
       "components": [
         {"type": "BoxCollider", "isTrigger": true, "size": [3, 3]},
         {"type": "Animator", "states": [
           {"name": "ChompIdle", "loop": true, "length": 1}, {"name": "RedChompIdle", "loop": true, "length": 1},
           {"name": "ChompBite", "length": )" +
           len + R"(, "events": [{"time": )" + len + R"(, "operation": "resetDefault"}]},
           {"name": "RedChompBite", "length": )" +
           len + R"(, "events": [{"time": )" + len + R"(, "operation": "resetDefault"}]}]},
         {"type": "ChompScript", "animator": "Chomper", "deathTrigger": "Chomper/Jaws", "salvia": "Chomper/Drool",
          "chompParticle": "templates/fx/chomp", "sweat": "templates/fx/sweat", "isAlwaysChomping": )" +
           (red ? "true" : "false") + R"(}],
       "children": [
         {"name": "Jaws", "layer": "Trigger", "active": false, "position": [0, 3],
          "components": [{"type": "BoxCollider", "isTrigger": true, "size": [0.5, 0.5]}]},
         {"name": "Drool", "components": [{"type": "ParticleEffect", "playOnAwake": false, "burstCount": 3}]}]})";
}

class ChomperTest : public SpiderChomperTest {
protected:
    ChompScript& chomp() { return must(must(scene().findPath("Chomper")).get<ChompScript>()); }
    bool jawsOn() { return must(scene().findPath("Chomper/Jaws")).activeSelf(); }
    std::string state() { return must(must(scene().findPath("Chomper")).get<Animator>()).currentState(); }
    bool drooling() { return must(must(scene().findPath("Chomper/Drool")).get<ParticleEffect>()).isPlaying(); }
    void bringChomperToFrog() { must(scene().findPath("Chomper")).setPosition({0, -2.3f, 0}); }
    void sendChomperAway() { must(scene().findPath("Chomper")).setPosition({20, -2.3f, 0}); }
    /// Seconds from now until the kill area goes on; -1 if not within `limit` frames.
    double untilBite(int limit = 400) {
        const double t0 = now();
        return runUntil([&] { return jawsOn(); }, limit) ? now() - t0 : -1;
    }
};

TEST_F(ChomperTest, TheFrogsApproachStartsABiteOfAnOrdinaryChomperOnly) {
    struct Case {
        bool red;
        float cameraX;
        bool heard;
    } cases[] = {{false, 0, true}, {false, 8.5f, false}, {true, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.red ? "red" : "ordinary") << ", listener at " << c.cameraX);
        load(meadow(chomper(c.red), c.cameraX));
        frames(30);
        EXPECT_EQ(state(), c.red ? "RedChompIdle" : "ChompIdle");
        // The red chomper's first bite is 2.5 s after it became active, frog or no frog.
        const double t0 = now();
        bringChomperToFrog();
        frames(2);
        EXPECT_EQ(drooling(), !c.red) << "drool as the frog comes near";
        const double bite = untilBite();
        ASSERT_GT(bite, 0);
        EXPECT_NEAR(now() - t0, c.red ? 2.5 - 31.0 / 60 : 2.5, 2.0 / 60);
        EXPECT_EQ(state(), c.red ? "RedChompBite" : "ChompBite");
        EXPECT_EQ(sounds().playCount("Bite"), c.heard ? 1 : 0);
        EXPECT_EQ(rootsNamed("ChompSnap"), 1);
        // The kill area is on until the bite clip ends.
        const double bitAt = now();
        ASSERT_TRUE(runUntil([&] { return !jawsOn(); }, 60));
        EXPECT_NEAR(now() - bitAt, 0.5, 1.5 / 60);
        EXPECT_EQ(state(), c.red ? "RedChompIdle" : "ChompIdle");
        // The red one goes on biting every 2.5 s after each end of a bite; the ordinary one waits
        // for the frog to come again.
        const double next = untilBite(240);
        if (c.red)
            EXPECT_NEAR(next, 2.5, 1.5 / 60);
        else
            EXPECT_LT(next, 0);
    }
}

TEST_F(ChomperTest, EachEntryOfTheFrogStartsOneMoreBite) {
    load(meadow(chomper(false, 0.2f)));
    bringChomperToFrog();
    frames(15);
    sendChomperAway();
    frames(3);
    bringChomperToFrog();
    const double second = now();
    EXPECT_GT(untilBite(), 0);
    EXPECT_NEAR(now() - second, 2.5 - 18.0 / 60, 2.0 / 60) << "the first entry's bite";
    ASSERT_TRUE(runUntil([&] { return !jawsOn(); }, 30));
    EXPECT_NEAR(untilBite(60), 18.0 / 60 - 0.2, 2.0 / 60) << "the second entry's bite";
    EXPECT_EQ(sounds().playCount("Bite"), 2);
}

TEST_F(ChomperTest, ALingeringFrogSweatsEveryThirtySteps) {
    for (bool red : {false, true}) {
        SCOPED_TRACE(red ? "red" : "ordinary");
        load(meadow(chomper(red)));
        bringChomperToFrog();
        int steps = 0;
        // Fixed steps of 0.02 s, frames of 1/60 s: count the steps the frog has stayed.
        const double t0 = now();
        runUntil([&] { return rootsNamed("Sweat") == 1; }, 120);
        steps = static_cast<int>(std::lround((now() - t0) / 0.02));
        EXPECT_NEAR(steps, 30, 2);
        Entity* drop = scene().findPath("Sweat");
        ASSERT_NE(drop, nullptr);
        EXPECT_NEAR(drop->position().y, frog().entity().position().y + 1.25f, 0.02f);
        EXPECT_NEAR(drop->position().x, frog().entity().position().x, 1e-3f);
        // The count carries over a stay outside: 10 steps in, away, 20 more steps make a drop.
        runUntil([&] { return now() - t0 >= 0.8 - 1e-6; }, 120);
        sendChomperAway();
        frames(60);
        const int dropsBefore = rootsNamed("Sweat");
        bringChomperToFrog();
        const double back = now();
        runUntil([&] { return rootsNamed("Sweat") > dropsBefore || now() - back > 1; }, 120);
        EXPECT_NEAR((now() - back) / 0.02, 20, 3);
    }
}

TEST_F(ChomperTest, AChomperBackInTheCourseHasNoKillAreaLeftOn) {
    // Taken out mid-bite, the kill area would otherwise stay on while the chomper rests.
    load(meadow(chomper(false)));
    bringChomperToFrog();
    ASSERT_GT(untilBite(), 0);
    Entity& c = must(scene().findPath("Chomper"));
    c.setActive(false);
    frames(60);
    c.setActive(true);
    EXPECT_FALSE(jawsOn());
    EXPECT_EQ(state(), "ChompIdle");
}

// What a chomper tells of its bite (the autoplayer waits by it) is how long its kill area is on:
// the clip of its own kind. The other kind's clip is made far longer, so reading it shows.
TEST_F(ChomperTest, ABiteLastsAsLongAsTheChomperTells) {
    for (bool red : {false, true}) {
        SCOPED_TRACE(red ? "red" : "ordinary");
        load(meadow(chomper(red, 0.3f)));
        Animator* animator = scene().findPath("Chomper")->get<Animator>();
        ASSERT_NE(animator, nullptr);
        for (AnimatorState& s : animator->states)
            if (s.name == (red ? "ChompBite" : "RedChompBite")) s.length = 3;
        bringChomperToFrog();
        ASSERT_GT(untilBite(), 0);
        const double bitAt = now();
        ASSERT_TRUE(runUntil([&] { return !jawsOn(); }, 120));
        EXPECT_NEAR(now() - bitAt, chomp().biteSeconds(), 1.5 / 60);
    }
}

// ---- the kill areas of the real creatures -----------------------------------------------------

TEST_F(SpiderChomperTest, EachCreaturesKillAreaCountsItsCauseAndSparesAnInvulnerableFrog) {
    struct Case {
        const char* tmpl;
        int SessionData::*counter;
        int iframes;
        bool dies;
    } cases[] = {
        {"templates/hazards/spider", &SessionData::deathBySpider, 0, true},
        {"templates/hazards/spider", &SessionData::deathBySpider, 80, false},
        {"templates/hazards/chomper", &SessionData::deathByChomp, 0, true},
        {"templates/hazards/chomper", &SessionData::deathByChomp, 80, false},
        {"templates/hazards/redChomper", &SessionData::deathByChomp, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tmpl << ", iframes " << c.iframes);
        const bool spiderKind = std::string(c.tmpl).find("spider") != std::string::npos;
        // A spider with no points to climb to, hung still over the frog once the counts are
        // taken; a chomper standing just right of it.
        const std::string at = spiderKind ? "[6, 0, 0]" : "[0.45, -2.95, 0]";
        load(meadow(R"(, {"template": ")" + std::string(c.tmpl) + R"(", "name": "Creature", "position": )" + at + "}"));
        frog().iframes = c.iframes;
        const int causeBefore = session().*c.counter;
        const int totalBefore = session().totalDeaths;
        if (spiderKind) {
            must(scene().findPath("Creature")).setPosition({0, -2.2f, 0});
        } else {
            // Resting jaws are harmless: nothing is counted until the bite.
            frames(100);
            EXPECT_EQ(session().totalDeaths, totalBefore);
            EXPECT_TRUE(frog().entity().activeSelf());
            frog().iframes = c.iframes;
        }
        ASSERT_TRUE(runUntil([&] { return session().totalDeaths != totalBefore; }, 240));
        EXPECT_EQ(session().totalDeaths, totalBefore + 1);
        EXPECT_EQ(session().*c.counter, causeBefore + 1);
        EXPECT_EQ(frog().entity().activeSelf(), !c.dies);
        EXPECT_EQ(rootsNamed("DeadFrog"), c.dies ? 1 : 0);
        if (spiderKind) {
            EXPECT_EQ(shown("Creature/Body"), picture("art/hazards/spider_hit")) << "and it flinches";
            continue;
        }
        // The bite clip snaps the jaw shut and ends the bite: the kill area goes off with it.
        Entity& jaws = must(scene().findPath("Creature/Jaws"));
        EXPECT_TRUE(jaws.activeSelf());
        const double bitAt = now();
        ASSERT_TRUE(runUntil([&] { return !jaws.activeSelf(); }, 60));
        EXPECT_NEAR(now() - bitAt, 0.55, 2.0 / 60);
        EXPECT_EQ(sounds().playCount("Bite"), 1);
        EXPECT_EQ(sounds().playCount("Jaw"), 1);
    }
}

// ---- the body of a frog that dies in flight ---------------------------------------------------

TEST_F(SpiderChomperTest, AFrogKilledInFlightLeavesABodyMovingWithTheBall) {
    // The frog on its slingshot, a tall kill area 1.5 to its right: a real pull up and to the
    // right flies it in.
    load(meadow(R"(,
      {"template": "templates/anchor", "name": "Anchor", "position": [0, -1.5, -0.16]},
      {"name": "Kill", "layer": "Trigger", "position": [1.5, 0, 0],
       "components": [{"type": "BoxCollider", "isTrigger": true, "size": [0.3, 8]},
                      {"type": "DeathCheck", "deathType": "spider"}]})"));
    frames(30);
    auto* anchor = scene().find<AnchorBehavior>();
    ASSERT_NE(anchor, nullptr);
    const Vec2 hook = anchor->hookRb->position();
    Camera& cam = must(scene().find<Camera>());
    const Vec2 grip = cam.worldToScreen(Vec3(anchor->rb->position())).xy();
    const Vec2 pull = cam.worldToScreen(Vec3(hook + Vec2{-1, -1})).xy();
    frameWith([&](Input& in) { in.pointerDown(grip); });
    frameWith([&](Input& in) { in.pointerMove(pull); });
    frames(1);
    frameWith([&](Input& in) { in.pointerUp(pull); });

    Body* ball = nullptr;
    Vec2 ballVelocity, frogVelocity;
    Entity* dead = nullptr;
    for (int f = 0; f < 120 && !dead; ++f) {
        if (Entity* t = frog().target.get()) {
            ball = t->get<Body>();
            ballVelocity = ball->velocity();
            frogVelocity = frog().rb->velocity();
        }
        frames(1);
        dead = scene().findPath("DeadFrog");
    }
    ASSERT_NE(dead, nullptr) << "the frog flew into the kill area";
    ASSERT_NE(ball, nullptr) << "it was riding the ball";
    EXPECT_GT(ballVelocity.x, 2) << "flying to the right";
    EXPECT_LT(std::fabs(frogVelocity.x), 0.1f) << "the frog's own body does not move sideways";
    // The step of the death changed the ball's speed by gravity alone.
    const Vec2 v = must(dead->get<Body>()).velocity();
    EXPECT_NEAR(v.x, ballVelocity.x, 1e-3f);
    EXPECT_NEAR(v.y, ballVelocity.y - 9.81f * 0.02f, 0.05f);
}

}  // namespace
}  // namespace lh::test
