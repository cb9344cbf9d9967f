// The frog's death: the death triggers of the water and the hazards, the frightened face, the
// dead body, and the respawn at the checkpoint.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <set>

#include "GameFixture.h"
#include "camera/CameraShake.h"
#include "course/ChunkTemplate.h"
#include "course/ResetGameScript.h"
#include "frog/AimLine.h"
#include "frog/AnchorBehavior.h"
#include "frog/BodyScript.h"
#include "frog/PlayerScript.h"
#include "objects/DeathCheck.h"
#include "platform/audio/AudioEventLog.h"
#include "platform/audio/AudioSystem.h"
#include "platform/physics/Body.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/Picture.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Scene.h"
#include "state/SessionData.h"

namespace lh::test {
namespace {

using Strings = std::vector<std::string>;

// A camera that shakes, a short floor whose top is at y = -2.5 with the frog on it at x = 0,
// the water all along the course, the game-over screen (closed), the sounds of dying and,
// unless `session` is null, the session data with those fields.
std::string pond(const std::string& extra = "", const char* session = "") {
    std::string json = R"({"entities": [)";
    if (session)
        json += R"({"name": "SessionData", "components": [{"type": "SessionData")" + std::string(session) + "}]},";
    return json + R"(
      {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}, {"type": "CameraShake"}]},
      {"name": "AudioManager", "components": [{"type": "AudioManager", "sounds": [
        {"name": "Hurt", "clip": "sounds/Hurt"}, {"name": "Woe", "clip": "sounds/Woe"},
        {"name": "Splash", "clip": "sounds/Splash"}, {"name": "WaterSplash", "clip": "sounds/WaterSplash"}]}]},
      {"name": "Floor", "position": [0, -3, 0], "components": [{"type": "BoxCollider", "size": [3, 1]}]},
      {"template": "templates/frog", "name": "Frog", "position": [0, -2.25, 0]},
      {"template": "templates/course/waterLine", "name": "Water", "position": [0, -5.75, -1],
       "set": {"Sprite": {"size": [60, 2]}, "BoxCollider": {"size": [60, 1.7]}}},
      {"name": "Game Over", "active": false},
      {"name": "Game", "components": [{"type": "ResetGameScript", "overScreen": "Game Over"}]})" +
           extra + "]}";
}

// A kill area of the cause, parked out of the way until a test moves it.
std::string hazard(const std::string& cause) {
    return R"(, {"template": "templates/course/hazardArea", "name": "Hazard", "position": [-20, 0],
                 "set": {"DeathCheck": {"deathType": ")" +
           cause + R"("}}})";
}

// Every counter a death can raise, in the order of the causes.
constexpr std::array<int SessionData::*, 8> kCounters = {
    &SessionData::totalDeaths, &SessionData::deathByWater, &SessionData::deathBySpider, &SessionData::deathByChomp,
    &SessionData::deathByVine, &SessionData::deathBySnail, &SessionData::deathByFish,   &SessionData::deathByBee,
};
using Counts = std::array<int, kCounters.size()>;

class DeathTest : public GameFixture {
protected:
    PlayerScript& frog() { return must(must(scene().findPath("Frog")).get<PlayerScript>()); }
    SessionData& session() { return must(scene().find<SessionData>()); }
    AudioEventLog& sounds() { return *services().audio->eventLog(); }
    bool gameOverOpen() { return must(scene().findPath("Game Over")).activeSelf(); }
    float shake() { return must(scene().find<CameraShake>()).shakeDuration; }

    void clearScene() {
        for (Entity* r : std::vector<Entity*>(scene().roots()))
            scene().destroy(r);
        scene().endFrame();
    }
    void load(const std::string& json) {
        clearScene();
        loadScene(json);
        frames(3);  // the frog settles on the floor
        sounds().clearEvents();
    }

    Counts counts() {
        Counts c{};
        for (size_t i = 0; i < kCounters.size(); ++i)
            c[i] = session().*kCounters[i];
        return c;
    }
    std::vector<Entity*> rootsNamed(const std::string& name) {
        std::vector<Entity*> out;
        for (Entity* r : scene().roots())
            if (r->name() == name && !r->isDestroyed()) out.push_back(r);
        return out;
    }
    std::vector<Entity*> bodies() { return rootsNamed("DeadFrog"); }
    /// Drops the frog from (x, 0) with no speed.
    void dropFrog(float x) {
        frog().rb->setPosition({x, 0});
        frog().rb->setVelocity({0, 0});
    }
    bool runUntilDeathCounted(const Counts& before, int limit = 120) {
        return runUntil([&] { return session().totalDeaths != before[0]; }, limit);
    }
};

// ---- hazards --------------------------------------------------------------------------------

TEST_F(DeathTest, AHazardCountsItsCauseAndKillsOnlyAVulnerableFrog) {
    struct Case {
        const char* cause;
        int iframes;
        int counter;  // index into kCounters raised besides totalDeaths; -1 for none
        bool dies;
    } cases[] = {
        {"spider", 0, 2, true},
        {"spider", 50, 2, false},
        {"chomp", 0, 3, true},
        {"vines", 0, 4, true},
        {"snail", 0, 5, true},
        {"fishes", 0, 6, true},
        {"bee", 50, 7, false},
        {"none", 0, -1, true},
        // A kill area that names the water as its cause is still no water: it counts no cause.
        {"water", 0, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cause << ", iframes " << c.iframes);
        load(pond(hazard(c.cause)));
        Entity& area = must(scene().findPath("Hazard"));
        frog().iframes = c.iframes;
        Counts expected = counts();
        expected[0] += 1;
        if (c.counter >= 0) expected[c.counter] += 1;

        area.setPosition(frog().entity().position());
        ASSERT_TRUE(runUntilDeathCounted(counts(), 10));
        const double diedAt = now();
        EXPECT_EQ(counts(), expected);
        EXPECT_FLOAT_EQ(shake(), 0.2f);
        EXPECT_FALSE(gameOverOpen());
        if (!c.dies) {
            EXPECT_TRUE(frog().entity().activeSelf());
            EXPECT_TRUE(bodies().empty());
            EXPECT_TRUE(sounds().playedNames().empty());
            frames(60);
            EXPECT_EQ(counts(), expected) << "staying inside counts nothing more";
            EXPECT_FALSE(gameOverOpen());
            continue;
        }
        EXPECT_FALSE(frog().entity().activeSelf());
        EXPECT_EQ(bodies().size(), 1u) << "killed once";
        EXPECT_EQ(rootsNamed("WallBump").size(), 1u);
        EXPECT_EQ(sounds().playedNames(), Strings{"Hurt"}) << "the trigger itself makes no sound";
        // The body opens the game-over screen 0.55 s after the death.
        ASSERT_TRUE(runUntil([&] { return gameOverOpen(); }, 60));
        EXPECT_NEAR(now() - diedAt, 0.55, 1.5 / 60);
        EXPECT_EQ(counts(), expected);
    }
}

TEST_F(DeathTest, OnlyTheFrogDiesAndOnlyBodiesSplash) {
    // A box dropped onto a trigger, tagged as given: nothing but a dead body falling into water
    // has any effect.
    struct Case {
        const char* tag;
        bool intoWater;
        bool splashes;
    } cases[] = {
        {"", true, false}, {"", false, false}, {"Body", false, false}, {"Slingshot", true, false}, {"Body", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "\"" << c.tag << "\" into " << (c.intoWater ? "water" : "a spider area"));
        load(pond(hazard("spider") + R"(, {"name": "Box", "tag": ")" + std::string(c.tag) +
                  R"(", "layer": "Body", "position": [6, 0],
                       "components": [{"type": "Body", "mass": 1}, {"type": "BoxCollider", "size": [0.3, 0.3]}]})"));
        if (!c.intoWater) must(scene().findPath("Hazard")).setPosition({6, -2, 0});
        const Counts before = counts();
        Entity& box = must(scene().findPath("Box"));
        // Into the water, or past the spider area but not yet down to the water.
        const float below = c.intoWater ? -5.5f : -3.5f;
        ASSERT_TRUE(runUntil([&] { return box.position().y < below; }, 120));
        EXPECT_EQ(counts(), before);
        EXPECT_TRUE(frog().entity().activeSelf());
        EXPECT_FALSE(gameOverOpen());
        EXPECT_EQ(shake(), 0.0f);
        if (c.splashes) {
            ASSERT_EQ(rootsNamed("WaterSplash").size(), 1u);
            EXPECT_NEAR(rootsNamed("WaterSplash")[0]->position().x, 6, 1e-4f);
            EXPECT_FLOAT_EQ(rootsNamed("WaterSplash")[0]->position().y, -4.82f);
            EXPECT_EQ(sounds().playedNames(), Strings{"WaterSplash"});
        } else {
            EXPECT_TRUE(rootsNamed("WaterSplash").empty());
            EXPECT_TRUE(sounds().playedNames().empty());
        }
    }
}

// ---- water ----------------------------------------------------------------------------------

TEST_F(DeathTest, WaterKillsEvenAnInvulnerableFrogAndOpensTheGameOverAtOnce) {
    struct Case {
        int iframes;
        Strings soundsAtEntry;
        size_t impacts, bodies;
    } cases[] = {
        // Two kills: one that leaves a body, then one that leaves none.
        {0, {"Hurt", "Hurt", "Woe", "Splash"}, 2, 1},
        {150, {"Hurt", "Woe", "Splash"}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "iframes " << c.iframes);
        load(pond());
        frog().iframes = c.iframes;
        Counts expected = counts();
        expected[0] += 1;
        expected[1] += 1;

        // From this high up the frog enters fast enough that its body's hop does not lift it
        // back out of the water.
        dropFrog(5);
        ASSERT_TRUE(runUntilDeathCounted(counts()));
        EXPECT_EQ(counts(), expected);
        EXPECT_TRUE(gameOverOpen()) << "in the same step";
        EXPECT_FALSE(frog().entity().activeSelf());
        EXPECT_FLOAT_EQ(shake(), 0.2f);
        EXPECT_EQ(sounds().playedNames(), c.soundsAtEntry);
        EXPECT_EQ(rootsNamed("WallBump").size(), c.impacts);
        EXPECT_EQ(bodies().size(), c.bodies);
        ASSERT_EQ(rootsNamed("WaterSplash").size(), 1u);
        Entity& splash = *rootsNamed("WaterSplash")[0];
        EXPECT_NEAR(splash.position().x, frog().entity().position().x, 1e-4f);
        EXPECT_EQ(splash.position().y, -4.82f);
        EXPECT_EQ(splash.position().z, 0.0f);

        frames(20);
        Strings all = c.soundsAtEntry;
        if (c.bodies) all.push_back("WaterSplash");
        EXPECT_EQ(sounds().playedNames(), all) << "the body makes its own splash, once";
        EXPECT_EQ(rootsNamed("WaterSplash").size(), 1 + c.bodies);
        EXPECT_EQ(counts(), expected);
    }
}

TEST_F(DeathTest, TheDeathTriggerSwitchHoldsForTheWaterOfEveryChunk) {
    // The course's water lines come with their chunks, at the scene's root, not inside the
    // switch group; switching the group off (while a revived frog is carried back) must still
    // spare the frog, and switching it on must arm them again.
    load(pond(R"(, {"name": "Death Triggers"})"));
    Entity& group = must(scene().findPath("Death Triggers"));
    must(scene().find<ResetGameScript>()).deathTriggers = group.ref();
    group.setActive(false);
    const Counts before = counts();
    dropFrog(5);
    EXPECT_FALSE(runUntilDeathCounted(before, 90)) << "switched off, the water does not kill";
    EXPECT_TRUE(frog().entity().activeSelf());

    group.setActive(true);
    frog().entity().setActive(true);
    dropFrog(5);
    EXPECT_TRUE(runUntilDeathCounted(before, 120)) << "switched on again, it does";
}

TEST_F(DeathTest, LifetimeCountersAtTheirLargestValueStayThere) {
    // A record written after years of play must not turn its totals negative on the next death.
    constexpr int kMax = std::numeric_limits<int>::max();
    load(pond());
    session().totalDeaths = kMax;
    session().deathByWater = kMax - 1;
    dropFrog(5);
    ASSERT_TRUE(runUntil([&] { return gameOverOpen(); }, 120));
    EXPECT_EQ(session().totalDeaths, kMax);
    EXPECT_EQ(session().deathByWater, kMax);
}

// ---- the frightened face --------------------------------------------------------------------

TEST_F(DeathTest, AFrightAreaKeepsTheFrogFrightenedWhileItIsInside) {
    load(pond(R"(, {"name": "Fright", "layer": "Trigger", "position": [20, 0],
                   "components": [{"type": "BoxCollider", "isTrigger": true, "size": [2, 2]},
                                  {"type": "ChangeSpriteScript"}]})"));
    PlayerScript& f = frog();
    ASSERT_NE(f.idleOhno, f.defaultIdle);
    ASSERT_NE(f.fallOhno, f.fall);
    const auto* normalFall = f.fall;
    must(scene().findPath("Fright")).setPosition(f.entity().position());
    frames(3);
    EXPECT_EQ(f.idle, f.idleOhno);
    EXPECT_EQ(f.fall, f.fallOhno);
    // A landing puts the normal face back; inside the area it is frightened again at the next step.
    f.idle = f.defaultIdle;
    frames(3);
    EXPECT_EQ(f.idle, f.idleOhno);
    // Outside, nothing turns it back; a new copy of the sprite set does.
    must(scene().findPath("Fright")).setPosition({20, 0, 0});
    frames(3);
    EXPECT_EQ(f.idle, f.idleOhno);
    f.DoSpriteUpdate(f.sprTemp);
    EXPECT_EQ(f.fall, normalFall);
}

// ---- the dead body --------------------------------------------------------------------------

TEST_F(DeathTest, TheBodyCarriesOnTheFrogsMotionHopsOnceAndSpins) {
    load(pond());
    std::set<int> kicks;
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        frog().entity().setActive(true);
        frog().rb->setPosition({3, -1});
        frog().rb->setVelocity({3, -1});
        const size_t before = bodies().size();
        frog().KillPlayer(false);
        ASSERT_EQ(bodies().size(), before + 1);
        Entity& dead = *bodies().back();
        Body& rb = must(dead.get<Body>());
        EXPECT_EQ(dead.tag(), "Body");
        EXPECT_NEAR(dead.position().x, 3, 1e-4f);
        EXPECT_NEAR(dead.position().y, -1, 1e-4f);
        EXPECT_NEAR(rb.velocity().x, 3, 1e-4f);
        EXPECT_NEAR(rb.velocity().y, -1, 1e-4f);

        // The first step: a hop of 10 up and a whole-number kick sideways, both impulses.
        scene().runStarts();
        scene().runFixedUpdate();
        EXPECT_TRUE(must(dead.get<BodyScript>()).isDone);
        EXPECT_NEAR(rb.velocity().y, -1 + 10 / rb.mass, 1e-3f);
        const float kick = (rb.velocity().x - 3) * rb.mass;
        EXPECT_NEAR(kick, std::round(kick), 1e-3f);
        kicks.insert(static_cast<int>(std::round(kick)));
        // Later steps spin it by 2 degrees each and add nothing.
        const Vec2 v = rb.velocity();
        for (int s = 0; s < 9; ++s)
            scene().runFixedUpdate();
        EXPECT_NEAR(dead.rotation(), 20, 1e-3f);
        EXPECT_NEAR(rb.velocity().x, v.x, 1e-4f);
        EXPECT_NEAR(rb.velocity().y, v.y, 1e-4f);
    }
    EXPECT_EQ(kicks, (std::set<int>{-2, -1, 0, 1}));
}

TEST_F(DeathTest, TheBodyLeavesTheWorldOnlyOnceItHasFallenOutOfSight) {
    // A body that fell for ever stayed an awake body of the physics world through every continue
    // of the run, and made each later step dearer. It goes, but never while it can be seen: killed
    // at the top of the game's view, its hop takes it higher still.
    load(pond());
    Camera& camera = must(scene().find<Camera>());
    camera.orthographicSize = 8;
    const float viewBottom = camera.entity().position().y - camera.orthographicSize;
    const float top = camera.entity().position().y + camera.orthographicSize;
    const size_t inWorld = services().physics->counts().box2dBodies;
    frog().rb->setPosition({0, top});
    frog().rb->setVelocity({0, 0});
    frog().KillPlayer(false);
    ASSERT_EQ(bodies().size(), 1u);
    Entity* dead = bodies()[0];
    float lastSeenY = dead->position().y;
    ASSERT_TRUE(runUntil([&] {
        if (bodies().empty()) return true;
        lastSeenY = dead->position().y;
        return false;
    }, 60 * 20));
    EXPECT_LT(lastSeenY + 1, viewBottom);
    frames(1);
    EXPECT_EQ(services().physics->counts().box2dBodies, inWorld - 1);  // the frog's own body is off too
}

TEST_F(DeathTest, TheBodyWearsTheSkinAndShedsItsItem) {
    struct Case {
        const char* session;  // the session data's skin, or none
        const char* picture;  // the body's picture; nullptr: the template's own
        const char* item;
    } cases[] = {
        {", \"currentSkin\": 0", "art/frog/frog/dead", nullptr},
        {", \"currentSkin\": 3", "art/frog/boot/dead", "DroppedBoot"},
        {", \"currentSkin\": 5", "art/frog/king/dead", "DroppedCrown"},
        {", \"currentSkin\": 8", "art/frog/gold/dead", nullptr},
        {", \"currentSkin\": 9", "art/frog/frog/dead", nullptr},
        {", \"currentSkin\": 10", "art/frog/felix/dead", nullptr},
        {", \"currentSkin\": 13", "art/frog/santa/dead", "DroppedSantaHat"},
        {", \"currentSkin\": 14", nullptr, nullptr},
        {", \"currentSkin\": -1", nullptr, nullptr},
        {nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.session ? c.session : "no session data");
        // A body placed in the scene with a picture of its own, so that "unchanged" shows.
        clearScene();
        loadScene(pond(R"(, {"template": "templates/frog/body", "name": "DeadFrog", "position": [2, 1],
                            "set": {"Sprite": {"picture": "art/frog/metal/idle"}}})",
                       c.session));
        Entity& dead = must(scene().findPath("DeadFrog"));
        EXPECT_EQ(must(dead.get<Sprite>()).picture->name(), c.picture ? c.picture : "art/frog/metal/idle");
        const char* items[] = {"DroppedBoot", "DroppedCrown", "DroppedSantaHat"};
        for (const char* item : items) {
            const bool shed = c.item && std::string(c.item) == item;
            ASSERT_EQ(rootsNamed(item).size(), shed ? 1u : 0u) << item;
            if (shed) {
                EXPECT_NEAR(rootsNamed(item)[0]->position().x, 2, 1e-4f);
                EXPECT_NEAR(rootsNamed(item)[0]->position().y, 1, 1e-4f);
            }
        }
        EXPECT_TRUE(runUntil([&] { return gameOverOpen(); }, 40)) << "the game-over screen opens in every case";
    }
}

// ---- respawn --------------------------------------------------------------------------------

TEST_F(DeathTest, RespawnBringsTheFrogBackAtTheCheckpointInvulnerableFor200Frames) {
    load(pond(hazard("spider")));
    PlayerScript& f = frog();
    Entity& area = must(scene().findPath("Hazard"));
    area.setPosition(f.entity().position());
    ASSERT_TRUE(runUntil([&] { return !f.entity().activeSelf(); }, 10));
    area.setPosition({-20, 0, 0});

    const Vec3 checkpoint{0.5f, -2.25f, 0};
    f.target = must(scene().findPath("Floor")).ref();
    f.aimCountDown = true;
    f.RespawnPlayer(checkpoint);
    EXPECT_TRUE(f.entity().activeSelf());
    EXPECT_EQ(f.entity().position(), checkpoint);
    EXPECT_FALSE(f.target);
    EXPECT_FALSE(f.aimCountDown);
    EXPECT_EQ(f.iframes, 200);
    ASSERT_EQ(rootsNamed("RespawnSparkle").size(), 1u);
    EXPECT_EQ(rootsNamed("RespawnSparkle")[0]->position(), checkpoint);

    // Drawn faded and unharmed by hazards while it lasts.
    frames(1);
    EXPECT_FLOAT_EQ(f.entity().opacity(), 0.75f);
    area.setPosition(f.entity().position());
    const Counts before = counts();
    ASSERT_TRUE(runUntilDeathCounted(before, 10));
    EXPECT_TRUE(f.entity().activeSelf());
    area.setPosition({-20, 0, 0});
    ASSERT_TRUE(runUntil([&] { return f.iframes == 0; }, 200));
    frames(1);
    EXPECT_FLOAT_EQ(f.entity().opacity(), 1.0f);
    area.setPosition(f.entity().position());
    ASSERT_TRUE(runUntil([&] { return !f.entity().activeSelf(); }, 10)) << "vulnerable again";
}

// A frog killed while a part carried it (a raft never lets go of its own) comes back at its
// checkpoint on its own feet: not still riding the part away from there, nor tilted by it.
TEST_F(DeathTest, AFrogKilledWhileCarriedComesBackFreeAndUpright) {
    load(pond(hazard("spider")));
    PlayerScript& f = frog();
    Entity& raft = scene().createEntity("Raft");
    raft.setPosition(f.entity().position() - Vec3{0, 0.25f, 0});
    f.entity().setParent(&raft);
    raft.setRotation(15);
    f.KillPlayer(false);
    ASSERT_FALSE(f.entity().activeSelf());

    const Vec3 checkpoint{0.5f, -2.25f, 0};
    f.RespawnPlayer(checkpoint);
    EXPECT_EQ(f.entity().parent(), nullptr);
    EXPECT_NEAR(f.entity().rotation(), 0, 1e-4f);
    raft.setPosition(raft.position() + Vec3{3, 0, 0});
    EXPECT_EQ(f.entity().position(), checkpoint) << "the part goes on without it";
}

// ---- content --------------------------------------------------------------------------------

TEST_F(DeathTest, EveryChunkHasDeadlyWaterAlongItsWholeLength) {
    std::set<const EntityTemplate*> chunks;
    for (const char* stage : {"data/stages/opening", "data/stages/stage0", "data/stages/stage1", "data/stages/stage2",
                              "data/stages/stage3", "data/stages/stage4", "data/stages/stage5", "data/stages/stage6"})
        for (const EntityTemplate* t : services().assets->require<ChunkTemplate>(stage).Chunks)
            chunks.insert(t);
    ASSERT_FALSE(chunks.empty());
    for (const EntityTemplate* t : chunks) {
        SCOPED_TRACE(t->assetName());
        Entity& chunk = scene().instantiate(*t, {0, 0, 0});
        // The stretches of deadly water, left to right; every drawn water line is one.
        std::vector<std::pair<float, float>> spans;
        // A chunk built of pieces (the castle) carries its water in them: a piece is a direct
        // child with an "End" of its own.
        std::vector<Entity*> parts;
        for (Entity* child : chunk.children()) {
            if (!child->child("End")) parts.push_back(child);
            else parts.insert(parts.end(), child->children().begin(), child->children().end());
        }
        for (Entity* child : parts) {
            auto* sprite = child->get<Sprite>();
            const bool drawnWater = sprite && sprite->picture &&
                                    (sprite->picture->name() == "art/backdrop/water" ||
                                     sprite->picture->name() == "art/backdrop/cavernWater");
            auto* check = child->get<DeathCheck>();
            if (!drawnWater && !check) continue;
            SCOPED_TRACE(child->name());
            ASSERT_TRUE(drawnWater && check && check->isWater);
            EXPECT_NE(check->waterSplash, nullptr);
            auto* box = child->get<BoxCollider>();
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(box->isTrigger);
            EXPECT_EQ(box->size.x, sprite->size.x) << "the trigger runs as far as the water is drawn";
            const Vec3 at = child->position();
            EXPECT_NEAR(at.y + box->offset.y + box->size.y / 2, -4.9f, 0.06f) << "just under the surface";
            EXPECT_NEAR(at.y + sprite->size.y * (1 - sprite->picture->pivot().y), -4.75f, 1e-4f) << "the surface";
            EXPECT_NEAR(sprite->size.y, sprite->picture->worldSize().y, 1e-4f) << "one picture deep, never repeated";
            const float middle = at.x + box->offset.x;
            spans.push_back({middle - box->size.x / 2, middle + box->size.x / 2});
        }
        ASSERT_FALSE(spans.empty());
        std::sort(spans.begin(), spans.end());
        float reach = 0;  // the chunk begins where the previous one ended
        for (auto [left, right] : spans) {
            EXPECT_LE(left, reach + 1e-4f) << "a gap in the water";
            reach = std::max(reach, right);
        }
        EXPECT_GE(reach, must(chunk.child("End")).position().x - 1e-4f);
        scene().destroy(&chunk);
        scene().endFrame();
    }
}

TEST_F(DeathTest, AFullPullBackwardsFromTheFirstBankDrownsInViewOfWater) {
    // The course begins with a bank and water behind it. A frog shot back off the bank's end
    // once fell past the end of that water, for ever, and the game never ended.
    load(pond());
    for (const char* name : {"Water", "Floor"})
        scene().destroy(scene().findPath(name));
    scene().endFrame();
    Entity& anchor = scene().instantiate(services().assets->requireTemplate("templates/anchor"), {-40, 0, 0});
    const float fullSpeed = launchSpeed(must(anchor.get<AnchorBehavior>()).maxDragDistance,
                                        must(anchor.get<AnchorBehavior>()).maxDragDistance);
    scene().destroy(&anchor);
    const float halfViewWidth = 8.0f * 9 / 16;  // the camera swings onto the drowned frog
    for (const EntityTemplate* t : services().assets->require<ChunkTemplate>("data/stages/stage0").Chunks) {
        SCOPED_TRACE(t->assetName());
        Entity& chunk = scene().instantiate(*t, {0, 0, 0});
        scene().endFrame();
        frames(1);
        // The bank's left end: the first point from the left that a ray down meets.
        std::optional<RayHit> ground;
        float x = -30;
        for (; x < 5 && !ground; x += 0.02f)
            ground = services().physics->raycast({x, 2}, {0, -1}, 10, "Default");
        ASSERT_TRUE(ground);
        float waterLeft = 0;
        for (Entity* child : chunk.children())
            if (auto* check = child->get<DeathCheck>(); check && check->isWater)
                waterLeft = std::min(waterLeft, child->position().x - must(child->get<BoxCollider>()).size.x / 2);
        for (float degrees : {20.0f, 35.0f, 45.0f, 60.0f, 75.0f}) {
            SCOPED_TRACE(testing::Message() << degrees << " degrees");
            frog().entity().setActive(true);
            frog().iframes = 0;
            const float a = degrees * 3.14159265f / 180;
            frog().rb->setPosition({ground->point.x + 0.02f, ground->point.y + 0.26f});
            frog().rb->setVelocity({-fullSpeed * std::cos(a), fullSpeed * std::sin(a)});
            const Counts before = counts();
            ASSERT_TRUE(runUntilDeathCounted(before, 300));
            EXPECT_EQ(session().deathByWater, before[1] + 1);
            EXPECT_LE(waterLeft, frog().entity().position().x - halfViewWidth) << "water to the view's left edge";
            for (Entity* b : bodies())
                scene().destroy(b);
            scene().endFrame();
        }
        scene().destroy(&chunk);
        scene().endFrame();
    }
}

}  // namespace
}  // namespace lh::test
