// The bee, the fish and the snail: the swoop they share, the bee's fright, dive and flight, the
// fish's leap and drop, the snail's crawl and its turns at the markers, and each kill area
// counting its cause, sparing an invulnerable frog and naming the nemesis.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "frog/PlayerScript.h"
#include "objects/BeeLogic.h"
#include "objects/FishLogic.h"
#include "objects/FlyLogic.h"
#include "objects/SnailTrigger.h"
#include "objects/SnailoLogic.h"
#include "objects/Swoop.h"
#include "platform/audio/AudioEventLog.h"
#include "platform/audio/AudioSystem.h"
#include "platform/physics/Body.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Animator.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Sprite.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Label.h"
#include "state/SessionData.h"

namespace lh::test {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// A floor whose top is at y = -2.5 with the frog resting on it at x = 0, the sounds the
// creatures make, the session, and the real game-over flow with its screens; `extra` adds
// entities.
std::string pond(const std::string& extra) {
    return R"({"entities": [
      {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}, {"type": "CameraShake"}]},
      {"name": "Floor", "position": [0, -3, 0], "components": [{"type": "BoxCollider", "size": [40, 1]}]},
      {"name": "SessionData", "components": [{"type": "SessionData"}]},
      {"name": "AudioManager", "components": [{"type": "AudioManager", "sounds": [
        {"name": "Bee_Alarm", "clip": "sounds/Bee_Alarm"}, {"name": "Bee_Swoop", "clip": "sounds/Bee_Swoop"},
        {"name": "Bee_Flap", "clip": "sounds/Bee_Flap"}, {"name": "Bee_Flap_B", "clip": "sounds/Bee_Flap_B"},
        {"name": "WaterSplash", "clip": "sounds/WaterSplash"}, {"name": "Hurt", "clip": "sounds/Hurt"}]}]},
      {"template": "templates/frog", "name": "Frog", "position": [0, -2.25, 0]},
      {"template": "templates/anchor", "name": "Anchor", "position": [0, -1.5, -0.16]},
      {"name": "Death Triggers"},
      {"name": "Main Screen"},
      {"name": "Challenges", "active": false},
      {"name": "AimButton", "components": [{"type": "Button", "interactable": false}]},
      {"template": "templates/screens/gameOver", "name": "Game",
       "set": {"ResetGameScript": {"anchor": "Anchor", "deathTriggers": "Death Triggers", "mainScreen": "Main Screen",
                                   "challengeScreen": "Challenges"},
               "AdsManager": {"aimButton": "AimButton"}}})" +
           extra + "]}";
}

class CreatureTest : public GameFixture {
protected:
    CreatureTest() { services().assets->addTemplateText("templates/test/splash", R"({"name": "TestSplash"})"); }

    void load(const std::string& extra) {
        for (Entity* r : std::vector<Entity*>(scene().roots()))
            scene().destroy(r);
        scene().endFrame();
        loadScene(pond(extra));
        sounds().clearEvents();
    }

    Entity& at(const std::string& path) { return must(scene().findPath(path), path); }
    PlayerScript& frog() { return must(at("Frog").get<PlayerScript>()); }
    Collider& frogCollider() { return must(frog().entity().get<Collider>()); }
    SessionData& session() { return must(scene().find<SessionData>()); }
    AudioEventLog& sounds() { return *services().audio->eventLog(); }
    std::vector<Entity*> rootsNamed(const std::string& name) {
        std::vector<Entity*> out;
        for (Entity* r : scene().roots())
            if (r->name() == name && !r->isDestroyed()) out.push_back(r);
        return out;
    }
    /// Runs whole frames until `seconds` have passed since `from`.
    void runTo(double from, double seconds) {
        while (now() - from < seconds - 1e-6)
            frames(1);
    }
};

// ---- the swoop ------------------------------------------------------------------------------

// A bare entity with a swoop, placed at `from` and running from the next frame.
class SwoopTest : public CreatureTest {
protected:
    Swoop& swoopAt(Vec3 from, float velocity, float distance, float multiplier, bool continuous) {
        load("");
        Entity& e = scene().createEntity("Swooper");
        e.setPosition(from);
        Swoop& s = e.add<Swoop>();
        s.velocity = velocity;
        s.distance = distance;
        s.verticalMultiplier = multiplier;
        s.isContinuosSwoop = continuous;
        return s;
    }
};

TEST_F(SwoopTest, ASingleSwoopDipsHalfwayAndRestsWhereItCameBackUp) {
    struct Case {
        Vec3 from;
        float velocity, distance, multiplier;
        Vec3 lowest;  // at θ = π/2
        Vec3 end;     // at θ = π
    } cases[] = {
        {{0, 0, 0}, 1, 2, 1, {-2, -2, 0}, {-4, 0, 0}},
        {{3, 1, 0.5f}, 2.6f, 1.4f, 1.3f, {1.6f, -0.82f, 0.5f}, {0.2f, 1, 0.5f}},
        // A negative multiplier leaps instead of dipping (the fish).
        {{2, -5, 0}, 1.75f, 1.05f, -3.9f, {0.95f, -0.905f, 0}, {-0.1f, -5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "velocity " << c.velocity << ", multiplier " << c.multiplier);
        Swoop& s = swoopAt(c.from, c.velocity, c.distance, c.multiplier, false);
        const double t0 = now();
        // The frame nearest the low point: θ is off by at most half a frame's sweep.
        runTo(t0, kPi / 2 / c.velocity);
        const float slack = 1.5f * c.velocity / 60 * c.distance * std::max(1.0f, std::fabs(c.multiplier));
        Vec3 p = s.entity().position();
        EXPECT_NEAR(p.x, c.lowest.x, slack);
        EXPECT_NEAR(p.y, c.lowest.y, slack);
        EXPECT_EQ(p.z, c.lowest.z);
        EXPECT_FALSE(s.swoopDone);

        runUntil([&] { return s.swoopDone; }, 600);
        ASSERT_TRUE(s.swoopDone);
        EXPECT_GE((now() - t0) * c.velocity, kPi - 1e-4) << "done only once θ has reached π";
        EXPECT_LT((now() - t0) * c.velocity, kPi + c.velocity / 60 + 1e-4);
        const Vec3 end = s.entity().position();
        EXPECT_NEAR(end.x, c.end.x, slack);
        EXPECT_NEAR(end.y, c.end.y, slack);
        // Done is done: the entity rests where the last sweep left it.
        frames(30);
        EXPECT_EQ(s.entity().position(), end);
        EXPECT_TRUE(s.swoopDone);
    }
}

// What a watcher relies on: the whole path, worked out when the swoop begins, is where the
// entity then goes, frame by frame, and a single sweep ends after its sweep time.
TEST_F(SwoopTest, ThePathWorkedOutAtTheStartIsThePathItFlies) {
    struct Case {
        Vec3 from;
        float velocity, distance, multiplier;
        bool continuous;
    } cases[] = {
        {{0, 0, 0}, 1, 2, 1, false},
        {{3, 1, 0.5f}, 2.6f, 1.4f, 1.3f, false},
        {{6.35f, -5.1f, 0}, 1.75f, 0.8f, -5.1f, false},
        {{-2, 4, 0}, 1.5f, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "velocity " << c.velocity << (c.continuous ? ", continuous" : ""));
        Swoop& s = swoopAt(c.from, c.velocity, c.distance, c.multiplier, c.continuous);
        frames(1);
        ASSERT_GT(s.elapsed(), 0);
        EXPECT_EQ(s.origin(), c.from);
        // Seconds into the swoop at each later frame, and where the path says it will be then.
        const float sweep = s.sweepSeconds();
        EXPECT_NEAR(sweep, kPi / c.velocity, 1e-5f);
        bool doneSeen = false;
        for (int f = 0; f < static_cast<int>(2 * sweep * 60) + 30; ++f) {
            frames(1);
            const Vec3 expected = s.positionAt(c.from, s.elapsed());
            const Vec3 p = s.entity().position();
            // A finished sweep keeps the place of the frame that ran past its end.
            const float slack =
                s.swoopDone ? 1.5f * c.velocity / 60 * c.distance * std::max(1.0f, std::fabs(c.multiplier)) : 1e-4f;
            ASSERT_NEAR(p.x, expected.x, slack) << "at " << s.elapsed() << " s";
            ASSERT_NEAR(p.y, expected.y, slack) << "at " << s.elapsed() << " s";
            if (s.swoopDone && !doneSeen) {
                doneSeen = true;
                EXPECT_NEAR(s.elapsed(), sweep, 1e-4f);
            }
        }
        EXPECT_EQ(doneSeen, !c.continuous);
        if (!c.continuous) {
            // Long after the end the path rests where the sweep came back up, 2 × distance along.
            const Vec3 rest = s.positionAt(c.from, 100 * sweep);
            EXPECT_NEAR(rest.x, c.from.x - 2 * c.distance, 1e-4f);
            EXPECT_NEAR(rest.y, c.from.y, 1e-4f);
        }
    }
}

TEST_F(SwoopTest, AContinuousSwoopSweepsBackAndForthDippingEveryPass) {
    Swoop& s = swoopAt({1, 2, 0}, 1, 1, 1, true);
    float minX = 1, maxX = 1;
    // The lowest point of each pass (pass k runs from θ = kπ to (k + 1)π).
    std::vector<float> lowest;
    const double t0 = now();
    while (now() - t0 < 4 * kPi) {
        frames(1);
        const Vec3 p = s.entity().position();
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        const auto pass = static_cast<size_t>((now() - t0) / kPi);
        if (pass >= lowest.size()) lowest.resize(pass + 1, 2);
        lowest[pass] = std::min(lowest[pass], p.y);
    }
    EXPECT_FALSE(s.swoopDone);
    EXPECT_NEAR(minX, -1, 1e-3f);
    EXPECT_NEAR(maxX, 1, 1e-3f);
    ASSERT_GE(lowest.size(), 4u);
    for (size_t k = 0; k < 4; ++k)
        EXPECT_NEAR(lowest[k], 1, 1e-3f) << "pass " << k;
}

// ---- the bee --------------------------------------------------------------------------------

class BeeTest : public CreatureTest {
protected:
    /// The real bee with its root at `where`, hovering still so that its dive starts from a known
    /// place: at the root while `hovers` is false.
    void loadBee(Vec2 where, bool hovers = false) {
        load(R"(, {"template": "templates/hazards/bee", "name": "Bee", "position": [)" + std::to_string(where.x) +
             ", " + std::to_string(where.y) + "]}");
        if (!hovers) must(at("Bee/Insect").get<FlyLogic>()).moveType = FlyLogic::movementType::none;
    }
    BeeLogic& bee() { return must(at("Bee").get<BeeLogic>()); }
    Entity& insect() { return *bee().bee; }
    Swoop& swoop() { return must(insect().get<Swoop>()); }
    BoxCollider& sting() { return *bee().box; }
    std::string state() { return bee().beeAnim->currentState(); }
};

TEST_F(BeeTest, StartledOnceItDivesASecondLaterThenFliesUpAndIsGone) {
    // Far above the frog: the bee is startled by hand, not by the frog's arrival.
    loadBee({6, 4}, true);
    frames(5);
    ASSERT_TRUE(must(insect().get<FlyLogic>()).enabled());
    EXPECT_FALSE(sting().enabled()) << "a hovering bee does not sting";
    EXPECT_FALSE(swoop().enabled());
    EXPECT_EQ(state(), "Bee");

    const double t0 = now();
    bee().onTriggerEnter(frogCollider());
    EXPECT_TRUE(bee().isTriggered);
    EXPECT_EQ(state(), "Bee_Surprise");
    EXPECT_EQ(sounds().playCount("Bee_Alarm"), 1);
    EXPECT_TRUE(bee().parts->isPlaying());
    EXPECT_TRUE(bee().pollen->isPlaying());

    // Another visit in the second of fright: pollen again, and nothing else.
    frames(10);
    bee().pollen->stop();
    bee().onTriggerEnter(frogCollider());
    EXPECT_TRUE(bee().pollen->isPlaying());
    EXPECT_EQ(sounds().playCount("Bee_Alarm"), 1);

    runTo(t0, 1 - 1.0 / 60);
    EXPECT_FALSE(swoop().enabled());
    EXPECT_FALSE(sting().enabled());
    const Vec3 hoveredTo = insect().position();
    runTo(t0, 1);
    EXPECT_TRUE(swoop().enabled());
    EXPECT_TRUE(sting().enabled());
    EXPECT_FALSE(must(insect().get<FlyLogic>()).enabled()) << "the hovering stops where the bee is";
    EXPECT_EQ(state(), "Bee_Alert");
    ASSERT_EQ(sounds().playCount("Bee_Swoop"), 1);
    const float pitch = sounds().lastPlay("Bee_Swoop")->pitch;
    EXPECT_TRUE(pitch >= 0.9f && pitch <= 1.1f) << pitch;

    // The dive starts where the hovering left off: a frame in, θ is still small.
    frames(1);
    EXPECT_NEAR(insect().position().x, hoveredTo.x, 0.1f);
    EXPECT_NEAR(insect().position().y, hoveredTo.y, 0.1f);
    EXPECT_LT(insect().position().y, hoveredTo.y) << "diving";

    // The fly-away starts as the dive ends, with the first frame of its tween already run.
    auto& tweens = *services().tweens;
    ASSERT_TRUE(runUntil([&] { return tweens.countFor(insect()) > 0; }, 300));
    EXPECT_TRUE(swoop().swoopDone);
    const double rise = now() - 1.0 / 60;
    const float x = insect().position().x;
    EXPECT_NEAR(x, hoveredTo.x - 2 * swoop().distance, 0.05f);
    // The dive ends at the height it started from, within a frame's sweep.
    const float y0 = hoveredTo.y;
    runTo(rise, 1);
    // Ease-out cubic: at half time, 1 − 0.5³ of the way.
    EXPECT_NEAR(insect().position().y, y0 + 10 * 0.875f, 0.15f);
    EXPECT_FLOAT_EQ(insect().position().x, x) << "straight up";
    runTo(rise, 2 - 1.0 / 60);
    EXPECT_TRUE(insect().activeSelf());
    runTo(rise, 2 + 1.0 / 60);
    EXPECT_FALSE(insect().activeSelf());
    EXPECT_NEAR(insect().position().y, y0 + 10, 0.1f);

    // Gone for good: later visits shake pollen only.
    bee().onTriggerEnter(frogCollider());
    frames(120);
    EXPECT_EQ(sounds().playCount("Bee_Alarm"), 1);
    EXPECT_EQ(sounds().playCount("Bee_Swoop"), 1);
    EXPECT_FALSE(insect().activeSelf());
}

TEST_F(BeeTest, ABeeSwitchedOffDuringItsFrightNeverDives) {
    loadBee({6, 4});
    frames(2);
    bee().onTriggerEnter(frogCollider());
    frames(30);
    at("Bee").setActive(false);
    frames(60);
    at("Bee").setActive(true);
    frames(120);
    EXPECT_TRUE(bee().isTriggered);
    EXPECT_FALSE(swoop().enabled());
    EXPECT_FALSE(sting().enabled());
    EXPECT_EQ(sounds().playCount("Bee_Swoop"), 0);
    bee().onTriggerEnter(frogCollider());
    frames(90);
    EXPECT_EQ(sounds().playCount("Bee_Alarm"), 1) << "still startled: no second fright";
    EXPECT_FALSE(swoop().enabled());
}

TEST_F(BeeTest, TheFrogComingNearStartlesItAndTheStingIsHarmlessUntilTheDive) {
    // Hovering right on the frog, inside its own alarm area.
    loadBee({0, -2.25f});
    const int deaths = session().totalDeaths;
    ASSERT_TRUE(runUntil([&] { return bee().isTriggered; }, 10)) << "the frog's arrival startles the bee";
    const double t0 = now();
    runTo(t0, 1 - 1.0 / 60);
    EXPECT_EQ(session().totalDeaths, deaths) << "a hovering bee is harmless";
    EXPECT_TRUE(frog().entity().activeSelf());
    ASSERT_TRUE(runUntil([&] { return session().totalDeaths != deaths; }, 10));
    EXPECT_EQ(session().deathByBee, 1);
}

// ---- the fish -------------------------------------------------------------------------------

class FishTest : public CreatureTest {
protected:
    void loadFish(Vec2 at) {
        load(R"(, {"template": "templates/hazards/fish", "name": "Pike", "position": [)" + std::to_string(at.x) + ", " +
             std::to_string(at.y) + R"(], "set": {"FishLogic": {"splash": "templates/test/splash"}}})");
        frames(2);
    }
    FishLogic& logic() { return must(at("Pike").get<FishLogic>()); }
    Entity& fish() { return *logic().fish; }
    Swoop& swoop() { return *logic().code; }
    std::vector<Entity*> splashes() { return rootsNamed("TestSplash"); }
};

TEST_F(FishTest, ItLeapsASecondAfterTheFrogComesAndDropsBackWithASecondSplash) {
    loadFish({8, -5.1f});
    ASSERT_FALSE(fish().activeSelf());
    const Vec3 home = fish().position();
    const double t0 = now();
    logic().onTriggerEnter(frogCollider());
    runTo(t0, 1 - 1.0 / 60);
    EXPECT_FALSE(fish().activeSelf());
    EXPECT_TRUE(splashes().empty());
    EXPECT_EQ(sounds().playCount("WaterSplash"), 0);

    runTo(t0, 1);
    ASSERT_TRUE(fish().activeSelf());
    ASSERT_EQ(splashes().size(), 1u);
    EXPECT_EQ(splashes()[0]->position(), home);
    ASSERT_EQ(sounds().playCount("WaterSplash"), 1);
    float pitch = sounds().lastPlay("WaterSplash")->pitch;
    EXPECT_TRUE(pitch >= 0.9f && pitch <= 1.25f) << pitch;

    // The turn: ease-in-out sine to 90° in 1.25 s, started in the leap's frame and run with it.
    const double turnFrom = now() - 1.0 / 60;
    runTo(turnFrom, 0.625);
    const double u = (now() - turnFrom) / 1.25;
    EXPECT_NEAR(fish().rotation(), 90 * (1 - std::cos(kPi * u)) / 2, 0.1);
    EXPECT_GT(fish().position().y, home.y + 3) << "up out of the water";
    runTo(t0, 1 + 1.25 + 1.0 / 60);
    EXPECT_NEAR(fish().rotation(), 90, 1e-3f);

    ASSERT_TRUE(runUntil([&] { return swoop().swoopDone; }, 120));
    const Vec3 last = fish().position();
    frames(1);
    EXPECT_FALSE(fish().activeSelf()) << "hidden again";
    ASSERT_EQ(splashes().size(), 2u);
    const Vec3 drop = splashes()[1]->position();
    EXPECT_NEAR(drop.x, last.x, 1e-4f);
    EXPECT_NEAR(drop.y, last.y - 0.3f, 1e-4f);
    EXPECT_NEAR(drop.x, home.x - 2 * swoop().distance, 0.05f);
    EXPECT_EQ(sounds().playCount("WaterSplash"), 2);

    // Once in its life.
    logic().onTriggerEnter(frogCollider());
    frames(120);
    EXPECT_FALSE(fish().activeSelf());
    EXPECT_EQ(sounds().playCount("WaterSplash"), 2);
    EXPECT_EQ(splashes().size(), 2u);
}

TEST_F(FishTest, VisitsDuringTheWaitMakeOneLeapAndSwitchingOffCancelsIt) {
    loadFish({8, -5.1f});
    const double t0 = now();
    logic().onTriggerEnter(frogCollider());
    frames(20);
    logic().onTriggerEnter(frogCollider());
    runTo(t0, 1.5);
    EXPECT_TRUE(fish().activeSelf());
    EXPECT_EQ(sounds().playCount("WaterSplash"), 1) << "one leap, one splash";
    EXPECT_EQ(splashes().size(), 1u);
    ASSERT_TRUE(runUntil([&] { return !fish().activeSelf(); }, 180));
    EXPECT_EQ(sounds().playCount("WaterSplash"), 2);

    // Switched off during the wait: no leap; the next visit starts the wait again.
    loadFish({8, -5.1f});
    logic().onTriggerEnter(frogCollider());
    frames(30);
    at("Pike").setActive(false);
    frames(60);
    at("Pike").setActive(true);
    frames(60);
    EXPECT_FALSE(fish().activeSelf());
    EXPECT_EQ(sounds().playCount("WaterSplash"), 0);
    const double t1 = now();
    logic().onTriggerEnter(frogCollider());
    runTo(t1, 1);
    EXPECT_TRUE(fish().activeSelf());
    EXPECT_EQ(sounds().playCount("WaterSplash"), 1);
}

// ---- the snail ------------------------------------------------------------------------------

class SnailTest : public CreatureTest {
protected:
    /// The real snail at `at` crawling `dir`, and markers given as (x, y, direction).
    struct Marker {
        float x, y;
        const char* dir;
    };
    void loadSnail(Vec2 at, const char* dir, const std::vector<Marker>& markers = {}) {
        // The picture faces the way it crawls, as a chunk would place it.
        const std::string angle = std::string(dir) == "down"    ? "90"
                                  : std::string(dir) == "right" ? "180"
                                  : std::string(dir) == "up"    ? "270"
                                                                : "0";
        std::string extra = R"(, {"template": "templates/hazards/snail", "name": "Snail", "position": [)" +
                            std::to_string(at.x) + ", " + std::to_string(at.y) + R"(], "rotation": )" + angle +
                            R"(, "set": {"SnailoLogic": {"dir": ")" + dir + R"("}}})";
        int n = 0;
        for (const Marker& m : markers)
            extra += R"(, {"template": "templates/hazards/snailMarker", "name": "Marker )" + std::to_string(++n) +
                     R"(", "position": [)" + std::to_string(m.x) + ", " + std::to_string(m.y) +
                     R"(], "set": {"SnailTrigger": {"snail": "Snail", "snailCode": "Snail", "setDir": ")" + m.dir +
                     R"("}}})";
        load(extra);
    }
    SnailoLogic& snail() { return must(at("Snail").get<SnailoLogic>()); }
    Entity& shell() { return at("Snail"); }
};

TEST_F(SnailTest, ItCrawlsAtItsSpeedWhateverTheFrameRate) {
    struct Case {
        const char* dir;
        Vec2 perSecond;
    } cases[] = {{"left", {-2.5f, 0}}, {"down", {0, -2.5f}}, {"right", {2.5f, 0}}, {"up", {0, 2.5f}}};
    for (const Case& c : cases)
        for (int fps : {30, 60, 144}) {
            SCOPED_TRACE(testing::Message() << c.dir << " at " << fps << " frames a second");
            loadSnail({3, 4}, c.dir);
            frames(1);
            const Vec3 from = shell().position();
            auto& clock = *services().time;
            const float kept = clock.deltaTime;
            clock.deltaTime = 1.0f / static_cast<float>(fps);
            for (int i = 0; i < fps; ++i)
                snail().update();
            clock.deltaTime = kept;
            const Vec3 to = shell().position();
            EXPECT_NEAR(to.x - from.x, c.perSecond.x, 1e-4f);
            EXPECT_NEAR(to.y - from.y, c.perSecond.y, 1e-4f);
            EXPECT_EQ(to.z, from.z);
        }
}

TEST_F(SnailTest, AMarkerTurnsItsSnailAtOnceAndThePictureOverAQuarterSecond) {
    loadSnail({3, 4}, "right", {{4, 4, "down"}});
    ASSERT_TRUE(runUntil([&] { return snail().dir == SnailoLogic::snailDirection::down; }, 60));
    // The turn came in a physics step of the frame just run, whose tweens have moved once since.
    const double turned = now() - 1.0 / 60;
    const float x = shell().position().x;
    // Its sensor touches the marker's edge a marker's reach (0.2) short of its centre, and a
    // snail crawls up to two frames between physics steps.
    EXPECT_NEAR(x, 4 - 0.2f, 2 * 2.5f / 60) << "turned as it reached the marker";
    EXPECT_GT(shell().rotation(), 170) << "the picture has only begun to turn";
    EXPECT_LT(shell().rotation(), 180);
    frames(1);
    const Vec3 p = shell().position();
    EXPECT_FLOAT_EQ(p.x, x) << "down from that frame on";
    EXPECT_LT(p.y, 4);
    runTo(turned, 0.125);
    EXPECT_NEAR(shell().rotation(), 180 - 90 * (now() - turned) / 0.25, 0.5) << "linear";
    runTo(turned, 0.25);
    EXPECT_FLOAT_EQ(shell().rotation(), 90);
}

TEST_F(SnailTest, OnlyItsOwnSnailTurnsAtAMarker) {
    loadSnail({3, 4}, "left", {{0, 4, "up"}});
    // The frog and another snail pass through the marker; only the marker's own snail counts.
    auto& marker = must(at("Marker 1").get<SnailTrigger>());
    marker.onTriggerEnter(frogCollider());
    Entity& other = scene().createEntity("Other Snail");
    auto& box = other.add<BoxCollider>();
    marker.onTriggerEnter(box);
    EXPECT_EQ(snail().dir, SnailoLogic::snailDirection::left);
    EXPECT_FALSE(must(at("Marker 1").get<Sprite>()).visible) << "markers are invisible in play";
    ASSERT_TRUE(runUntil([&] { return snail().dir == SnailoLogic::snailDirection::up; }, 120));
}

TEST_F(SnailTest, FourMarkersAtTheCornersOfASquareKeepItGoingRoundForEver) {
    // Counter-clockwise round the square from (0, 0) to (2, 2), as a snail goes round a block
    // with its foot on it; each marker sits a marker's reach past its corner.
    const float r = 0.2f;
    loadSnail({1.2f, 2}, "left", {{-r, 2, "down"}, {0, -r, "right"}, {2 + r, 0, "up"}, {2, 2 + r, "left"}});
    const double t0 = now();
    std::vector<SnailoLogic::snailDirection> turns;
    float minX = 1, maxX = 1, minY = 2, maxY = 2;
    float angle = shell().rotation();
    // Five laps of 8 units at 2.5 units a second.
    while (now() - t0 < 16) {
        frames(1);
        if (turns.empty() || turns.back() != snail().dir) turns.push_back(snail().dir);
        const Vec3 p = shell().position();
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        // Every corner turns it on a quarter the same way round, the fourth (270° to 0°) too,
        // never three quarters back; and its angle stays within one turn.
        const float turn = std::remainder(shell().rotation() - angle, 360.0f);
        EXPECT_TRUE(turn >= -1e-3f && turn <= 90.0f / 15 + 1e-3f) << angle << " to " << shell().rotation();
        EXPECT_TRUE(shell().rotation() >= -1e-3f && shell().rotation() <= 360 + 1e-3f) << shell().rotation();
        angle = shell().rotation();
    }
    const float slack = 2 * 2.5f / 60 + 1e-3f;  // two frames of crawling between physics steps
    EXPECT_NEAR(minX, 0, slack);
    EXPECT_NEAR(maxX, 2, slack);
    EXPECT_NEAR(minY, 0, slack);
    EXPECT_NEAR(maxY, 2, slack);
    ASSERT_GE(turns.size(), 20u);
    using D = SnailoLogic::snailDirection;
    const D round[] = {D::left, D::down, D::right, D::up};
    for (size_t i = 0; i < turns.size(); ++i)
        EXPECT_EQ(turns[i], round[i % 4]) << "turn " << i;
}

TEST_F(SnailTest, EachCavernSnailGoesRoundItsStoneWithItsFootOnIt) {
    struct Case {
        const char* chunk;
        const char* stone;
        const char* snail;
    } cases[] = {
        {"chunks/cavern/snailStone", "Stone 1", "Snail 1"},
        {"chunks/cavern/snailStones", "Stone 1", "Snail 1"},
        {"chunks/cavern/snailStones", "Stone 2", "Snail 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.chunk << ", " << c.snail);
        load(R"(, {"template": ")" + std::string(c.chunk) + R"(", "name": "Chunk", "position": [20, 0]})");
        Entity& stone = at(std::string("Chunk/") + c.stone);
        auto& logic = must(at(std::string("Chunk/") + c.snail).get<SnailoLogic>());
        Entity& snailEntity = *logic.snail;
        // The stone's faces; the snail's centre rides just off them.
        const float left = stone.position().x - 0.725f, right = stone.position().x + 0.725f;
        const float top = stone.position().y, bottom = top - 0.6f;
        int turns = 0;
        auto dir = logic.dir;
        const double t0 = now();
        while (now() - t0 < 20) {
            frames(1);
            turns += logic.dir != dir;
            dir = logic.dir;
            const Vec3 p = snailEntity.position();
            const bool beside = p.x < left || p.x > right;
            const bool aboveOrBelow = p.y > top || p.y < bottom;
            ASSERT_TRUE(beside || aboveOrBelow) << "inside the stone at " << p.x << ", " << p.y;
            ASSERT_TRUE(p.x > left - 0.35f && p.x < right + 0.35f && p.y > bottom - 0.35f && p.y < top + 0.35f)
                << "wandered off at " << p.x << ", " << p.y;
        }
        EXPECT_GE(turns, 12) << "three laps in 20 s";
    }
}

// ---- the kill areas -------------------------------------------------------------------------

TEST_F(CreatureTest, EachKillAreaCountsItsCauseKillsAVulnerableFrogAndNamesTheNemesis) {
    struct Case {
        const char* creature;
        std::string entity;
        int SessionData::*counter;
        const char* nemesis;
    } cases[] = {
        // A still bee whose dive passes through the frog at its lowest point.
        {"bee", R"(, {"template": "templates/hazards/bee", "name": "Bee", "position": [1.4, -0.43]})",
         &SessionData::deathByBee, "It stings!"},
        // A fish whose leap comes down through the frog.
        {"fish", R"(, {"template": "templates/hazards/fish", "name": "Fish", "position": [1.37, -5.1]})",
         &SessionData::deathByFish, "Slaps hard!"},
        // A snail crawling up to the frog.
        {"snail", R"(, {"template": "templates/hazards/snail", "name": "Snail", "position": [1.5, -2.25]})",
         &SessionData::deathBySnail, "Purple equals poison!"},
    };
    for (const Case& c : cases)
        for (bool invulnerable : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.creature << (invulnerable ? ", invulnerable" : ""));
            load(c.entity);
            if (Entity* bee = scene().findPath("Bee/Insect"))
                must(bee->get<FlyLogic>()).moveType = FlyLogic::movementType::none;
            // Each case is the first death of its player: the save of the one before is forgotten.
            for (int SessionData::*n :
                 {&SessionData::totalDeaths, &SessionData::deathByWater, &SessionData::deathByBee,
                  &SessionData::deathByChomp, &SessionData::deathByFish, &SessionData::deathBySnail,
                  &SessionData::deathBySpider, &SessionData::deathByVine})
                session().*n = 0;
            frames(2);
            if (auto* fish = scene().find<FishLogic>()) fish->onTriggerEnter(frogCollider());
            frog().iframes = invulnerable ? 100000 : 0;
            const int total = session().totalDeaths, cause = session().*c.counter;
            ASSERT_TRUE(runUntil([&] { return session().totalDeaths != total; }, 300));
            EXPECT_EQ(session().totalDeaths, total + 1);
            EXPECT_EQ(session().*c.counter, cause + 1);
            EXPECT_EQ(session().deathByWater, 0);
            frames(60);
            EXPECT_EQ(session().totalDeaths, total + 1) << "one touch, one count";
            EXPECT_EQ(frog().entity().activeSelf(), invulnerable);
            if (!invulnerable) {
                // The body opens the game-over screen, which names the creature.
                ASSERT_TRUE(runUntil([&] { return at("Game/GameOver").activeSelf(); }, 60));
                frames(1);
                EXPECT_EQ(must(at("Game/GameOver/Panel/Caption").get<Label>()).text, c.nemesis);
            }
        }
}

}  // namespace
}  // namespace lh::test
