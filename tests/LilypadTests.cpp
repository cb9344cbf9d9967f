// Lilypads: the sinking stay, the splashes at the water line, the return, the sweat drops and
// the instant respawn of the game-over screen.
#include "GameFixture.h"
#include "frog/PlayerScript.h"
#include "objects/LilypadScript.h"
#include "platform/core/Log.h"
#include "platform/physics/Body.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/render/Animator.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Sprite.h"

namespace lh::test {
namespace {

// Time checks allow one frame of slack: a change is noticed only once a frame has run. The extra
// 1e-6 absorbs rounding.
constexpr double kFrame = 1.0 / 60;

class LilypadTest : public GameFixture {
protected:
    // The scene text in load() names both templates, so they are registered before a test can call
    // it.
    LilypadTest() {
        // Effects that stay, so every one made can be counted.
        services().assets->addTemplateText("templates/test/splash", R"({"name": "Splash"})");
        services().assets->addTemplateText("templates/test/sweat", R"({"name": "Sweat"})");
    }

    /// The real lilypad at x = 1 with its top at y = -4.4, and the frog at `frogAt`.
    void load(Vec2 frogAt) {
        loadScene(R"({"entities": [
          {"template": "templates/course/lilypad", "name": "Pad", "position": [1, -4.4, 0.5],
           "set": {"LilypadScript": {"splash": "templates/test/splash", "sweat": "templates/test/sweat"}}},
          {"template": "templates/frog", "name": "Frog", "position": [)" +
                  std::to_string(frogAt.x) + ", " + std::to_string(frogAt.y) + "]}]}");
    }
    LilypadScript& pad() { return must(scene().find<LilypadScript>()); }
    Entity& frog() { return must(scene().find<PlayerScript>()).entity(); }
    /// Holds the frog in the air, away from the pad (tests that call the pad's handlers).
    void pinFrogAway() {
        must(frog().get<Body>()).setBodyType(BodyType::Kinematic);
        frog().setPosition({4, 0, 0});
    }
    Collision touching(Entity& other) {
        Collision c;
        c.other = &other;
        return c;
    }

    std::vector<Entity*> made(const std::string& name) {
        std::vector<Entity*> out;
        for (Entity* r : scene().roots())
            if (r->name() == name && !r->isDestroyed()) out.push_back(r);
        return out;
    }
    bool shown() { return must(pad().sprite->get<Sprite>()).visible; }
    bool solid() { return must(pad().entity().get<BoxCollider>()).isInWorld(); }
    std::string state() { return pad().animator->currentState(); }

    void expectAfloat() {
        EXPECT_TRUE(shown());
        EXPECT_TRUE(solid());
        EXPECT_EQ(state(), "LilypadIdle");
    }
    void expectSplashesAtTheWaterLine() {
        // Passes when there are no splashes, so tests check the count separately. The expected y
        // is 0.35 below the pad's -4.4.
        for (Entity* s : made("Splash"))
            EXPECT_EQ(s->position(), (Vec3{1, -4.75f, 0.5f}));
    }
};

TEST_F(LilypadTest, AFrogThatStaysThreeSecondsGoesUnderAndThePadIsBackTwoSecondsLater) {
    load({1, -4.05f});
    LogCapture log;
    // The frog starts 0.35 above the pad and falls. The logged "hit" marks the landing, from which
    // the three seconds are measured.
    ASSERT_TRUE(runUntil([&] { return log.contains("hit"); }, 60));
    const double landed = now();
    EXPECT_TRUE(log.contains("Wait"));
    // One second into the stay: the sink animation plays, but the pad still carries the frog.
    frames(60);
    EXPECT_EQ(state(), "Lilypad_sink");
    EXPECT_TRUE(shown());
    EXPECT_TRUE(solid());
    EXPECT_TRUE(made("Splash").empty());

    // About 120 of the 180 frames of the stay are left, so a limit of 200 leaves room without
    // hiding a pad that fails to sink.
    ASSERT_TRUE(runUntil([&] { return made("Splash").size() == 1; }, 200));
    const double sank = now();
    EXPECT_NEAR(sank - landed, 3.0, kFrame + 1e-6);
    EXPECT_FALSE(shown());
    EXPECT_FALSE(solid());
    expectSplashesAtTheWaterLine();
    frames(30);
    EXPECT_LT(frog().position().y, -4.4f - 0.5f) << "the frog dropped into the water";

    // The 30 frames above already belong to the two seconds under water, so about 90 more are due.
    ASSERT_TRUE(runUntil([&] { return made("Splash").size() == 2; }, 150));
    EXPECT_NEAR(now() - sank, 2.0, kFrame + 1e-6);
    expectAfloat();
    expectSplashesAtTheWaterLine();
}

// A pad going under warns from its first sinking frame: bubbles and a rim that darkens with the
// time left, both gone once the frog is off or the pad under.
TEST_F(LilypadTest, ASinkingPadBubblesAndDarkensFromTheLandingUntilItIsLeftOrUnder) {
    load({1, -4.05f});
    ParticleEffect& bubbles = *pad().bubbles;
    Entity& rim = *pad().rim;
    EXPECT_FALSE(bubbles.isEmitting()) << "afloat and quiet";
    EXPECT_FLOAT_EQ(rim.opacity(), 0);
    LogCapture log;
    ASSERT_TRUE(runUntil([&] { return log.contains("hit"); }, 60));
    frames(1);
    EXPECT_TRUE(bubbles.isEmitting()) << "from the first sinking frame";
    EXPECT_GT(rim.opacity(), 0);
    frames(89);
    EXPECT_NEAR(rim.opacity(), 0.5f, 0.05f) << "halfway under at half the stay";
    EXPECT_GT(bubbles.particleCount(), 0u);
    ASSERT_TRUE(runUntil([&] { return !shown(); }, 120));
    EXPECT_FALSE(bubbles.isEmitting()) << "under water";
    EXPECT_FLOAT_EQ(rim.opacity(), 0);

    // A stay cut short ends the warning at once.
    pinFrogAway();
    pad().onCollisionEnter(touching(frog()));
    frames(30);
    ASSERT_TRUE(bubbles.isEmitting());
    pad().onCollisionExit(touching(frog()));
    EXPECT_FALSE(bubbles.isEmitting());
    EXPECT_FLOAT_EQ(rim.opacity(), 0);
}

TEST_F(LilypadTest, JumpingOffInTimeStopsTheSinkingAndKeepsTheCounts) {
    load({1, -4.05f});
    LogCapture log;
    ASSERT_TRUE(runUntil([&] { return log.contains("hit"); }, 60));
    frames(120);
    // Off the pad: the contact ends in the next physics step.
    must(frog().get<Body>()).setBodyType(BodyType::Kinematic);
    frog().setPosition({1, 2, 0});
    frames(2);
    const float delay = pad().delay, timeAttack = pad().timeAttack;
    EXPECT_NEAR(delay, 121, 2) << "one count per sinking frame";
    EXPECT_NEAR(timeAttack, 0.05f * delay, 1e-3f);
    frames(240);
    EXPECT_TRUE(made("Splash").empty()) << "the pending sink was abandoned";
    expectAfloat();
    EXPECT_EQ(pad().delay, delay) << "kept while nobody stands on the pad";
    EXPECT_EQ(pad().timeAttack, timeAttack);
    EXPECT_FALSE(pad().player);
}

TEST_F(LilypadTest, OnlyTheFrogMakesItSink) {
    load({4, 0});
    pinFrogAway();
    Entity& crate = scene().createEntity("Crate");
    LogCapture log;
    // The handler is called directly, so the pad itself has to tell the crate from the frog. A
    // stay by the frog would sink it within the 240 frames.
    pad().onCollisionEnter(touching(crate));
    frames(240);
    EXPECT_FALSE(log.contains("hit"));
    EXPECT_EQ(pad().delay, 0);
    EXPECT_TRUE(made("Splash").empty());
    expectAfloat();
}

// The count carries over between stays: 150 + 40 = 190 gives no drop, and the next frame does.
// Both stays are shorter than 180 frames, so the pad stays up.
TEST_F(LilypadTest, TheFirstSweatDropComesOnThe191stSinkingFrameOverSeveralStays) {
    load({4, 0});
    pinFrogAway();
    Entity& f = frog();
    // First stay: 150 sinking frames, short of the 3 s that would sink the pad.
    pad().onCollisionEnter(touching(f));
    EXPECT_EQ(pad().player.get(), &f);
    frames(150);
    pad().onCollisionExit(touching(f));
    // Frames with nobody on the pad must not count, or the drop would come early in the second
    // stay.
    frames(20);
    EXPECT_TRUE(made("Sweat").empty());
    // Second stay: the drop comes on its 41st frame, 1.35 above the frog.
    pad().onCollisionEnter(touching(f));
    frames(40);
    EXPECT_TRUE(made("Sweat").empty()) << "190 sinking frames";
    frames(1);
    std::vector<Entity*> drops = made("Sweat");
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0]->position(), (f.position() + Vec3{0, 1.35f, 0}));
    // Making the drop starts the count again from zero.
    EXPECT_EQ(pad().delay, 0);
    EXPECT_TRUE(made("Splash").empty());
}

TEST_F(LilypadTest, InstaRespawnBringsThePadBackAtOnceWithASplash) {
    // After a sink, the splash of going under and that of the respawn make two. The pending return
    // still runs and adds a third. A pad that never sank has no return waiting, so its count stays
    // at one.
    struct Case {
        bool sinkFirst;
        size_t splashesAtOnce;       // after the instant respawn
        size_t splashesAfterReturn;  // once a pending return has had its time
    } cases[] = {{true, 2, 3}, {false, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sinkFirst ? "under water, return pending" : "never sank");
        // Iterates over a copy, so destroying entities cannot disturb the loop. endFrame then
        // completes the removal before load() builds the next pad and frog.
        for (Entity* r : std::vector<Entity*>(scene().roots()))
            scene().destroy(r);
        scene().endFrame();
        load({4, 0});
        pinFrogAway();
        if (c.sinkFirst) {
            pad().onCollisionEnter(touching(frog()));
            ASSERT_TRUE(runUntil([&] { return !solid(); }, 200));
            EXPECT_FALSE(shown());
        }
        pad().InstaRespawn();
        EXPECT_EQ(made("Splash").size(), c.splashesAtOnce);
        expectAfloat();
        // Slightly more than the 120 frames a pending return can take.
        frames(130);
        EXPECT_EQ(made("Splash").size(), c.splashesAfterReturn);
        expectAfloat();
        expectSplashesAtTheWaterLine();
    }
}

TEST_F(LilypadTest, APadSwitchedOffUnderWaterComesBackAfloatAndItsReturnIsCancelled) {
    load({4, 0});
    pinFrogAway();
    pad().onCollisionEnter(touching(frog()));
    ASSERT_TRUE(runUntil([&] { return !solid(); }, 200));
    Entity& e = pad().entity();
    e.setActive(false);
    // Longer than the two-second return, which would fall due while the pad is off.
    frames(150);
    e.setActive(true);
    // No frame has run since the pad was switched on, so the switch itself must restore it.
    EXPECT_TRUE(shown());
    EXPECT_TRUE(solid());
    // Waits out another full return time: a return that had merely been paused would add a second
    // splash here.
    frames(150);
    EXPECT_EQ(made("Splash").size(), 1u) << "only the splash of going under";
}

}  // namespace
}  // namespace lh::test
