// Flies: the figure-eight, hovering, catching an ordinary fly and the aviator with its aim
// assist, the bee's insect that cannot be caught, and the wing beats heard near the listener.
#include <climits>
#include <cmath>
#include <functional>
#include <numbers>

#include "GameFixture.h"
#include "SeedWhere.h"
#include "course/ResetGameScript.h"
#include "frog/PlayerScript.h"
#include "objects/FlyLogic.h"
#include "platform/audio/AudioEventLog.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Random.h"
#include "platform/physics/Body.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Label.h"
#include "state/SessionData.h"

namespace lh::test {
namespace {

// The length of one frame in seconds, needed to work out how far a single frame moves the phase.
constexpr float kFrame = 1.0f / 60;

class FlyTest : public GameFixture {
protected:
    // The template stands in for the real puff: load() points the insect's `poof` at it, and
    // poofs() recognises the result by the name "Poof".
    FlyTest() { services().assets->addTemplateText("templates/test/poof", R"({"name": "Poof"})"); }

    /// The camera at (`cameraX`, 1), the sounds, the session data, the frog held still far above,
    /// and the real insect template `kind` at (2, 1, 0.5) with `set` overriding its FlyLogic.
    void load(const std::string& kind, const std::string& set = "", float cameraX = 0) {
        // `set` is pasted right behind the `poof` value, so it must be empty or begin with a
        // comma, as in `, "speed": 0`. The insect's depth of 0.5 and rotation of 15 are
        // deliberately not zero: tests use them to see the depth flattened and the rotation handed
        // on to the poof.
        loadScene(R"({"entities": [
          {"name": "Main Camera", "position": [)" +
                  std::to_string(cameraX) + R"(, 1, -10], "components": [{"type": "Camera"}]},
          {"name": "AudioManager", "components": [{"type": "AudioManager", "sounds": [
            {"name": "Fly", "clip": "sounds/Fly"}, {"name": "Collect", "clip": "sounds/Collect"},
            {"name": "Bee_Flap", "clip": "sounds/Bee_Flap"}, {"name": "Bee_Flap_B", "clip": "sounds/Bee_Flap_B"}]}]},
          {"name": "SessionData", "components": [{"type": "SessionData"}]},
          {"template": "templates/frog", "name": "Frog", "position": [-6, 6]},
          {"template": "templates/insects/)" +
                  kind + R"(", "name": "Insect", "position": [2, 1, 0.5], "rotation": 15,
           "set": {"FlyLogic": {"poof": "templates/test/poof")" +
                  set + "}}}]}");
        // A kinematic body is not pulled by gravity, so the frog stays where a test puts it. A
        // test that wants it to fall has to make it dynamic again.
        frog().rb->setBodyType(BodyType::Kinematic);
    }

    // Looked up afresh on each call, so it stays right when a test loads the scene several times.
    // A caught insect can still be found until its frame ends, which is why tests may ask it for
    // isDestroyed() straight after the catch.
    FlyLogic& insect() { return must(must(scene().findByName("Insect")).get<FlyLogic>()); }
    PlayerScript& frog() { return must(scene().find<PlayerScript>()); }
    /// The frog's collider, the frog put where the insect is first: a catch needs their pictures
    /// to touch.
    Collider& frogCollider() {
        frog().entity().setPosition(insect().entity().position());
        return must(frog().entity().get<Collider>());
    }
    SessionData& session() { return must(scene().find<SessionData>()); }
    AudioEventLog& sounds() { return *services().audio->eventLog(); }
    // Counts only root entities, and leaves out destroyed ones because those can stay in the scene
    // until the frame ends.
    int poofs() {
        int n = 0;
        for (Entity* r : scene().roots())
            n += r->name() == "Poof" && !r->isDestroyed();
        return n;
    }
};

// `speed` holds the phase of the figure-eight in radians, not a velocity; `speedFactor` is the
// rate at which it grows. The scene starts the phase at 0 so that the first position is known.
TEST_F(FlyTest, TheFigureEightCirclesItsStartTwoWideAndOneHighInTheFlatOfTheCourse) {
    load("fly", R"(, "speed": 0)");
    frames(1);
    EXPECT_EQ(insect().initialPosition, (Vec3{2, 1, 0.5f}));
    // One frame on from phase 0: at the right end of the eight, z flattened to 0.
    const Vec3 first = insect().entity().position();
    EXPECT_NEAR(first.x, 3, 2e-3f);
    EXPECT_NEAR(first.y, 1, 2e-3f);
    EXPECT_EQ(first.z, 0);

    const float pi = std::numbers::pi_v<float>;
    // The offsets follow x = cos(phase) and y = sin(2 * phase) / 2. At pi / 4 that is (0.7071,
    // 0.5), at pi / 2 the path crosses its centre, and at pi it is at the left end, (-1, 0).
    struct Case {
        float phase;
        Vec2 offset;
    } cases[] = {
        {pi / 4, {0.7071f, 0.5f}},      {pi / 2, {0, 0}},     {3 * pi / 4, {-0.7071f, -0.5f}}, {pi, {-1, 0}},
        {5 * pi / 4, {-0.7071f, 0.5f}}, {3 * pi / 2, {0, 0}},
    };
    // All phases are set on the same insect without reloading, so a centre that drifted with the
    // insect would show up in the later cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        // The frame adds its own step to the phase.
        insect().speed = c.phase - kFrame * insect().speedFactor;
        frames(1);
        EXPECT_NEAR(insect().speed, c.phase, 1e-5f);
        const Vec3 at = insect().entity().position();
        // The size takes the frame's length times the phase, so the eight shrinks by a hair
        // as the phase grows: a few thousandths over the first turn.
        EXPECT_NEAR(at.x, 2 + c.offset.x, 5e-3f);
        EXPECT_NEAR(at.y, 1 + c.offset.y, 5e-3f);
        EXPECT_EQ(at.z, 0);
    }
    EXPECT_EQ(insect().initialPosition, (Vec3{2, 1, 0.5f})) << "the centre is taken once";
}

// 120 frames are two seconds, and at 0.5 per second the phase reaches 1. The expected place is
// then x = 2 + cos(1) = 2.540 and y = 1 + sin(2) / 2 = 1.455.
TEST_F(FlyTest, ThePhaseGrowsAtItsOwnRatePerSecondWhateverTheFrames) {
    load("fly", R"(, "speed": 0, "speedFactor": 0.5)");
    frames(120);
    EXPECT_NEAR(insect().speed, 1.0f, 1e-4f);
    const Vec3 at = insect().entity().position();
    EXPECT_NEAR(at.x, 2 + std::cos(1.0f), 1e-3f);
    EXPECT_NEAR(at.y, 1 + 0.5f * std::sin(2.0f), 1e-3f);
}

TEST_F(FlyTest, AHoveringFlyStaysPutAndIsStillCaughtByTheFrogFlyingIntoIt) {
    load("fly", R"(, "moveType": "none")");
    frames(30);
    // The depth is still 0.5 here: a hovering fly is not flattened to 0 as a circling one is. The
    // frog below is at depth 0 and catches it all the same.
    EXPECT_EQ(insect().entity().position(), (Vec3{2, 1, 0.5f}));
    // Real physics: the frog drops through the fly.
    frog().rb->setBodyType(BodyType::Dynamic);
    // The frog starts 1.2 above the fly at the same x and at rest, so falling alone has to bring
    // them together.
    frog().entity().setPosition({2, 2.2f, 0});
    frog().rb->setVelocity({0, 0});
    ASSERT_TRUE(runUntil([&] { return session().collectedFlies == 1; }, 60));
    // The catch only marks the insect as destroyed; one more frame lets the scene drop it, so that
    // the lookup by name comes back empty.
    frames(1);
    EXPECT_EQ(scene().findByName("Insect"), nullptr);
    EXPECT_EQ(session().collectedFlies, 1);
}

TEST_F(FlyTest, AFlyIsCaughtWhenThePicturesTouchAndNotAFewPixelsShortOfThat) {
    // The frog's picture reaches about 0.33 to either side of its centre, 0.34 above it and 0.28
    // below (its feet); the fly's about 0.21 across and 0.18 up and down. Where they touch the fly
    // is caught; a gap of a few pixels (0.08 units) leaves it be.
    struct Case {
        const char* where;
        // Where the fly lies as seen from the frog. The bounds are sums of the two reaches:
        // upwards 0.34 + 0.18 = 0.52, so 0.5 touches and 0.6 does not; sideways 0.33 + 0.21 =
        // 0.54; downwards 0.28 + 0.18 = 0.46.
        Vec2 flyFromFrog;
        bool caught;
    } cases[] = {
        {"just over the head, pictures touching", {0, 0.5f}, true},
        {"over the head with a gap", {0, 0.6f}, false},
        {"beside the frog, touching", {0.5f, 0}, true},
        {"beside the frog with a gap", {-0.62f, 0}, false},
        {"under the feet, touching", {0, -0.45f}, true},
        {"under the feet with a gap", {0, -0.55f}, false},
        {"off a shoulder, touching", {0.4f, 0.35f}, true},
        {"off a shoulder with a gap", {0.47f, 0.42f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        load("fly", R"(, "moveType": "none")");
        frames(1);
        const Vec3 fly = insect().entity().position();
        // The frog is moved and the fly stays, hence the subtraction: for a fly at (2, 1) and an
        // offset of (0, 0.5) the frog goes to (2, 0.5).
        frog().entity().setPosition({fly.x - c.flyFromFrog.x, fly.y - c.flyFromFrog.y, 0});
        // Physics runs in steps of 0.02 s, so a single frame of 1/60 s may hold none. Three frames
        // last 0.05 s and are sure to hold at least two.
        frames(3);
        EXPECT_EQ(session().collectedFlies, c.caught ? 1 : 0);
        // The loop walks a copy of the roots, so it does not depend on what destroy() does to the
        // scene's own list. Ending the frame then clears the entities away, and insect() in the
        // next case cannot find this one.
        for (Entity* r : std::vector<Entity*>(scene().roots())) scene().destroy(r);
        scene().endFrame();
    }
}

// The trigger handler is called directly, without physics, so that two contacts can fall in the
// same frame. The second must change nothing: one count, one pair of sounds and one poof.
TEST_F(FlyTest, CatchingAFlyCountsItOnceInTheRunAndForLifeWithTwoSoundsAndAPoof) {
    load("fly");
    frames(1);
    const int lifeBefore = session().totalFliesCollected;
    // Read before the catch and after a frame of flight, so the poof is compared with where the
    // fly is by then, not with where it was placed.
    const Vec3 at = insect().entity().position();
    insect().onTriggerEnter(frogCollider());
    insect().onTriggerEnter(frogCollider());  // a second step in the same frame
    EXPECT_EQ(session().collectedFlies, 1);
    EXPECT_EQ(session().totalFliesCollected, lifeBefore + 1);
    EXPECT_EQ(sounds().playedNames(), (std::vector<std::string>{"Fly", "Collect"}));
    const float flyPitch = sounds().lastPlay("Fly")->pitch, collectPitch = sounds().lastPlay("Collect")->pitch;
    EXPECT_TRUE(flyPitch >= 0.9f && flyPitch <= 1.1f) << flyPitch;
    EXPECT_TRUE(collectPitch >= 1.25f && collectPitch <= 1.5f) << collectPitch;
    ASSERT_EQ(poofs(), 1);
    for (Entity* r : scene().roots())
        if (r->name() == "Poof") {
            EXPECT_EQ(r->position(), at);
            EXPECT_FLOAT_EQ(r->rotation(), 15);
        }
    EXPECT_TRUE(insect().entity().isDestroyed());
    EXPECT_EQ(frog().grantAimAssist, false) << "an ordinary fly grants nothing";
}

TEST_F(FlyTest, TheLifetimeCountStopsAtTheLargestIntWhileTheRunStillCounts) {
    load("fly");
    // One more would overflow a signed int, which is undefined behaviour, so the lifetime count
    // has to stay put while the count for the run goes on.
    session().totalFliesCollected = INT_MAX;
    insect().onTriggerEnter(frogCollider());
    EXPECT_EQ(session().totalFliesCollected, INT_MAX);
    EXPECT_EQ(session().collectedFlies, 1);
}

TEST_F(FlyTest, OnlyTheFrogCatchesAFly) {
    load("fly");
    Entity& other = scene().createEntity("Stone");
    auto& box = other.add<BoxCollider>();
    insect().onTriggerEnter(box);
    EXPECT_EQ(session().collectedFlies, 0);
    EXPECT_FALSE(insect().entity().isDestroyed());
    EXPECT_EQ(sounds().playCount("Fly"), 0);
}

TEST_F(FlyTest, TheAviatorGrantsTheAssistAndSpeedsItsRunDownOnlyWhenNoAssistIsOn) {
    struct Case {
        bool assistOn;
        // Both cases start from 0.08. Without an assist the catch changes the factor to 0.8; with
        // one already on, the factor must keep its value.
        float factorAfter;
    } cases[] = {{false, 0.8f}, {true, 0.08f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assistOn);
        load("aviator");
        frames(1);
        EXPECT_EQ(insect().animator->currentState(), "Aviator");
        frog().isAimAssist = c.assistOn;
        frog().assistFactor = 0.08f;
        // A value partway through, so that a refill or a reset at the moment of the catch would
        // show.
        frog().assistedJumps = 0.5f;
        const int lifeBefore = session().totalFliesCollected;
        insect().onTriggerEnter(frogCollider());
        EXPECT_TRUE(frog().grantAimAssist);
        EXPECT_FLOAT_EQ(frog().assistFactor, c.factorAfter);
        EXPECT_EQ(frog().isAimAssist, c.assistOn) << "the refill waits for the landing";
        EXPECT_FLOAT_EQ(frog().assistedJumps, 0.5f);
        EXPECT_EQ(session().collectedFlies, 1) << "an aviator is a fly too";
        EXPECT_EQ(session().totalFliesCollected, lifeBefore + 1);
        EXPECT_EQ(sounds().playCount("Collect"), 1);
        EXPECT_TRUE(insect().entity().isDestroyed());
        for (Entity* r : std::vector<Entity*>(scene().roots()))
            scene().destroy(r);
        scene().endFrame();
        // The sound log is cleared along with the scene, so that the single "Collect" expected in
        // the next case is not added to this one's.
        sounds().clearEvents();
    }
}

// The aviator's pulse swells its picture; the catch circle keeps its size (a circle that changes
// size is rebuilt in the physics world every step).
TEST_F(FlyTest, TheAviatorsPulseSwellsItsPictureNotItsCatchCircle) {
    load("aviator");
    Entity& fly = insect().entity();
    // The picture sits on a child of the insect's entity, which is what allows it to be scaled
    // without scaling the collider on the parent.
    const Sprite* sprite = fly.getInChildren<Sprite>(true);
    ASSERT_NE(sprite, nullptr);
    const Entity* picture = &sprite->entity();
    float widest = 0;
    for (int i = 0; i < 30; ++i) {  // half the pulse: 0.36 s
        frames(1);
        // The largest scale over all frames is kept, because the test does not rely on which frame
        // the pulse peaks in.
        widest = std::max(widest, picture->lossyScale().x);
        EXPECT_FLOAT_EQ(fly.lossyScale().x, 1.0f) << "the entity of the catch circle keeps its size";
    }
    EXPECT_GT(widest, 1.1f) << "the picture pulses";
}

TEST_F(FlyTest, AnAviatorCaughtWithNoFrogToHelpStillCounts) {
    load("aviator");
    // Something tagged as the frog, without the frog's behaviour; the real frog is gone.
    PlayerScript& gone = frog();
    // Deactivating instead of destroying keeps the object alive, so `gone` can still be read at
    // the end to show that it was granted nothing.
    gone.entity().setActive(false);
    Entity& stand = scene().createEntity("StandIn");
    stand.setTag("Player");
    stand.setPosition(insect().entity().position());
    auto& box = stand.add<BoxCollider>();
    insect().onTriggerEnter(box);
    EXPECT_EQ(session().collectedFlies, 1);
    EXPECT_TRUE(insect().entity().isDestroyed());
    EXPECT_FALSE(gone.grantAimAssist);
}

// The bee's insect runs the same FlyLogic and is touched by the same frog as in the catching
// tests, so the refusal must come from the kind of insect. Counts, assist, sounds, poof and the
// insect itself are each checked.
TEST_F(FlyTest, TheFrogPassingABeesInsectChangesNothing) {
    load("bee");
    frames(1);
    const int lifeBefore = session().totalFliesCollected;
    const float factorBefore = frog().assistFactor;
    sounds().clearEvents();
    insect().onTriggerEnter(frogCollider());
    EXPECT_EQ(session().collectedFlies, 0);
    EXPECT_EQ(session().totalFliesCollected, lifeBefore);
    EXPECT_FALSE(frog().grantAimAssist);
    EXPECT_FLOAT_EQ(frog().assistFactor, factorBefore);
    EXPECT_EQ(sounds().playCount("Fly") + sounds().playCount("Collect"), 0);
    EXPECT_EQ(poofs(), 0);
    EXPECT_FALSE(insect().entity().isDestroyed());
}

// The bound is inclusive: a camera at x = 10 is exactly 8 from the insect at x = 2 and still hears
// it. Depth plays no part, since even at x = 2 the camera is 10.5 away in z. Draws up to 50 give
// the first sound and those from 51 on the second.
TEST_F(FlyTest, AWingBeatIsHeardWithinEightUnitsOfTheListenerAndTheDrawPicksTheSound) {
    struct Case {
        float cameraX;
        int draw;
        const char* heard;  // nullptr: silent
    } cases[] = {
        {2 + 8.5f, 10, nullptr}, {2 - 8.5f, 10, nullptr}, {2 + 8, 10, "Bee_Flap"},
        {2, 50, "Bee_Flap"},     {2, 51, "Bee_Flap_B"},   {2 - 7.9f, 99, "Bee_Flap_B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "camera at " << c.cameraX << ", draw " << c.draw);
        load("bee", R"(, "moveType": "none")", c.cameraX);
        frames(1);
        // The frame just run may already have played a beat from the bee's animation, which would
        // be mistaken for the one asked for below.
        sounds().clearEvents();
        // Picks a seed whose first draw from 0 to 99 is the wanted one. PlayBeeFlap must therefore
        // choose its sound with the first draw after seeding; any other use of the generator in
        // between would shift the result.
        services().random->seed(seedWhere([&](Random& r) { return r.range(0, 100) == c.draw; }));
        insect().PlayBeeFlap();
        if (!c.heard) {
            EXPECT_TRUE(sounds().playedNames().empty());
        } else {
            EXPECT_EQ(sounds().playedNames(), (std::vector<std::string>{c.heard}));
            if (!sounds().lastPlay(c.heard)) continue;
            const float pitch = sounds().lastPlay(c.heard)->pitch;
            EXPECT_TRUE(pitch >= 0.8f && pitch <= 1.25f) << pitch;
        }
        for (Entity* r : std::vector<Entity*>(scene().roots()))
            scene().destroy(r);
        scene().endFrame();
    }
}

TEST_F(FlyTest, TheBeesFlapAnimationBeatsItsWingsAloudOnlyNearTheListener) {
    load("bee", R"(, "moveType": "none")");
    sounds().clearEvents();
    frames(60);
    // The two sounds are added up because a random draw picks between them for each beat, so
    // neither count alone is predictable.
    const int near = sounds().playCount("Bee_Flap") + sounds().playCount("Bee_Flap_B");
    EXPECT_GE(near, 5) << "a beat every second stroke of the wings";
    // From 2 units away the camera goes to 10 units away, past the hearing distance. The log is
    // not cleared, so an unchanged total after another second means that no beat was added.
    must(scene().find<Camera>()).entity().setPosition({12, 1, -10});
    frames(60);
    EXPECT_EQ(sounds().playCount("Bee_Flap") + sounds().playCount("Bee_Flap_B"), near);
}

// Kept apart from FlyTest because it loads the game's own scene, with none of the small test scene
// or the replaced poof.
class PlaySceneFlyTest : public GameFixture {};

TEST_F(PlaySceneFlyTest, InThePlaySceneACaughtFlyCountsForTheRunAndTheGameOverScreenShowsIt) {
    game->load();
    frames(60);
    auto* frog = scene().find<PlayerScript>();
    auto* session = scene().find<SessionData>();
    ASSERT_TRUE(frog && session);
    const int lifeBefore = session->totalFliesCollected;
    std::string error;
    const EntityTemplate* flyTemplate = services().assets->findTemplate("templates/insects/fly", error);
    ASSERT_TRUE(flyTemplate) << error;
    // A fly hovering where the frog sits: caught in the next physics step.
    Entity& fly = scene().instantiate(*flyTemplate, frog->entity().position());
    // Set before any frame runs: a circling fly would start at the right end of its eight, a whole
    // unit away from the frog.
    must(fly.get<FlyLogic>()).moveType = FlyLogic::movementType::none;
    // Two frames last 0.033 s, enough for at least one physics step of 0.02 s, which a single
    // frame would not guarantee.
    frames(2);
    EXPECT_EQ(session->collectedFlies, 1);
    EXPECT_EQ(session->totalFliesCollected, lifeBefore + 1);

    frog->KillPlayer(true);
    // The screen is called up directly, so the test does not depend on how long the game takes to
    // get there after the frog's death.
    must(scene().find<ResetGameScript>()).SetOverScreen();
    frames(40);
    EXPECT_EQ(must(must(scene().findPath("Game/GameOver/Panel/Flies")).get<Label>()).text, "Collected flies: 1");
}
}  // namespace
}  // namespace lh::test
