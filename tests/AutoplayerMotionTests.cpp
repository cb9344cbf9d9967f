// The built-in player and a moving target: it waits on its platform for a moment at which its
// flight comes down on a shuttling raft, lands on it and rides it, and the run report counts
// the landing as one on a moving part.
#include <numbers>

#include "GameFixture.h"
#include "app/RunStats.h"
#include "frog/PlayerScript.h"
#include "objects/Motion.h"
#include "platform/physics/Body.h"

namespace lh::test {
namespace {

// The frog on a bank over the water, and a raft shuttling between x = 3.2, well within a
// pull's reach, and x = 6.5, out of it: rest a second, move for 1.5, rest, move back.
constexpr const char* kRaftScene = R"({"entities": [
  {"name": "Main Camera", "position": [1.3, -1.5, -10], "components": [{"type": "Camera", "orthographicSize": 5}]},
  {"template": "templates/course/waterLine", "name": "Water", "position": [4, -5.75, -1]},
  {"template": "templates/course/bank", "name": "Bank", "position": [-1.0, -3.55]},
  {"name": "Near", "position": [3.2, -3.4]},
  {"name": "Far", "position": [6.5, -3.4]},
  {"template": "templates/course/raft", "name": "Raft", "position": [3.2, -3.4],
   "set": {"MovingPlatform": {"position1": "Near", "position2": "Far", "speed": 1.5}}},
  {"template": "templates/frog", "name": "Frog", "position": [0, -3.3, 0]},
  {"template": "templates/anchor", "name": "Anchor", "position": [0, -2.55, -0.16]}]})";

class AutoplayerMotionTest : public GameFixture {
protected:
    /// A fresh game on `course` left alone for `idle` frames (its hazards and parts running)
    /// before the autoplayer takes over: the moment in their rounds it starts at. The frog.
    Entity& autoplayAfter(const std::string& course, int idle) {
        game = std::make_unique<PilotedGame>([&] {
            EngineOptions o;
            o.headless = true;
            o.dataDir = dataDir.string();
            return o;
        }());
        game->loadProject();
        loadScene(course);
        runUntil([] { return false; }, idle);
        game->enableAutoplay(true);
        return must(scene().find<PlayerScript>()).entity();
    }
    /// Starts the autoplayer at moments `step` frames apart across a hazard's `round`; each time
    /// the frog must make two landings alive.
    void expectTwoLandingsFromEveryStart(const std::string& course, int round, int step) {
        for (int idle = 0; idle < round; idle += step) {
            SCOPED_TRACE("autoplayer started after " + std::to_string(idle) + " frames");
            Entity& frog = autoplayAfter(course, idle);
            ASSERT_TRUE(runUntil([&] { return game->stats().landings >= 2 || !frog.activeInHierarchy(); }, 3600));
            EXPECT_TRUE(frog.activeInHierarchy()) << "killed at x " << frog.position().x;
        }
    }
};

TEST_F(AutoplayerMotionTest, WaitsForTheShuttlingRaftLandsOnItAndRidesIt) {
    loadScene(kRaftScene);
    Entity& raft = must(scene().findByName("Raft"));
    PlayerScript& frog = must(scene().find<PlayerScript>());
    game->enableAutoplay(true);

    // The raft is near at first, but leaves before a flight at the first chance comes down.
    ASSERT_TRUE(runUntil([&] { return frog.target.get() != nullptr || !frog.entity().activeInHierarchy(); }, 900));
    const Vec2 leftAt = frog.entity().position().xy();
    ASSERT_TRUE(runUntil([&] { return !frog.target && frog.entity().parent() == &raft; }, 400))
        << "the flight ended on the raft";
    EXPECT_LT(leftAt.x, 0.5f);
    EXPECT_GT(now(), 5.0) << "it watched the raft for a round before it let go";

    // Carried: it rides the raft back out to its far end and stays dry.
    const float onRaft = frog.entity().position().x - raft.position().x;
    ASSERT_TRUE(runUntil([&] { return raft.position().x > 6.49f; }, 400));
    EXPECT_TRUE(frog.entity().activeInHierarchy());
    EXPECT_NEAR(frog.entity().position().x - raft.position().x, onRaft, 0.05f);
    EXPECT_EQ(game->stats().landings, 1);
    EXPECT_EQ(game->stats().movingLandings, 1);
    EXPECT_EQ(game->stats().deaths, 0);
}

// What counts as a moving part and how long its motion takes to come round, for the course's
// own templates: the top the frog stands on is often a child of what moves.
TEST_F(AutoplayerMotionTest, TellsMovingPartsAndTheirCycles) {
    loadScene(R"({"entities": [
      {"name": "A"}, {"name": "B", "position": [2, 0]},
      {"name": "Shuttle", "children": [{"name": "Deck", "components": [{"type": "BoxCollider"}]}],
       "components": [{"type": "MovingPlatform", "position1": "A", "position2": "B", "speed": 2,
                       "platform": "Shuttle/Deck"}]},
      {"template": "templates/course/fountain", "name": "Fountain", "position": [4, 0]},
      {"template": "templates/course/swing", "name": "Swing", "position": [8, 0]},
      {"template": "templates/course/raft", "name": "Still Raft", "position": [12, 0]},
      {"template": "templates/course/log", "name": "Log", "position": [14, 0]}]})");
    const struct Case {
        const char* path;
        float cycle;  // seconds
        bool moving;
    } cases[] = {
        {"Shuttle/Deck", 2 * (1 + 2), true},  // the entity a shuttle moves rests a second at each end
        {"Shuttle", 0, true},                 // carries the behaviour, but what moves is its deck
        {"Fountain/Column", 2 * 1.4f, true},
        {"Fountain", 0, false},
        {"Swing/Seat", static_cast<float>(2 * std::numbers::pi), true},
        {"Still Raft", 0, true},  // tagged "Moving"; a shuttle without end points stays put
        {"Log", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Entity* e = scene().findPath(c.path);
        ASSERT_NE(e, nullptr);
        EXPECT_NEAR(motionCycle(*e), c.cycle, 1e-4f);
        EXPECT_EQ(isMovingPart(*e), c.moving);
    }
}

// The built-in player among hazards, steady hand: the bank, then two stumps over the water with
// a hazard in each case. It gets across both without a death, however long it has to wait.
TEST_F(AutoplayerMotionTest, ReadsTheHazardsAndGetsPastThem) {
    const std::string course = R"(
      {"name": "Main Camera", "position": [1.3, -1.5, -10], "components": [{"type": "Camera", "orthographicSize": 5}]},
      {"template": "templates/course/waterLine", "name": "Water", "position": [4, -5.75, -1]},
      {"template": "templates/course/bank", "name": "Bank", "position": [-1.0, -3.55]},
      {"template": "templates/course/stump", "name": "Stump 1", "position": [2.7, -2.8]},
      {"template": "templates/course/stump", "name": "Stump 2", "position": [5.4, -2.8]},
      {"template": "templates/frog", "name": "Frog", "position": [0, -3.3, 0]},
      {"template": "templates/anchor", "name": "Anchor", "position": [0, -2.55, -0.16]})";
    const struct Case {
        const char* what;
        const char* hazard;
    } cases[] = {
        // Over each gap, dropping below the tops and climbing well above them.
        {"spiders in the flight paths",
         R"({"name": "Top A", "position": [1.55, 0.2]}, {"name": "Bottom A", "position": [1.55, -3.2]},
            {"template": "templates/hazards/spider", "name": "Spider A", "position": [1.55, 0.2],
             "set": {"SpiderScript": {"start": "Top A", "end": "Bottom A", "direction": "down", "speed": 1.0, "delay": 0.6}}},
            {"name": "Top B", "position": [4.05, 0.2]}, {"name": "Bottom B", "position": [4.05, -3.2]},
            {"template": "templates/hazards/spider", "name": "Spider B", "position": [4.05, 0.2],
             "set": {"SpiderScript": {"start": "Top B", "end": "Bottom B", "direction": "up", "speed": 1.3, "delay": 0.9}}})"},
        // Beside the first stump, biting a little after the frog comes.
        {"a chomper on the first stump",
         R"({"template": "templates/hazards/chomper", "name": "Chomper", "position": [3.25, -3.25], "set": {"ChompScript": {"WaitTime": 2.0}}})"},
        // Over the second gap, startled as the frog lands on the first stump: its dive sweeps
        // through a frog that stays there and through the gap, so the frog must leave at once.
        {"a bee that dives at the first stump",
         R"({"template": "templates/hazards/bee", "name": "Bee", "position": [4.4, -0.6]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A killed frog's entity leaves play (this small scene keeps no score of deaths).
        Entity& frog = autoplayAfter(std::string(R"({"entities": [)") + course + ",\n" + c.hazard + "]}", 0);
        ASSERT_TRUE(runUntil([&] { return game->stats().landings >= 2 || !frog.activeInHierarchy(); }, 3600));
        EXPECT_TRUE(frog.activeInHierarchy()) << "killed at x " << frog.position().x;
        EXPECT_EQ(game->stats().landings, 2);
    }
}

// A chomper beside a stump leaves the frog a moment there, and the way on crosses a spider's
// thread: the hop onto the stump must wait for a moment after which the way on is clear, or the
// frog is caught between the bite and the spider. Started at moments across the spider's round
// (a frog that only looks at the hop in front of it dies at some of them).
TEST_F(AutoplayerMotionTest, WaitsBeforeAChomperUntilTheWayPastItWillBeClear) {
    const std::string course = R"({"entities": [
      {"name": "Main Camera", "position": [1.3, -1.5, -10], "components": [{"type": "Camera", "orthographicSize": 5}]},
      {"template": "templates/course/waterLine", "name": "Water", "position": [4, -5.75, -1]},
      {"template": "templates/course/logPosts", "name": "Log 1", "position": [0, -3.2]},
      {"template": "templates/course/stump", "name": "Stump", "position": [2.9, -2.6]},
      {"template": "templates/hazards/chomper", "name": "Chomper", "position": [3.45, -3.05]},
      {"name": "Top", "position": [4.35, 0.5]}, {"name": "Bottom", "position": [4.35, -2.3]},
      {"template": "templates/hazards/spider", "name": "Spider", "position": [4.35, 0.5],
       "set": {"SpiderScript": {"start": "Top", "end": "Bottom", "direction": "down", "speed": 1.4, "delay": 0.8}}},
      {"template": "templates/course/logPosts", "name": "Log 2", "position": [5.9, -3.0]},
      {"template": "templates/frog", "name": "Frog", "position": [0, -2.5, 0]},
      {"template": "templates/anchor", "name": "Anchor", "position": [0, -1.75, -0.16]}]})";
    constexpr int kSpiderRound = 264;  // frames: 2 × (1.4 + 0.8) s
    expectTwoLandingsFromEveryStart(course, kSpiderRound, 6);
}

// A bee over the gap after a stump is startled by the frog's arrival there and dives a second
// later, through the stump and the hop after it: the hop onto the stump must wait for a moment
// at which the dive, starting from wherever the bee's hovering will have taken it, misses the
// way on. Started at moments across the bee's figure-eight.
TEST_F(AutoplayerMotionTest, WaitsBeforeABeeUntilItsDiveWillMissTheWayOn) {
    const std::string course = R"({"entities": [
      {"name": "Main Camera", "position": [1.3, -1.5, -10], "components": [{"type": "Camera", "orthographicSize": 5}]},
      {"template": "templates/course/waterLine", "name": "Water", "position": [4, -5.75, -1]},
      {"template": "templates/course/stump", "name": "Stump 1", "position": [0, -2.5]},
      {"template": "templates/course/stump", "name": "Stump 2", "position": [2.7, -2.6]},
      {"template": "templates/hazards/bee", "name": "Bee", "position": [4.0, -1.0]},
      {"template": "templates/course/stump", "name": "Stump 3", "position": [5.4, -2.2]},
      {"template": "templates/frog", "name": "Frog", "position": [0, -1.8, 0]},
      {"template": "templates/anchor", "name": "Anchor", "position": [0, -1.05, -0.16]}]})";
    constexpr int kHoverRound = 1080;  // frames: 2π / 0.35 s
    expectTwoLandingsFromEveryStart(course, kHoverRound, 20);
}

// A frog on a raft that moves while it pulls: the slingshot rides the raft, so the pull is held
// against the hook where it is, and the shot from the moving raft still lands on the stump.
// Started at moments across the raft's round (rest, move, rest, move back).
TEST_F(AutoplayerMotionTest, PullsAgainstTheHookOfARaftThatMovesDuringThePull) {
    const std::string course = R"({"entities": [
      {"name": "Main Camera", "position": [1.3, -1.5, -10], "components": [{"type": "Camera", "orthographicSize": 5}]},
      {"template": "templates/course/waterLine", "name": "Water", "position": [4, -5.75, -1]},
      {"name": "Near", "position": [0, -4.45]}, {"name": "Far", "position": [0.6, -4.45]},
      {"template": "templates/course/raft", "name": "Raft", "position": [0, -4.45],
       "set": {"MovingPlatform": {"position1": "Near", "position2": "Far", "speed": 2.5}}},
      {"template": "templates/course/stonePost", "name": "Stone", "position": [2.8, -3.3]},
      {"template": "templates/frog", "name": "Frog", "position": [0, -3.9, 0]},
      {"template": "templates/anchor", "name": "Anchor", "position": [0, -3.15, -0.16]}]})";
    constexpr int kRaftRound = 420;  // frames: 2 × (1 + 2.5) s
    for (int idle = 0; idle < kRaftRound; idle += 30) {
        SCOPED_TRACE("autoplayer started after " + std::to_string(idle) + " frames");
        Entity& frog = autoplayAfter(course, idle);
        const int before = game->stats().landings;
        ASSERT_TRUE(runUntil([&] { return game->stats().landings > before || !frog.activeInHierarchy(); }, 1800));
        EXPECT_TRUE(frog.activeInHierarchy()) << "drowned at x " << frog.position().x;
        EXPECT_GT(frog.position().x, 2.3f) << "came down short of the stone";
    }
}

}  // namespace
}  // namespace lh::test
