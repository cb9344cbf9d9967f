// The journey through the course: where on it the frog is (the stage of its chunk and the laps of
// the light after the castle), the light that changes with the distance after the castle, and
// the welcome at the castle's keep.
#include <algorithm>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "app/Game.h"
#include "app/Report.h"
#include "app/RunStats.h"
#include "course/BrainScript.h"
#include "course/CoursePlace.h"
#include "course/ScorePop.h"
#include "course/TimeOfDay.h"
#include "frog/PlayerScript.h"
#include "objects/CastleArrival.h"
#include "platform/audio/AudioEventLog.h"
#include "platform/audio/AudioSystem.h"
#include "platform/physics/Body.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Sprite.h"
#include "state/SessionData.h"

namespace lh::test {
namespace {

float luminance(Color c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

/// The real play scene with the course built out to `chunks` chunks.
class JourneyTest : public GameFixture {
protected:
    void build(int chunks) {
        game->load();
        frames(1);
        brain = scene().find<BrainScript>();
        ASSERT_NE(brain, nullptr);
        while (brain->chunks_spawned < chunks)
            brain->Spawn();
    }
    /// x at `through` (0 to 1) of chunk `n` (1 for the first).
    float xIn(int n, float through) const {
        const std::deque<float>& s = brain->chunkStarts();
        const int i = n - brain->firstStartKept();
        const float end = i + 1 < static_cast<int>(s.size()) ? s[i + 1] : brain->previous_position.x;
        return s[i] + through * (end - s[i]);
    }
    /// Puts the frog at `x`, high over the course, and lets one frame see it there.
    void frogAt(float x) {
        PlayerScript* player = scene().find<PlayerScript>();
        ASSERT_NE(player, nullptr);
        player->entity().setPosition({x, 3, 0});
        if (Body* body = player->entity().get<Body>()) body->setVelocity({0, 0});
        frames(1);
    }
    Sprite& sprite(const char* path) { return must(must(scene().findPath(path)).get<Sprite>()); }
    BrainScript* brain = nullptr;
};

TEST_F(JourneyTest, ThePlaceOfAPointNamesItsChunkTheStageOfThatChunkAndTheLapAfterTheCastle) {
    // The course keeps the starts of its last chunks only: the early cases are asked while
    // their chunks are still among them, the later ones once the course has run far on.
    build(31);
    const float lap = static_cast<float>(CoursePlace::kChunksPerLap);
    struct Case {
        int chunk;
        float through;
        int stage, lap;
        float phase;
    } cases[] = {
        {1, 0.5f, 0, 0, 0},
        {3, 0.9f, 0, 0, 0},
        {4, 0.1f, 1, 0, 0},
        {12, 0.5f, 1, 0, 0},
        {13, 0.0f, 2, 0, 0},
        {24, 0.99f, 2, 0, 0},
        {25, 0.5f, 3, 0, 0},
        {26, 0.5f, 4, 0, 0},
        {27, 0.2f, 5, 0, 0},
        {30, 0.8f, 5, 0, 0},
        {31, 0.5f, 6, 0, 0},
        {32, 0.5f, 2, 1, 0.5f / lap},
        {44, 0.0f, 2, 1, 12 / lap},
        {55, 0.75f, 2, 1, 23.75f / lap},
        {56, 0.25f, 2, 2, 0.25f / lap},
        {80, 0.5f, 2, 3, 0.5f / lap},
    };
    auto check = [&](int upTo) {
        for (const Case& c : cases) {
            if (c.chunk > upTo || c.chunk < brain->firstStartKept()) continue;
            SCOPED_TRACE("chunk " + std::to_string(c.chunk) + " at " + std::to_string(c.through));
            const CoursePlace p = CoursePlace::at(*brain, xIn(c.chunk, c.through));
            EXPECT_EQ(p.chunk, c.chunk);
            EXPECT_NEAR(p.through, c.through, 1e-3f);
            EXPECT_EQ(p.stage, c.stage);
            EXPECT_EQ(p.lap, c.lap);
            EXPECT_NEAR(p.lapPhase, c.phase, 1e-3f);
        }
    };
    check(31);
    // The bank behind the first origin is the first chunk.
    EXPECT_EQ(CoursePlace::at(*brain, -5).chunk, 1);

    while (brain->chunks_spawned < 90)
        brain->Spawn();
    check(90);
    EXPECT_EQ(brain->chunkStarts().size(), BrainScript::kStartsKept) << "a deep run keeps no more starts";
    // Behind the oldest start kept is that chunk; past the newest "End", the newest.
    EXPECT_EQ(CoursePlace::at(*brain, -5).chunk, brain->firstStartKept());
    const CoursePlace beyond = CoursePlace::at(*brain, brain->previous_position.x + 50);
    EXPECT_EQ(beyond.chunk, 90);
    EXPECT_EQ(beyond.through, 1.0f);
}

TEST_F(JourneyTest, TheRunReportTellsTheStageAndTheLapWhereTheFrogIs) {
    build(60);
    struct Case {
        int chunk;
        int64_t stage, lap;
    } cases[] = {{2, 0, 0}, {20, 2, 0}, {28, 5, 0}, {31, 6, 0}, {33, 2, 1}, {57, 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chunk);
        frogAt(xIn(c.chunk, 0.5f));
        game->run(game->engine().frameCount() + 1);
        EXPECT_EQ(game->stats().stage, c.stage);
        EXPECT_EQ(game->stats().lap, c.lap);
        const std::string json = game->report().toJson();
        EXPECT_NE(json.find("\"stage\": " + std::to_string(c.stage)), std::string::npos) << json;
        EXPECT_NE(json.find("\"lap\": " + std::to_string(c.lap)), std::string::npos) << json;
    }
}

TEST(TimeOfDayLight, ALapRunsFromAfternoonThroughDuskNightAndDawnToDayWithoutAJump) {
    struct Case {
        float phase;
        const char* what;
        float nightMin, nightMax;
        float washMin, washMax;
        float waterMin, waterMax;  // luminance of the water's tint
    } cases[] = {
        {0.00f, "afternoon", 0, 0.05f, 0, 0.15f, 0.9f, 1},
        {0.12f, "dusk", 0, 0.3f, 0.1f, 0.4f, 0.6f, 0.9f},
        {0.40f, "night", 1, 1, 0.5f, 1, 0, 0.55f},
        {0.68f, "dawn", 0, 0.3f, 0.05f, 0.4f, 0.6f, 0.95f},
        {0.86f, "day", 0, 0, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TimeOfDay::Light l = TimeOfDay::lightAt(c.phase);
        EXPECT_GE(l.night, c.nightMin);
        EXPECT_LE(l.night, c.nightMax);
        EXPECT_GE(l.wash.a, c.washMin);
        EXPECT_LE(l.wash.a, c.washMax);
        EXPECT_GE(luminance(l.waterTint), c.waterMin - 1e-4f);
        EXPECT_LE(luminance(l.waterTint), c.waterMax + 1e-4f);
    }
    EXPECT_GT(TimeOfDay::lightAt(0.12f).dusk, 0.9f) << "the warm sky at dusk";
    EXPECT_GT(TimeOfDay::lightAt(0.68f).dusk, 0.5f) << "and at dawn";
    EXPECT_EQ(TimeOfDay::lightAt(0.40f).dusk, 0.0f) << "none at night";

    // The light moves on by small steps wherever the frog is: no line in the course where the
    // hour changes at once, the end of a lap included.
    const int steps = 2400;  // a hundred steps a chunk
    TimeOfDay::Light before = TimeOfDay::lightAt(0);
    float worst = 0;
    for (int i = 1; i <= steps; ++i) {
        const TimeOfDay::Light now = TimeOfDay::lightAt(static_cast<float>(i) / steps);
        for (float d : {now.wash.r - before.wash.r, now.wash.a - before.wash.a, now.night - before.night,
                        now.dusk - before.dusk, now.waterTint.g - before.waterTint.g})
            worst = std::max(worst, std::fabs(d));
        before = now;
    }
    EXPECT_LT(worst, 0.01f);
    const TimeOfDay::Light start = TimeOfDay::lightAt(0), end = TimeOfDay::lightAt(1);
    EXPECT_EQ(start.wash, end.wash);
    EXPECT_EQ(start.night, end.night);
    EXPECT_EQ(start.waterTint, end.waterTint);
}

TEST_F(JourneyTest, TheNightAfterTheCastleDarkensTheBackdropsAndTheWaterAndTheDayGivesThemBack) {
    build(50);
    const float lap = static_cast<float>(CoursePlace::kChunksPerLap);
    const int nightChunk = BrainScript::firstChunkAfterCastle() + static_cast<int>(0.4f * lap);
    auto waterOf = [&](int n) {
        // The chunk whose origin is chunk n's start.
        for (Entity* chunk : scene().findAllWithTag("Chunk"))
            if (std::fabs(chunk->position().x - brain->chunkStarts()[n - brain->firstStartKept()]) < 1e-3f)
                if (Entity* w = chunk->child("Water")) return must(w->get<Sprite>()).color;
        ADD_FAILURE() << "no water in chunk " << n;
        return Color{};
    };
    auto emitting = [&] {
        int n = 0;
        for (Entity* e : must(scene().findPath("Main Camera/Fireflies")).children())
            n += must(e->get<ParticleEffect>()).isEmitting();
        return n;
    };

    frogAt(xIn(nightChunk, 0.5f));
    EXPECT_NEAR(sprite("Main Camera/Night Sky").color.a, 1, 1e-3f);
    EXPECT_NEAR(sprite("Main Camera/Moon").color.a, 1, 1e-3f);
    EXPECT_GE(sprite("Main Camera/Veil").color.a, 0.5f);
    EXPECT_LT(luminance(sprite("Main Camera/Veil").color), 0.2f) << "a dark wash";
    EXPECT_LT(luminance(waterOf(nightChunk)), 0.55f);
    EXPECT_LT(luminance(waterOf(nightChunk + 3)), 0.55f) << "the water ahead is in the same night";
    EXPECT_EQ(emitting(), 4) << "fireflies";

    // Back before the castle (a continue far behind): the plain day of the pond.
    frogAt(xIn(20, 0.5f));
    EXPECT_EQ(sprite("Main Camera/Night Sky").color.a, 0);
    EXPECT_EQ(sprite("Main Camera/Veil").color.a, 0);
    EXPECT_EQ(waterOf(20), Color::white());
    EXPECT_EQ(emitting(), 0);
}

// ---- the keep ------------------------------------------------------------------------------

const char* const kKeep = R"({"entities": [
  {"name": "Main Camera", "position": [5, 0, -10], "components": [{"type": "Camera"}]},
  {"name": "SessionData", "components": [{"type": "SessionData"}]},
  {"name": "AudioManager", "components": [{"type": "AudioManager", "sounds": [
    {"name": "HighscoreSFX", "clip": "sounds/HighscoreSFX"}]}]},
  {"name": "Floor", "position": [-20, -3, 0], "components": [{"type": "BoxCollider", "size": [4, 1]}]},
  {"template": "templates/frog", "name": "Frog", "position": [-20, -2.25, 0]},
  {"template": "chunks/castle/keep", "name": "Keep"}
]})";

class KeepTest : public GameFixture {
protected:
    KeepTest() {
        loadScene(kKeep);
        frames(3);
    }
    Entity* arrival() { return scene().findPath("Keep/Arrival"); }
    /// Puts `body` inside the arrival's area, high over the keep as a lob passing it would be.
    void passTheKeep(Body& body) {
        body.setPosition({6.6f, 4.0f});
        body.setVelocity({0, 0});
        frames(2);
    }
    std::vector<Entity*> banners() {
        std::vector<Entity*> out;
        for (const char* name : {"Banner 1", "Banner 2", "Banner 3", "Banner 4"})
            out.push_back(must(scene().findPath("Keep")).childAny(name));
        return out;
    }
    int confetti() {
        int n = 0;
        for (Entity* r : scene().roots())
            n += r->name() == "Confetti";
        return n;
    }
    AudioEventLog& sounds() { return *services().audio->eventLog(); }
};

TEST_F(KeepTest, TheFrogPassingTheKeepIsWelcomedOnceWithTheFanfareBannersAndConfetti) {
    ASSERT_NE(arrival(), nullptr);
    for (Entity* b : banners()) {
        ASSERT_NE(b, nullptr);
        EXPECT_FALSE(b->activeSelf()) << b->name() << " is rolled up until the frog arrives";
    }
    Body& frog = must(must(scene().findPath("Frog")).get<Body>());
    passTheKeep(frog);
    EXPECT_EQ(sounds().playCount("HighscoreSFX"), 1);
    EXPECT_EQ(confetti(), 1);
    EXPECT_EQ(arrival(), nullptr) << "it fires once";
    frames(90);  // every banner unrolled
    for (Entity* b : banners()) {
        EXPECT_TRUE(b->activeSelf()) << b->name();
        EXPECT_NEAR(b->localScale().y, 1, 1e-3f) << b->name() << " hangs at its full length";
    }

    frog.setPosition({-20, -2.2f});
    frames(5);
    passTheKeep(frog);
    EXPECT_EQ(sounds().playCount("HighscoreSFX"), 1) << "a second pass is no second welcome";
}

TEST_F(KeepTest, OnlyTheLivingFrogIsWelcomed) {
    // A body whose collider sits on a child tagged "Player" (not the frog's own), and a body of
    // the frog's shape that is not tagged "Player" at all.
    struct Case {
        const char* what;
        bool partTagged;
    } cases[] = {{"a Player-tagged part without a body of its own", true}, {"an untagged body", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Entity& carrier = scene().createEntity(std::string("Carrier ") + c.what);
        carrier.setPosition({-10, 0, 0});
        Body& body = carrier.add<Body>();
        Entity& part = scene().createEntity("Part");
        if (c.partTagged) part.setTag("Player");
        part.setLayer("Player");
        part.setParent(&carrier, false);
        part.add<BoxCollider>().size = {0.3f, 0.3f};
        frames(1);
        passTheKeep(body);
        frames(10);
        EXPECT_EQ(sounds().playCount("HighscoreSFX"), 0);
        EXPECT_NE(arrival(), nullptr);
        scene().destroy(&carrier);
        frames(1);
    }
    passTheKeep(must(must(scene().findPath("Frog")).get<Body>()));
    EXPECT_EQ(sounds().playCount("HighscoreSFX"), 1) << "while the frog itself is";
}

// ---- the score's hop ------------------------------------------------------------------------

class ScorePopTest : public GameFixture {
protected:
    ScorePopTest() {
        loadScene(R"({"entities": [{"name": "HUD", "components": [{"type": "CanvasRoot"}], "children": [
          {"name": "Score", "components": [{"type": "UiRect", "size": [900, 200]}, {"type": "ScorePop"}]}]}]})");
        frames(2);
    }
    Entity& label() { return must(scene().findPath("HUD/Score")); }
    int& score() { return SessionData::statics(services()).score; }
    /// The largest scale the label reaches over `n` frames, and its scale at the end.
    std::pair<float, float> watch(int n) {
        float top = 0;
        for (int i = 0; i < n; ++i) {
            frames(1);
            top = std::max(top, label().localScale().x);
        }
        return {top, label().localScale().x};
    }
};

TEST_F(ScorePopTest, TheScoreHopsOnceWhenItRisesAndComesBackToRest) {
    const ScorePop& pop = must(label().get<ScorePop>());
    const int hop = static_cast<int>(std::ceil(pop.popSeconds * 60)) + 2;
    struct Case {
        const char* what;
        int change;
        bool hops;
    } cases[] = {{"a point", 1, true},
                 {"a landing with two jumped markers", 5, true},
                 {"nothing", 0, false},
                 {"a new run", -20, false}};
    score() = 30;
    frames(hop);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        score() += c.change;
        const auto [top, end] = watch(hop);
        if (c.hops) {
            EXPECT_NEAR(top, pop.popScale, 0.01f);
        } else {
            EXPECT_EQ(top, 1.0f);
        }
        EXPECT_EQ(end, 1.0f) << "back at rest";
    }
    // Points close together restart the hop instead of growing it.
    score() += 1;
    frames(3);
    score() += 1;
    const auto [top, end] = watch(hop);
    EXPECT_LE(top, pop.popScale + 1e-4f);
    EXPECT_EQ(end, 1.0f);
}

}  // namespace
}  // namespace lh::test
