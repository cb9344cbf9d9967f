// The course: the spawner and its difficulty schedule, the point markers, combos and the
// clean-up behind the frog, the combo text and the combo time bar, and what makes copies of a
// chunk differ: optional obstacles, fly markers, the switches that tidy up behind the frog.
#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "GameFixture.h"
#include "SeedWhere.h"
#include "course/BrainScript.h"
#include "course/ChunkTemplate.h"
#include "course/ComboTime.h"
#include "course/CountingPointsScript.h"
#include "course/DestroyThisObject.h"
#include "course/DisableObjects.h"
#include "course/SpawnAFly.h"
#include "course/Variance.h"
#include "frog/PlayerScript.h"
#include "objects/FlyLogic.h"
#include "platform/audio/AudioEventLog.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/physics/Body.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiRect.h"
#include "state/DebugKeys.h"
#include "state/SessionData.h"

namespace lh::test {
namespace {

namespace fs = std::filesystem;

// Fixture for the course tests. Chunk templates are made in memory, so a test picks each chunk's
// name and "End" offset itself and can read off the chain which list a chunk came from and where
// it should stand. Several tests loop over cases in one body, clearing the scene and loading a new
// one each time. The score is reached through the session statics and not through a scene entity,
// so clearing the scene does not reset it, and loops that compare scores set it to 0 by hand.
class CourseTest : public GameFixture {
protected:
    /// A chunk template: tagged "Chunk", its "End" at `end`, and a "Spawn"-tagged child that
    /// must play no part in where the next chunk goes.
    const EntityTemplate& chunk(const std::string& name, Vec2 end) {
        // The name is both the template's path under templates/test/ and the entity's own name,
        // which is how a placed chunk can later be traced to its list. The "Spawn" child sits at
        // (3.5, 7), far from any "End" used here, so a spawner that chained on the wrong child
        // would show at once.
        return services().assets->addTemplateText("templates/test/" + name, R"({"name": ")" + name +
                                                                                R"(", "tag": "Chunk", "children": [
                 {"name": "Spawn", "tag": "Spawn", "position": [3.5, 7]},
                 {"name": "End", "position": [)" + std::to_string(end.x) + ", " +
                                                                                std::to_string(end.y) + "]}]}");
    }

    /// Every chunk placed so far, oldest first.
    std::vector<Entity*> placedChunks() {
        // The tag lookup promises no order here, so the sort by creation order is what makes index
        // i mean chunk i + 1 of the run.
        std::vector<Entity*> out = scene().findAllWithTag("Chunk");
        std::sort(out.begin(), out.end(),
                  [](const Entity* a, const Entity* b) { return a->creationOrder() < b->creationOrder(); });
        return out;
    }

    void clearScene() {
        // The loop walks a copy of the root list, so destroying entities cannot disturb the
        // iteration.
        for (Entity* r : std::vector<Entity*>(scene().roots()))
            scene().destroy(r);
        // Destruction takes effect at the end of a frame. Without this call the old entities would
        // still be found by name or tag after the next scene is loaded.
        scene().endFrame();
    }

    // Returned by reference, so tests can reset the score as well as read it.
    int& score() { return SessionData::statics(services()).score; }
    AudioEventLog& sounds() { return *services().audio->eventLog(); }
};

// ---- the spawner ---------------------------------------------------------------------------

// Chunk n of a run (1-based) and the list it must come from.
struct StageRange {
    // Both ends are inclusive and count from 1, so a chunk's index in the placed list is one less.
    int first, last;
    const char* list;
};
// The ranges join without a gap and cover chunks 1 to 35. From chunk 32 on the road returns to
// list S2, so the last stage is not simply the highest list.
constexpr StageRange kRoad[] = {{1, 1, "S0"},   {2, 3, "Open"}, {4, 12, "S1"},  {13, 24, "S2"}, {25, 25, "S3"},
                                {26, 26, "S4"}, {27, 30, "S5"}, {31, 31, "S6"}, {32, 35, "S2"}};

// The first frame places 1 + 3 = 4 chunks, and 31 key presses then bring the run to 35, one chunk
// past each boundary in turn. The names of the placed chunks are compared with kRoad, and each
// position with the "End" of the chunk before it.
TEST_F(CourseTest, TheScheduleServesEachChunkFromItsStageAndTheSpaceKeyAdvancesIt) {
    // Each list's chunks are named after the list; stage 2 has two, to see the draw use both.
    std::array<ChunkTemplate, 7> stages;
    ChunkTemplate opening;
    // The opening list is separate from the seven stages and serves chunks 2 and 3. Its "End"
    // offset differs from those of the stages.
    opening.Chunks = {&chunk("Open", {9.5f, 0.5f})};
    for (int s = 0; s < 7; ++s) {
        const std::string n = "S" + std::to_string(s);
        // Each stage gets its own step, so a chunk placed by another chunk's "End" lands visibly
        // wrong: S0 ends at (8, -0.25), S2 at (9.5, 0.25), S4 at (11, 0). The values are multiples
        // of a quarter, so they survive the trip through text and float exactly and positions can
        // be compared with plain equality.
        stages[s].Chunks = {&chunk(n, {8.0f + 0.75f * s, 0.25f * (s % 3) - 0.25f})};
    }
    stages[2].Chunks.push_back(&chunk("S2b", {12.25f, -0.75f}));

    loadScene(
        R"({"entities": [{"name": "Brain", "rotation": 0, "components": [{"type": "BrainScript", "repeatSpawn": 3}]}]})");
    BrainScript& brain = must(scene().find<BrainScript>());
    // The lists are handed over by pointer after loading but before the first frame, because the
    // opening chunks are placed in that frame.
    for (auto& s : stages)
        brain.allTemplates.push_back(&s);
    brain.template_ = &opening;

    frames(1);
    EXPECT_EQ(brain.chunks_spawned, 4) << "1 + repeatSpawn chunks open a normal run";
    // The key places chunks only for a developer who asked for it (--debug-keys).
    frameWith([](Input& in) { in.keyDown(Key::Space); });
    EXPECT_EQ(brain.chunks_spawned, 4) << "space is no debug key unless asked for";
    services().state->get<DebugKeys>().enabled = true;
    for (int n = 5; n <= 35; ++n) {
        // The key is pressed in a frame of its own each time. An ASSERT checks the count at once,
        // so a press that places none or two stops the run before the name table is compared with
        // a shifted road.
        frameWith([](Input& in) { in.keyDown(Key::Space); });
        ASSERT_EQ(brain.chunks_spawned, n) << "one chunk per press";
    }
    frames(1);
    EXPECT_EQ(brain.chunks_spawned, 35) << "no key, no chunk";

    std::vector<Entity*> placed = placedChunks();
    ASSERT_EQ(placed.size(), 35u);
    int stage2b = 0;
    for (const StageRange& r : kRoad)
        for (int n = r.first; n <= r.last; ++n) {
            // Comparing only the first characters lets "S2b" pass as a member of list S2. For n =
            // 13 the entity looked at is placed[12].
            const std::string& name = placed[n - 1]->name();
            EXPECT_EQ(name.substr(0, std::string(r.list).size()), r.list) << "chunk " << n;
            stage2b += name == "S2b";
        }
    EXPECT_GT(stage2b, 0) << "the draw reaches the last element of a list";
    EXPECT_EQ(placed[0]->position(), Vec3{}) << "the first chunk goes at the spawner's start position";
    // The expected place is the world position of the previous chunk's "End", so an error in one
    // step is reported for that chunk and not for all that follow.
    for (size_t i = 1; i < placed.size(); ++i)
        EXPECT_EQ(placed[i]->position(), must(placed[i - 1]->child("End")).position()) << "chunk " << i + 1;
    EXPECT_EQ(brain.previous_position, must(placed.back()->child("End")).position());
    // The first chunk stands at the origin, so its "Spawn" child is at (3.5, 7) in the world as
    // well. Later chunks stand farther right, and theirs would give another value.
    EXPECT_EQ(brain.spawn_vector, (Vec3{3.5f, 7, 0}));
}

// The same scene is run twice, with and without a default chunk. With one, it takes the place of
// the scene's own next_to_spawn; with a null pointer the scene's choice stands. Either way the
// next two chunks come from the opening list, and the total is repeatSpawn = 3, not the 4 of a
// normal run.
TEST_F(CourseTest, ADebugRunOpensWithTheDefaultChunkOrWhateverIsNext) {
    ChunkTemplate stage0, opening;
    stage0.Chunks = {&chunk("S0", {8, 0})};
    opening.Chunks = {&chunk("Open", {8, 0})};
    const EntityTemplate& debugChunk = chunk("Debug", {8, 0});
    // Registered before any scene is loaded, since the scene text refers to this template by its
    // path.
    chunk("SceneNext", {8, 0});  // named by the scene data below
    struct Case {
        const EntityTemplate* defaultChunk;
        const char* first;
    } cases[] = {{&debugChunk, "Debug"}, {nullptr, "SceneNext"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        clearScene();
        loadScene(R"({"entities": [{"name": "Brain", "components": [
            {"type": "BrainScript", "debugMode": true, "repeatSpawn": 3, "next_to_spawn": "templates/test/SceneNext"}]}]})");
        BrainScript& brain = must(scene().find<BrainScript>());
        // The seven stages all point to one list with a distinct name, so a chunk wrongly drawn
        // from the schedule would show up as "S0".
        brain.allTemplates.assign(7, &stage0);
        brain.template_ = &opening;
        brain.defaultChunk = c.defaultChunk;
        frames(1);
        std::vector<Entity*> placed = placedChunks();
        ASSERT_EQ(placed.size(), 3u) << "a debug run opens with repeatSpawn chunks";
        EXPECT_EQ(placed[0]->name(), c.first);
        EXPECT_EQ(placed[1]->name(), "Open");
        EXPECT_EQ(placed[2]->name(), "Open");
    }
}

// A small library on disk, in the data's own format, with one broken piece per case.
class ChunkLibraryTest : public CourseTest {
protected:
    // Each broken piece breaks one rule: "noend" has no "End" at all, "deepend" has it one level
    // too low, as a grandchild, and "untagged" has an "End" but lacks the "Chunk" tag. The files
    // go below the test's data directory, and the library that reads them is opened once they are
    // written.
    ChunkLibraryTest() {
        root = dataDir / "library";
        write("chunks/good.json",
              R"({"name": "good", "tag": "Chunk", "children": [{"name": "End", "position": [8, 0]}]})");
        write("chunks/noend.json", R"({"name": "noend", "tag": "Chunk", "children": [{"name": "Finish"}]})");
        write(
            "chunks/deepend.json",
            R"({"name": "deepend", "tag": "Chunk", "children": [{"name": "Ground", "children": [{"name": "End"}]}]})");
        write("chunks/untagged.json", R"({"name": "untagged", "children": [{"name": "End"}]})");
        // Each stage file lists the good chunk first and the piece under test second, so a check
        // that looked only at the first element would accept the broken ones. The "good" stage
        // simply lists the same chunk twice.
        for (const char* c : {"good", "noend", "deepend", "untagged"})
            write(std::string("data/stages/") + c + ".json",
                  std::string(R"({"type": "ChunkTemplate", "Chunks": ["chunks/good", "chunks/)") + c + "\"]}");
        write("data/stages/empty.json", R"({"type": "ChunkTemplate", "Chunks": []})");
        // The library has its own root directory but uses the game's type registry, so component
        // and asset types in the files resolve as they do in the game.
        library = std::make_unique<AssetLibrary>(root.string(), *services().types);
    }
    void write(const std::string& relative, const std::string& text) {
        // The parent directories are made on demand, so callers may write to any relative path in
        // any order.
        fs::create_directories((root / relative).parent_path());
        std::ofstream(root / relative) << text;
    }
    /// Loads a spawner with these stages and scene list and checks it; the error, if any.
    std::optional<std::string> check(const std::vector<std::string>& stages, const std::string& opening) {
        // A spawner left over from the previous case would be found along with the new one, so the
        // scene is emptied first.
        clearScene();
        std::string list;
        for (const std::string& s : stages)
            list += std::string(list.empty() ? "" : ", ") + "\"data/stages/" + s + "\"";
        // Loading stands outside the try block. Only an error raised by the library check counts
        // as a refusal; a load error thrown here escapes and fails the test.
        library->loadSceneText(scene(),
                               R"({"entities": [{"name": "Brain", "components": [{"type": "BrainScript",
            "template": "data/stages/)" +
                                   opening + R"(", "allTemplates": [)" + list + "]}]}]}",
                               "scenes/test.json");
        try {
            checkChunkLibraries(scene(), "scenes/test.json");
        } catch (const LoadError& e) {
            return std::string(e.what());
        }
        return std::nullopt;
    }

    fs::path root;
    std::unique_ptr<AssetLibrary> library;
};

// Each case puts a single fault into an otherwise good set and expects the message to begin with
// the file at fault. A wrong number of lists belongs to the scene file, an empty list to the stage
// file, and a bad chunk to the chunk's own file. The faults sit at different indices, 0, 3, 5 and
// 6, and in the opening list too, so each of these places must really be looked at.
TEST_F(ChunkLibraryTest, TheLoaderRefusesALibraryThatBreaksTheLimitsNamingTheFile) {
    const std::vector<std::string> good(7, "good");
    // Works on a copy, so the good set stays intact for the next case.
    auto with = [&](size_t i, const std::string& s) {
        std::vector<std::string> v = good;
        v[i] = s;
        return v;
    };
    struct Case {
        std::vector<std::string> stages;
        std::string opening;
        const char* errorStart;  // nullptr: accepted
    } cases[] = {
        {good, "good", nullptr},
        {std::vector<std::string>(6, "good"), "good", "scenes/test.json: "},
        {with(3, "empty"), "good", "data/stages/empty.json: /Chunks: "},
        {good, "empty", "data/stages/empty.json: /Chunks: "},
        {with(5, "noend"), "good", "chunks/noend.json: "},
        {with(0, "deepend"), "good", "chunks/deepend.json: "},
        {with(6, "untagged"), "good", "chunks/untagged.json: /tag: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.errorStart ? c.errorStart : "a good library");
        std::optional<std::string> error = check(c.stages, c.opening);
        if (!c.errorStart) {
            EXPECT_FALSE(error) << *error;
            continue;
        }
        ASSERT_TRUE(error);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // "starts with" test.
        EXPECT_EQ(error->rfind(c.errorStart, 0), 0u) << *error;
        EXPECT_EQ(error->find('\n'), std::string::npos) << "one line";
    }
    // Beyond naming the file, the message must say what is wrong: the field with too few lists
    // here, and the quoted name of the missing child on the next line.
    EXPECT_NE(check(std::vector<std::string>(6, "good"), "good")->find("allTemplates"), std::string::npos);
    EXPECT_NE(check(with(5, "noend"), "good")->find("\"End\""), std::string::npos);
}

// ---- point markers -----------------------------------------------------------------------

// A camera, the sounds of the markers, the session data with the real combo text, an idle
// spawner (debug mode, nothing to place), the frog at `frogAt`, and `extra` entities.
std::string pond(Vec2 frogAt, const std::string& extra) {
    // The extra text is pasted straight after the frog's entry, so it must either be empty or
    // begin with a comma, as the strings made by platform() do.
    return R"({"entities": [
      {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
      {"name": "AudioManager", "components": [{"type": "AudioManager", "sounds": [
        {"name": "Coin", "clip": "sounds/Coin"}, {"name": "Combo", "clip": "sounds/Combo"}]}]},
      {"name": "SessionData", "components": [{"type": "SessionData", "setComb": "templates/fx/comboText"}]},
      {"name": "Brain", "components": [{"type": "BrainScript", "debugMode": true}]},
      {"template": "templates/frog", "name": "Frog", "position": [)" +
           std::to_string(frogAt.x) + ", " + std::to_string(frogAt.y) + "]}" + extra + "]}";
}

// Begins with a comma, so that several platforms can be joined with + and passed to pond() as they
// are. The kind is the file name of a template, such as "log" or "raft".
std::string platform(const char* kind, const std::string& name, Vec2 at) {
    return R"(, {"template": "templates/course/)" + std::string(kind) + R"(", "name": ")" + name +
           R"(", "position": [)" + std::to_string(at.x) + ", " + std::to_string(at.y) + "]}";
}

class PointsTest : public CourseTest {
protected:
    // These accessors search the scene anew on each call, so they stay valid when a loop clears
    // the scene and loads another. References kept by a test do not.
    PlayerScript& frog() { return must(scene().find<PlayerScript>()); }
    Collider& frogCollider() { return must(frog().entity().get<Collider>()); }
    SessionData& session() { return must(scene().find<SessionData>()); }
    BrainScript& brain() { return must(scene().find<BrainScript>()); }
    Entity& platformNamed(const std::string& name) { return must(scene().findByName(name), name); }
    // Fails the test if the marker has already gone, which happens at the end of the frame in
    // which it counted.
    CountingPointsScript& marker(const std::string& platformName) {
        return must(must(platformNamed(platformName).child("Points")).get<CountingPointsScript>());
    }
    /// Holds the frog still in the air (tests that call the markers directly).
    void pinFrog(Vec2 velocity = {}) {
        // A kinematic body is not moved by gravity or contacts, so the velocity set here is
        // exactly what a marker reads when the test calls it.
        frog().rb->setBodyType(BodyType::Kinematic);
        frog().rb->setVelocity(velocity);
    }
    std::vector<Entity*> comboTexts() {
        std::vector<Entity*> out;
        // A destroyed text stays among the roots until the frame ends, so those are skipped.
        for (Entity* r : scene().roots())
            if (r->name() == "ComboText" && !r->isDestroyed()) out.push_back(r);
        return out;
    }
};

TEST_F(PointsTest, AFrogLandingOnAPlatformCountsItOnce) {
    // Dropped from a little above the log: it lands, comes to rest, and the log counts.
    loadScene(pond({0, -2.6f}, platform("log", "Log", {0, -3})));
    // Read before the landing, because the checkpoint is removed together with the marker once the
    // platform has counted.
    const Vec3 checkpoint = must(platformNamed("Log").child("Checkpoint")).position();
    const int jumpsBefore = session().totalSuccesfulJumps;
    // Dropping the frog is no launch. Without this the landing would still score, but it would not
    // be counted as a successful jump.
    session().totalJumps += 1;  // launched onto it
    // Frames are a sixtieth of a second, so the frog has two seconds to fall and come to rest.
    ASSERT_TRUE(runUntil([&] { return score() == 1; }, 120));
    EXPECT_EQ(frog().respawnVector, checkpoint);
    EXPECT_NEAR(checkpoint.y - frog().entity().position().y, 0, 0.02f) << "the checkpoint is where the frog stands";
    EXPECT_EQ(session().totalSuccesfulJumps, jumpsBefore + 1);
    EXPECT_EQ(sounds().playCount("Coin"), 1);
    EXPECT_EQ(frog().idle, frog().succesful);
    EXPECT_EQ(brain().current_chunk, 1);
    frames(60);
    EXPECT_EQ(score(), 1) << "counted once";
    EXPECT_EQ(platformNamed("Log").child("Points"), nullptr) << "the marker removed itself";
    EXPECT_EQ(platformNamed("Log").child("Checkpoint"), nullptr);
}

// The limit is open: 0.0999 counts and 0.1 does not, in either direction. Both axes must pass, so
// (0.05, -0.3) fails on y alone. The marker is called directly while the frog hangs in the air at
// (5, 5), which leaves the velocity as the one thing that differs between cases.
TEST_F(PointsTest, RestMeansStrictlyWithinATenthOnBothAxes) {
    struct Case {
        Vec2 velocity;
        bool counts;
    } cases[] = {
        {{0, 0}, true},      {{0.0999f, -0.0999f}, true}, {{-0.0999f, 0.0999f}, true},
        {{0.1f, 0}, false},  {{-0.1f, 0}, false},         {{0, 0.1f}, false},
        {{0, -0.1f}, false}, {{0.05f, -0.3f}, false},     {{2.5f, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.velocity.x << ", " << c.velocity.y);
        clearScene();
        score() = 0;
        loadScene(pond({5, 5}, platform("log", "Log", {0, -3})));
        pinFrog(c.velocity);
        const Vec3 respawnBefore = frog().respawnVector;
        // No frame runs inside a case, so this reference stays usable even after the marker has
        // marked itself destroyed. That is what allows the last call, which must not score again.
        CountingPointsScript& m = marker("Log");
        m.onTriggerStay(frogCollider());
        EXPECT_EQ(score(), c.counts ? 1 : 0);
        EXPECT_EQ(m.entity().isDestroyed(), c.counts);
        EXPECT_EQ(frog().respawnVector == respawnBefore, !c.counts);
        if (!c.counts) {
            // Still moving: the marker waits and counts once the frog rests.
            frog().rb->setVelocity({0, 0});
            m.onTriggerStay(frogCollider());
            EXPECT_EQ(score(), 1);
        }
        m.onTriggerStay(frogCollider());
        EXPECT_EQ(score(), 1) << "never twice";
    }
}

// A log counts only a resting frog and then moves the respawn point. A raft counts at any speed,
// (4, -3) included, and leaves the respawn point alone even when the frog rests on it.
TEST_F(PointsTest, MovingPlatformsCountAtFullSpeedAndLeaveTheRespawnPoint) {
    struct Case {
        const char* kind;
        Vec2 velocity;
        bool counts;
        bool movesRespawn;
    } cases[] = {
        {"log", {4, -3}, false, false},
        {"log", {0, 0}, true, true},
        {"raft", {4, -3}, true, false},
        {"raft", {0, 0}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " at " << c.velocity.x << ", " << c.velocity.y);
        clearScene();
        score() = 0;
        loadScene(pond({5, 5}, platform(c.kind, "P", {0, -3})));
        pinFrog(c.velocity);
        LogCapture log;
        const Vec3 respawnBefore = frog().respawnVector;
        const int jumpsBefore = session().totalSuccesfulJumps;
        session().totalJumps += 1;  // launched onto it
        marker("P").onTriggerStay(frogCollider());
        EXPECT_EQ(score(), c.counts ? 1 : 0);
        EXPECT_EQ(session().totalSuccesfulJumps, jumpsBefore + (c.counts ? 1 : 0));
        // A raft's checkpoint goes as well when it counts, although it was never used as a respawn
        // point. The child is still found here because no frame has ended yet.
        EXPECT_EQ(must(platformNamed("P").child("Checkpoint")).isDestroyed(), c.counts);
        EXPECT_EQ(frog().respawnVector != respawnBefore, c.movesRespawn);
        // The message belongs to the raft and is expected in both raft cases, while a log writes
        // none whether it counts or not.
        EXPECT_EQ(log.contains("Respawn vector"), std::string(c.kind) == "raft");
    }
}

// A rest is a successful jump only if the frog was launched since the last one counted: the
// first rest on the bank, or a second platform reached without a launch (a knock-back, a
// continue), scores but is no jump.
TEST_F(PointsTest, ARestCountsAsASuccessfulJumpOnlyAfterALaunch) {
    // Two launches before the first platform still give one success: the first rest uses up both,
    // and the second platform finds no launch since. The platforms are counted from left to right,
    // so neither is treated as jumped over and the score is 1 + 1.
    struct Case {
        const char* kind;
        int launchesBefore;
        int successes;  // over two platforms counted one after the other
    } cases[] = {
        {"log", 0, 0}, {"log", 1, 1}, {"log", 2, 1}, {"raft", 0, 0}, {"raft", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " after " << c.launchesBefore << " launches");
        clearScene();
        score() = 0;
        loadScene(pond({5, 5}, platform(c.kind, "A", {2, -3}) + platform(c.kind, "B", {4, -3})));
        pinFrog();
        const int before = session().totalSuccesfulJumps;
        session().totalJumps += c.launchesBefore;
        marker("A").onTriggerStay(frogCollider());
        // Ends the frame so that A's marker is really gone before B counts.
        frames(1);
        marker("B").onTriggerStay(frogCollider());
        EXPECT_EQ(score(), 2) << "both platforms score all the same";
        EXPECT_EQ(session().totalSuccesfulJumps - before, c.successes);
    }
}

TEST_F(PointsTest, AMovingPlatformCountsInTheFirstStayOfAFrogFlyingThrough) {
    // Real physics: the frog shoots sideways through the raft's marker without touching the raft.
    loadScene(pond({-1.5f, -2.5f}, platform("raft", "Raft", {0, -3})));
    frog().rb->setVelocity({6, 0});
    // Without gravity the frog keeps its height and crosses the marker area above the raft. At 6
    // units a second it moves 0.1 a frame, so the 40 frames cover 4 units, enough to pass right
    // through.
    frog().rb->gravityScale = 0;
    ASSERT_TRUE(runUntil([&] { return score() == 1; }, 40));
    EXPECT_GT(frog().rb->velocity().x, 5.0f) << "counted in full flight";
}

// C scores 1, and sweeping up A and B adds 2 each, so the total is 5. Each of the three also moves
// current_chunk on by one, which makes it a count of markers passed rather than of chunks.
TEST_F(PointsTest, MarkersLeftBehindScoreTwoEachWithComboAndText) {
    // Logs at x = 2, 4, 6 and 8; the frog skipped the first two and rests on the third.
    loadScene(pond({5, 5}, platform("log", "A", {2, -3}) + platform("log", "B", {4, -2.5f}) +
                               platform("log", "C", {6, -3}) + platform("log", "D", {8, -3})));
    pinFrog();
    brain().current_chunk = 4;
    const int combosBefore = session().totalCombos;
    // The marker positions are noted beforehand, since the combo texts are expected 0.75 above
    // them and the markers are destroyed by the count.
    const Vec3 markerA = must(platformNamed("A").child("Points")).position();
    const Vec3 markerB = must(platformNamed("B").child("Points")).position();
    LogCapture log;
    marker("C").onTriggerStay(frogCollider());

    EXPECT_EQ(score(), 5) << "1 + 2 x 2";
    EXPECT_EQ(session().totalCombos, combosBefore + 2);
    EXPECT_EQ(brain().current_chunk, 4 + 3);
    EXPECT_EQ(log.count("Jumped over, counted."), 2);
    EXPECT_EQ(sounds().playCount("Combo"), 2);
    EXPECT_EQ(sounds().playCount("Coin"), 2) << "the counted marker and the one ahead";
    EXPECT_TRUE(must(platformNamed("A").child("Points")).isDestroyed());
    EXPECT_TRUE(must(platformNamed("B").child("Points")).isDestroyed());
    EXPECT_FALSE(must(platformNamed("D").child("Points")).isDestroyed());
    EXPECT_FALSE(must(platformNamed("A").child("Checkpoint")).isDestroyed())
        << "a jumped-over platform keeps its checkpoint";

    std::vector<Entity*> texts = comboTexts();
    ASSERT_EQ(texts.size(), 2u);
    std::vector<Vec3> at{texts[0]->position(), texts[1]->position()};
    // Sorted by x, so the comparison does not depend on the order in which the markers were swept
    // up.
    std::sort(at.begin(), at.end(), [](Vec3 a, Vec3 b) { return a.x < b.x; });
    EXPECT_EQ(at[0], (markerA + Vec3{0, 0.75f, 0}));
    EXPECT_EQ(at[1], (markerB + Vec3{0, 0.75f, 0}));

    // D counts in the same step (the frog rests across both areas): the markers swept up a
    // moment ago are still listed until the frame ends, yet nothing scores twice.
    marker("D").onTriggerStay(frogCollider());
    // D adds its own 1 to the 5 and nothing for A, B or C, whose markers are destroyed but still
    // present in the scene.
    EXPECT_EQ(score(), 6);
    EXPECT_EQ(sounds().playCount("Combo"), 2);
}

TEST_F(PointsTest, APlatformWhoseCheckpointIsGoneStillScores) {
    loadScene(pond({5, 5}, platform("log", "A", {2, -3}) + platform("log", "B", {4, -3})));
    pinFrog();
    scene().destroy(platformNamed("B").child("Checkpoint"));
    // Lets the frame end, so the checkpoint is truly absent and not just marked as destroyed.
    frames(1);
    const Vec3 respawnBefore = frog().respawnVector;
    const int jumpsBefore = session().totalSuccesfulJumps;
    marker("B").onTriggerStay(frogCollider());
    // B gives 1 and the jumped-over A gives 2, so the missing checkpoint costs no points.
    EXPECT_EQ(score(), 3);
    EXPECT_EQ(frog().respawnVector, respawnBefore);
    EXPECT_EQ(session().totalSuccesfulJumps, jumpsBefore);
}

// With 10 chunks spawned the refill is due once current_chunk reaches 10 - 2 = 8. Starting from 7
// one landing gets there; starting from 6 it takes a landing and a jump-over; 5 with both ends at
// 7 and is too early. From 7 with a jump-over the count goes straight to 9, so the condition has
// to be "at least", not "equal".
TEST_F(PointsTest, TheCourseIsRefilledOnceTheFrogIsTwoChunksFromTheEnd) {
    const EntityTemplate& more = chunk("More", {8, 0});
    ChunkTemplate list;
    list.Chunks = {&more};
    struct Case {
        int currentChunk;
        bool skipOne;  // a marker left behind is scored too
        bool refills;
    } cases[] = {{7, false, true}, {6, true, true}, {6, false, false}, {5, true, false},
                 // Stepping over the exact count by a jump-over still refills: the course must not end.
                 {7, true, true}, {8, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "current_chunk " << c.currentChunk << (c.skipOne ? ", one skipped" : ""));
        clearScene();
        loadScene(pond({5, 5}, (c.skipOne ? platform("log", "A", {2, -3}) : "") + platform("log", "B", {4, -3})));
        pinFrog();
        BrainScript& b = brain();
        b.chunks_spawned = 10;
        b.current_chunk = c.currentChunk;
        b.repeatSpawn = 2;
        b.template_ = &list;
        b.next_to_spawn = &more;
        marker("B").onTriggerStay(frogCollider());
        // A refill places repeatSpawn = 2 more chunks, hence 12. The pond scene holds no chunk of
        // its own, so the tag lookup below finds exactly the new ones.
        EXPECT_EQ(b.chunks_spawned, c.refills ? 12 : 10);
        EXPECT_EQ(placedChunks().size(), c.refills ? 2u : 0u);
    }
}

TEST_F(PointsTest, NoRefillWhileMoreThanTwoChunksLieAhead) {
    // Markers are counted, the course is built in chunks of several platforms: the chunks still
    // ahead of the frog keep the course from running away ahead of it.
    const EntityTemplate& more = chunk("More", {8, 0});
    ChunkTemplate list;
    list.Chunks = {&more};
    // In both rounds the landing raises current_chunk from 7 to 8, which by itself would call for
    // a refill. What differs is the number of chunks standing ahead of the frog: three hold it
    // back, two do not.
    for (int ahead : {3, 2}) {
        SCOPED_TRACE(testing::Message() << ahead << " chunks ahead");
        clearScene();
        loadScene(pond({5, 5}, platform("log", "B", {4, -3})));
        pinFrog();
        // These stand at x = 10, 18 and 26, each with its "End" 8 farther on, so they lie wholly
        // ahead of the frog at x = 5. They are put in directly and leave chunks_spawned untouched.
        for (int i = 0; i < ahead; ++i) scene().instantiate(more, {10.0f + 8.0f * static_cast<float>(i), 0, 0});
        BrainScript& b = brain();
        b.chunks_spawned = 10;
        b.current_chunk = 7;
        b.repeatSpawn = 2;
        b.template_ = &list;
        b.next_to_spawn = &more;
        marker("B").onTriggerStay(frogCollider());
        EXPECT_EQ(b.chunks_spawned, ahead > 2 ? 10 : 12);
    }
}

TEST_F(PointsTest, ARefillSwitchesOffChunksWhoseEndIsMoreThanSixBehind) {
    // The "End" is 2 to the right of the chunk's own position, so a chunk at 1.99 ends at 3.99. It
    // is this end, not the chunk's position, that is measured against the frog.
    auto chunkAt = [](const std::string& name, float x, bool withEnd) {
        return R"(, {"name": ")" + name + R"(", "tag": "Chunk", "position": [)" + std::to_string(x) +
               R"(, 0], "children": [)" + (withEnd ? R"({"name": "End", "position": [2, 0.5]})" : "") + "]}";
    };
    // The frog at x = 10; "End" markers at 4 (exactly 6 behind: beyond what the camera shows
    // behind it), 3.99, 12 and none.
    loadScene(pond({10, -2.25f}, platform("log", "B", {10, -2.5f}) + chunkAt("Six", 2, true) +
                                     chunkAt("JustOver", 1.99f, true) + chunkAt("Ahead", 10, true) +
                                     chunkAt("Endless", 0, false)));
    pinFrog();
    BrainScript& b = brain();
    b.chunks_spawned = 3;
    b.current_chunk = 0;  // the landing makes it 1 = 3 - 2
    LogCapture log;
    marker("B").onTriggerStay(frogCollider());
    // The numbers for this chunk, 2 + 2 = 4 against 10, are exact in floating point, so the case
    // truly tests that a distance of 6 is not yet "more than six".
    EXPECT_TRUE(must(scene().findPath("Six")).activeSelf()) << "6.0 behind stays";
    EXPECT_FALSE(must(scene().findPath("JustOver")).activeSelf()) << "6.01 behind goes";
    EXPECT_TRUE(must(scene().findPath("Ahead")).activeSelf());
    // A chunk without an "End" has no distance to measure, so it stays on and a message names it.
    EXPECT_TRUE(must(scene().findPath("Endless")).activeSelf());
    EXPECT_TRUE(log.contains("Endless is missing a end object and can't be disabled!"));
}

TEST_F(PointsTest, ChunksSwitchedOffGoForGoodOnceFarBehind) {
    // Nothing switches a chunk on again, so a long run frees what lies far behind it.
    auto chunkAt = [](const std::string& name, float x) {
        return R"(, {"name": ")" + name + R"(", "tag": "Chunk", "position": [)" + std::to_string(x) +
               R"(, 0], "children": [{"name": "End", "position": [2, 0.5]}]})";
    };
    // The frog at x = 10: "Near" ends 6.01 behind it, "Far" 30.01 behind.
    loadScene(pond({10, -2.25f}, platform("log", "B", {10, -2.5f}) + platform("log", "C", {40, -2.5f}) +
                                     chunkAt("Near", 1.99f) + chunkAt("Far", -22.01f)));
    pinFrog();
    BrainScript& b = brain();
    // Both counters are set back each time, so that the one landing brings current_chunk to 1 = 3
    // - 2 and sets off the refill, which is where the clean-up behind the frog takes place.
    auto refillAt = [&](const std::string& platform) {
        b.chunks_spawned = 3;
        b.current_chunk = 0;
        marker(platform).onTriggerStay(frogCollider());
        frames(1);  // destruction takes effect at the frame's end
    };
    // Weak references, taken while both chunks exist. They turn false once the entity is gone, so
    // the test can ask about a freed chunk without touching it.
    EntityRef near = must(scene().findByName("Near")).ref(), far = must(scene().findByName("Far")).ref();
    refillAt("B");
    ASSERT_TRUE(near);
    EXPECT_FALSE(near.get()->activeSelf()) << "switched off, kept for now";
    EXPECT_FALSE(far) << "30.01 behind: gone";

    // From x = 40 the end of "Near" at 3.99 is 36.01 behind, past the distance at which "Far" was
    // freed in the first round.
    frog().rb->setPosition({40, -2.25f});
    refillAt("C");
    EXPECT_FALSE(near) << "gone once the frog is far enough on";
}

// ---- the combo text and the time bar -------------------------------------------------------

TEST_F(PointsTest, TheComboTextRisesFlashesThroughThreeColoursAndGoes) {
    loadScene(pond({5, 5}, ""));
    pinFrog();
    Entity& text = scene().instantiate(*SessionData::statics(services()).CombText, {1, -1, 0});
    // The text destroys itself in the end, after which the plain references to it and its label
    // must not be used. The last check asks this reference instead.
    EntityRef ref = text.ref();
    Label& label = must(text.getInChildren<Label>());
    auto expectColour = [&](Color want, const char* what, float tolerance = 0.02f) {
        EXPECT_NEAR(label.color.r, want.r, tolerance) << what;
        EXPECT_NEAR(label.color.g, want.g, tolerance) << what;
        EXPECT_NEAR(label.color.b, want.b, tolerance) << what;
    };
    // Fifteen frames are a quarter of a second. The checks fall at 0.25 s and 0.5 s, where the
    // colours are fully reached, and at 43 frames, where green is only approached, which is why
    // that one gets the wider tolerance.
    frames(15);
    expectColour({1, 0, 0, 1}, "red after 0.25 s");
    frames(15);
    expectColour({0, 1, 1, 1}, "cyan after 0.5 s");
    EXPECT_NEAR(text.position().y, -0.25f, 1e-3f) << "0.75 higher after 0.5 s";
    EXPECT_NEAR(text.opacity(), 1.0f, 1e-3f) << "the fade begins at 0.5 s";
    // The label sits on the entity's screen point, wherever the camera goes.
    must(scene().find<Camera>()).entity().setPosition({-2, 1, -10});
    frames(1);
    const Vec2 screen = screenOf(text.position());
    EXPECT_NEAR(must(text.getInChildren<UiRect>()).screenPosition().x, screen.x, 0.5f);
    EXPECT_NEAR(must(text.getInChildren<UiRect>()).screenPosition().y, screen.y, 0.5f);
    frames(12);
    expectColour({0, 1, 0, 1}, "nearly green at 0.72 s", 0.1f);
    EXPECT_TRUE(ref) << "still there at 0.72 s";
    // This makes 47 frames, about 0.78 s. The text must therefore go between 0.72 s and 0.78 s.
    frames(4);
    EXPECT_FALSE(ref) << "gone once faded";
}

// A full drain in four seconds takes 0.25 a second off the scale. After 60 frames the timer stands
// at 0.75, while the bar, drawn before that frame's step, is one step behind at about 0.754. Only
// the width shrinks; the height stays 1.
TEST_F(CourseTest, TheComboTimeBarRunsDownOnceInFourSeconds) {
    loadScene(R"({"entities": [
      {"name": "Canvas", "components": [{"type": "CanvasRoot"}], "children": [
        {"name": "Combo", "children": [{"name": "Bar", "components": [{"type": "UiRect", "size": [600, 40]}]}]}]},
      {"name": "Timer", "components": [{"type": "ComboTime", "combo": "Canvas/Combo", "_comboTime": "Canvas/Combo/Bar"}]}]})");
    ComboTime& timer = must(scene().find<ComboTime>());
    Entity& bar = must(scene().findPath("Canvas/Combo/Bar"));
    frames(60);
    EXPECT_NEAR(timer.scale, 0.75f, 1e-3f);
    EXPECT_NEAR(bar.localScale().x, 0.75f + 0.25f / 60, 1e-3f) << "the bar shows the value before this frame's drain";
    EXPECT_EQ(bar.localScale().y, 1.0f);
    EXPECT_TRUE(must(scene().findPath("Canvas/Combo")).activeSelf());
    frames(180);
    // Two frames beyond the four seconds leave room for rounding over 240 small steps and for the
    // bar to be switched off. The scale must then be exactly 0, so it may not run below zero.
    frames(2);
    EXPECT_EQ(timer.scale, 0.0f);
    EXPECT_FALSE(must(scene().findPath("Canvas/Combo")).activeSelf());
}

// ---- chunk variation and clean-up ------------------------------------------------------------

class VariationTest : public CourseTest {
protected:
    Entity* find(const std::string& path) { return scene().findPath(path); }
    /// Switches `e` on with the shared source seeded so that its rolls come out as `wanted`.
    void activateRolling(Entity& e, const std::function<bool(Random&)>& wanted) {
        // The random source is shared by the whole game, so it is seeded directly before the
        // switch-on. Any other draw in between would shift the sequence and the component would
        // get other rolls than the ones asked for.
        services().random->seed(seedWhere(wanted));
        e.setActive(true);
    }
};

// The first roll decides whether there is an obstacle at all, with 89 failing and 90 passing, and
// the second picks which of the three. The cases sit on both sides of that limit and reach each
// wall once.
TEST_F(VariationTest, AGoodRollSwitchesOnExactlyOneObstacleInTheNextFrameAndNeverASecond) {
    struct Case {
        const char* roll;
        std::function<bool(Random&)> wanted;
        int switchedOn;  // -1: none
    } cases[] = {
        {"89", [](Random& r) { return r.range(0, 100) == 89; }, -1},
        {"90, first", [](Random& r) { return r.range(0, 100) == 90 && r.range(0, 3) == 0; }, 0},
        {"90 up, second", [](Random& r) { return r.range(0, 100) >= 90 && r.range(0, 3) == 1; }, 1},
        {"99, third", [](Random& r) { return r.range(0, 100) == 99 && r.range(0, 3) == 2; }, 2},
    };
    const char* walls[] = {"Wall A", "Wall B", "Wall C"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.roll);
        clearScene();
        loadScene(R"({"entities": [{"name": "Chunk", "tag": "Chunk", "children": [
          {"name": "Variance", "active": false, "components": [
            {"type": "Variance", "obstacles": ["Chunk/Wall A", "Chunk/Wall B", "Chunk/Wall C"]}]},
          {"name": "Wall A", "active": false}, {"name": "Wall B", "active": false},
          {"name": "Wall C", "active": false}, {"name": "End", "position": [10, 0]}]}]})");
        Entity& variance = must(must(find("Chunk")).childAny("Variance"));
        // Gives the indices of the walls that are on, so one comparison shows both that the right
        // one came on and that no other did.
        auto on = [&] {
            std::vector<int> out;
            for (int w = 0; w < 3; ++w)
                if (must(must(find("Chunk")).childAny(walls[w])).activeSelf()) out.push_back(w);
            return out;
        };
        activateRolling(variance, c.wanted);
        EXPECT_TRUE(on().empty()) << "the roll acts in the next frame";
        frames(1);
        const std::vector<int> expected = c.switchedOn < 0 ? std::vector<int>{} : std::vector<int>{c.switchedOn};
        EXPECT_EQ(on(), expected);
        // The flag is set by a successful roll and left clear by a failed one, matching what
        // happens when the chunk becomes active again below.
        EXPECT_EQ(must(variance.get<Variance>()).isEnabled, c.switchedOn >= 0);
        frames(30);
        EXPECT_EQ(on(), expected) << "a failed roll is not repeated";

        // Becoming active again: a failed chunk rolls anew, a varied one never adds another.
        variance.setActive(false);
        // These rolls would pass and pick the third wall. After a failed first try that is just
        // what must happen, while a chunk that already has its wall must ignore them and keep the
        // one it had.
        activateRolling(variance, [](Random& r) { return r.range(0, 100) == 95 && r.range(0, 3) == 2; });
        frames(1);
        if (c.switchedOn < 0)
            EXPECT_EQ(on(), std::vector<int>{2});
        else
            EXPECT_EQ(on(), expected);
    }
}

class FlyMarkerTest : public VariationTest {
protected:
    /// A chunk at (3, 0) holding an inactive fly marker 1 right of it and 2 up, turned 10°.
    Entity& load(bool allowSpecial, bool disableMovement) {
        // The chunk is at (3, 0) and the marker at (1, 2) within it, so the marker's world
        // position is (4, 2). The marker starts inactive, which lets the test seed the random
        // source before the marker rolls.
        clearScene();
        loadScene(std::string(R"({"entities": [{"name": "Chunk", "tag": "Chunk", "position": [3, 0], "children": [
          {"template": "templates/course/flyMarker", "name": "Marker", "active": false, "position": [1, 2],
           "rotation": 10, "set": {"SpawnAFly": {"allowSpecialFlySpawn": )") +
                  (allowSpecial ? "true" : "false") + R"(, "disableMovement": )" +
                  (disableMovement ? "true" : "false") + R"(}}},
          {"name": "End", "position": [10, 0]}]}]})");
        return must(must(find("Chunk")).childAny("Marker"));
    }
    /// The insects the marker made, beside itself in its chunk.
    std::vector<Entity*> madeFlies() {
        std::vector<Entity*> out;
        // Insects are recognised by their FlyLogic component, so the marker and the "End" beside
        // them are left out.
        for (Entity* e : must(find("Chunk")).children())
            if (e->get<FlyLogic>()) out.push_back(e);
        return out;
    }
};

// The first roll makes an insect from 70 upwards. If the special one is allowed, a second roll
// follows: 120 still gives the ordinary fly and 121 the aviator. The second roll is taken only
// when it can matter, so a failed first roll, or a marker without the special one, uses a single
// draw.
TEST_F(FlyMarkerTest, TheRollsDecideBetweenNothingTheFlyAndTheAviator) {
    struct Case {
        const char* roll;
        bool allowSpecial;
        std::function<bool(Random&)> wanted;
        int draws;         // rolls the marker takes from the shared source
        const char* made;  // nullptr: nothing
    } cases[] = {
        {"69", false, [](Random& r) { return r.range(0, 100) == 69; }, 1, nullptr},
        {"70", false, [](Random& r) { return r.range(0, 100) == 70; }, 1, "fly"},
        {"70, special allowed, 120", true, [](Random& r) { return r.range(0, 100) == 70 && r.range(0, 150) == 120; }, 2,
         "fly"},
        {"99, special allowed, 121", true, [](Random& r) { return r.range(0, 100) == 99 && r.range(0, 150) == 121; }, 2,
         "aviator"},
        {"69, special allowed", true, [](Random& r) { return r.range(0, 100) == 69; }, 1, nullptr},
        {"70, special not allowed, a second roll that would be 149", false,
         [](Random& r) { return r.range(0, 100) == 70 && r.range(0, 150) == 149; }, 1, "fly"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.roll);
        Entity& marker = load(c.allowSpecial, false);
        uint64_t seed = seedWhere(c.wanted);
        services().random->seed(seed);
        marker.setActive(true);
        EXPECT_FALSE(must(marker.get<Sprite>()).visible) << "the marker is for the designer only";
        // The rolls taken, and no more: the next draw is the one after them.
        Random replay(seed);
        // A second generator with the same seed takes the draws the marker should have taken. If
        // both then give the same next number, the marker took exactly that many. The wide range
        // of that last draw makes a chance match very unlikely.
        replay.range(0, 100);
        if (c.draws == 2) replay.range(0, 150);
        EXPECT_EQ(services().random->range(0, 1 << 30), replay.range(0, 1 << 30));

        const std::vector<Entity*> flies = madeFlies();
        if (!c.made) {
            EXPECT_TRUE(flies.empty());
            continue;
        }
        ASSERT_EQ(flies.size(), 1u);
        Entity& fly = *flies[0];
        const auto kind = std::string(c.made) == "fly" ? FlyLogic::bugType::fly : FlyLogic::bugType::aviator;
        EXPECT_EQ(must(fly.get<FlyLogic>()).type, kind);
        // The insect belongs to the chunk and not to the marker, so it goes wherever its chunk
        // goes.
        EXPECT_EQ(fly.parent(), find("Chunk"));
        EXPECT_EQ(fly.position(), marker.position());
        EXPECT_FLOAT_EQ(fly.rotation(), marker.rotation());
        EXPECT_EQ(must(fly.get<FlyLogic>()).moveType, FlyLogic::movementType::figure8);
    }
}

TEST_F(FlyMarkerTest, AMarkerThatDisablesMovementMakesAFlyThatHoversAndRidesItsChunk) {
    Entity& marker = load(false, true);
    activateRolling(marker, [](Random& r) { return r.range(0, 100) >= 70; });
    ASSERT_EQ(madeFlies().size(), 1u);
    Entity& fly = *madeFlies()[0];
    EXPECT_EQ(must(fly.get<FlyLogic>()).moveType, FlyLogic::movementType::none);
    frames(60);
    // Compared exactly after a second of frames: a hovering fly must not drift at all. Moving the
    // chunk from x = 3 to x = 5 then has to carry it from 4 to 6.
    EXPECT_EQ(fly.position(), (Vec3{4, 2, 0}));
    must(find("Chunk")).setPosition({5, 0, 0});
    frames(1);
    EXPECT_EQ(fly.position(), (Vec3{6, 2, 0})) << "it hovers where its chunk takes it";
}

class SwitchTest : public VariationTest {
protected:
    /// The frog at (0, 0.5) above a switch area, and what the switch lists: a block 3 behind, a
    /// plank whose centre is behind but whose end reaches past the frog, a block 3 ahead, one
    /// already off, and a whole chunk far behind.
    void load() {
        // The trigger area reaches from y = -1 to y = 0, just below the frog. The plank is 1.5
        // wide around x = -0.5 and so spans -1.25 to 0.25, past the frog at x = 0. The old chunk's
        // "End" lies at -20 + 8 = -12.
        loadScene(pond({0, 0.5f}, R"(,
          {"name": "Switch", "layer": "Trigger", "position": [0, -0.5], "components": [
            {"type": "BoxCollider", "isTrigger": true, "size": [2, 1]},
            {"type": "DisableObjects", "instances": ["Behind", "Straddling", "Ahead", "Off", "OldChunk"]}]},
          {"name": "Behind", "position": [-3, -3], "components": [{"type": "BoxCollider", "size": [1, 1]}]},
          {"name": "Straddling", "position": [-0.5, -3], "components": [{"type": "BoxCollider", "size": [1.5, 0.3]}]},
          {"name": "Ahead", "position": [3, -3], "components": [{"type": "BoxCollider", "size": [1, 1]}]},
          {"name": "Off", "active": false, "position": [-5, -3]},
          {"name": "OldChunk", "tag": "Chunk", "position": [-20, 0], "children": [{"name": "End", "position": [8, 0]}]})"));
    }
    bool on(const std::string& name) { return must(find(name)).activeSelf(); }
    PlayerScript& frog() { return must(scene().find<PlayerScript>()); }
};

TEST_F(SwitchTest, TheFrogEnteringSwitchesOffWhatLiesBehindItAndNothingThatReachesIt) {
    load();
    // Holds the frog above the area, so that nothing but the direct call with the stone can reach
    // the switch in this part.
    frog().rb->setBodyType(BodyType::Kinematic);
    Entity& stone = scene().createEntity("Stone");
    stone.setPosition({-10, 10, 0});
    auto& stoneBox = stone.add<BoxCollider>();
    must(must(find("Switch")).get<DisableObjects>()).onTriggerEnter(stoneBox);
    for (const char* name : {"Behind", "Straddling", "Ahead", "OldChunk"})
        EXPECT_TRUE(on(name)) << name << ": only the frog switches";
    scene().destroy(&stone);

    // Real physics: the frog drops into the area.
    frog().rb->setBodyType(BodyType::Dynamic);
    LogCapture log;
    // The frog is dynamic again and falls by itself, so here the physics step has to report the
    // entry. It has 60 frames, one second, to do so.
    ASSERT_TRUE(runUntil([&] { return !on("Behind"); }, 60));
    EXPECT_TRUE(on("Straddling")) << "it reaches past the frog";
    EXPECT_TRUE(log.contains("DisableObjects: Straddling still reaches the frog and stays"));
    EXPECT_TRUE(on("Ahead"));
    EXPECT_FALSE(on("Off"));
    EXPECT_FALSE(on("OldChunk"));

    // The switched-off chunk is the spawner's to free once far enough behind, like its own.
    EntityRef old = must(find("OldChunk")).ref();
    // The argument is the x from which the distance is measured, so the frog need not move: 17.9 +
    // 12 = 29.9 is kept and 18.1 + 12 = 30.1 is freed, which puts the limit at about 30.
    must(scene().find<BrainScript>()).freeChunksFarBehind(17.9f);
    frames(1);
    EXPECT_TRUE(old) << "its end 29.9 behind: kept";
    must(scene().find<BrainScript>()).freeChunksFarBehind(18.1f);
    frames(1);
    EXPECT_FALSE(old) << "30.1 behind: gone";
}

TEST_F(SwitchTest, EveryEntryOfTheFrogSwitchesTheListOffAgain) {
    load();
    frog().rb->setBodyType(BodyType::Kinematic);
    Collider& frogBox = must(frog().entity().get<Collider>());
    DisableObjects& sw = must(must(find("Switch")).get<DisableObjects>());
    sw.onTriggerEnter(frogBox);
    EXPECT_FALSE(on("Behind"));
    // Something else may switch a listed object on again between two entries. The second entry
    // must switch it off once more, so the switch may not remember that it has already fired.
    must(find("Behind")).setActive(true);
    sw.onTriggerEnter(frogBox);
    EXPECT_FALSE(on("Behind"));
    EXPECT_EQ(sw.instances.size(), 5u) << "the list is kept";
    // The frog far on: the plank now lies wholly behind it.
    frog().entity().setPosition({2, 0.5f, 0});
    sw.onTriggerEnter(frogBox);
    EXPECT_FALSE(on("Straddling"));
    EXPECT_TRUE(on("Ahead")) << "1 ahead of the frog's new place";
}

TEST_F(VariationTest, AnAnimationRemovesItsOwnEntityAfterTheDelayItGives) {
    loadScene(R"({"entities": [{"name": "Keeper", "components": [{"type": "DestroyThisObject"}]}]})");
    EntityRef keeper = must(find("Keeper")).ref();
    // The delay counts from this call. The checks stand at 54 and 62 frames, a little to either
    // side of the 60 that make one second, so they do not hang on the exact frame.
    must(keeper.get()->get<DestroyThisObject>()).DestroyThis(1.0f);
    frames(54);
    EXPECT_TRUE(keeper) << "0.9 s";
    frames(8);
    EXPECT_FALSE(keeper) << "1.03 s";

    // The catch effect's own clip calls it: gone a little after its ring has faded.
    std::string error;
    const EntityTemplate* poofTemplate = services().assets->findTemplate("templates/fx/poof", error);
    ASSERT_TRUE(poofTemplate) << error;
    // Here the test never calls DestroyThis itself; the effect has to remove itself while it
    // plays. It is still there after 30 frames and must be gone after 39.
    EntityRef poof = scene().instantiate(*poofTemplate, {0, 0, 0}).ref();
    frames(30);
    EXPECT_TRUE(poof) << "0.5 s";
    frames(9);
    EXPECT_FALSE(poof) << "0.65 s";
}
}  // namespace
}  // namespace lh::test
