// Moving and reactive platforms: the shuttling platform and its rider, the carrying object, the
// tyre's single bulge, the rope that sags and lets the frog through from below, the fountain's
// rise and fall, and the pendulum.
#include <cmath>
#include <numbers>
#include <set>

#include "GameFixture.h"
#include "course/BrainScript.h"
#include "course/ChunkTemplate.h"
#include "course/CountingPointsScript.h"
#include "frog/PlayerScript.h"
#include "objects/MovingPlatform.h"
#include "objects/ParentingObject.h"
#include "objects/RopeBehavior.h"
#include "objects/Swing.h"
#include "objects/TireLogic.h"
#include "objects/WaterFountain.h"
#include "platform/core/Log.h"
#include "platform/physics/Body.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/tween/TweenManager.h"

namespace lh::test {
namespace {

// Checks the platforms by loading small scenes, stepping frames and comparing positions with
// values worked out for set times. Some tests call the contact handlers directly with a made-up
// Collision and often a stub frog, so that physics has no say in when a contact happens; others
// drop the real frog onto the course's templates and let physics decide. Times count from a moment
// noted with now(), mostly the load or a contact, and runTo() steps up to them. It only goes
// forward, so the times in a test must rise.
constexpr double kFrame = 1.0 / 60;

class MovingPlatformTest : public GameFixture {
protected:
    Entity& named(const std::string& name) { return must(scene().findByName(name), name); }
    // Only `other` is filled in and the rest keeps its defaults, so this suits handlers that ask
    // just who touched them.
    Collision touching(Entity& other) {
        Collision c;
        c.other = &other;
        return c;
    }
    /// A stand-in for the frog: tagged like it, no physics of its own.
    Entity& stubFrog(Vec3 at) {
        // The tag alone makes it count as the frog. Tests that need some other object make a
        // second stub and change its tag.
        Entity& f = scene().createEntity("StubFrog");
        f.setTag("Player");
        f.setPosition(at);
        return f;
    }
    /// Runs frames until `seconds` have passed since `from`.
    void runTo(double from, double seconds) {
        // The small margin absorbs rounding in the summed frame times; without it a sum a hair
        // below the target would cost one frame more.
        while (now() - from < seconds - 1e-9)
            frames(1);
    }
};

// --- MovingPlatform ---------------------------------------------------------------------

class ShuttleTest : public MovingPlatformTest {
protected:
    /// A platform at A = (0, 0) shuttling to B = (4, 2) in `speed` seconds; the behaviour's
    /// entity moves itself unless `movedChild`, where it moves its child "Deck" instead.
    void load(float speed, bool noTweens = false, bool movedChild = false) {
        // The path decides what is moved: the behaviour's own entity, or the child below it while
        // that entity stands still.
        const std::string moved = movedChild ? "Platform/Deck" : "Platform";
        loadScene(R"({"entities": [
          {"name": "A", "position": [0, 0, 0]},
          {"name": "B", "position": [4, 2, 0]},
          {"name": "Platform", "position": [0, 0, 0], "children": [{"name": "Deck"}],
           "components": [{"type": "MovingPlatform", "position1": "A", "position2": "B", "speed": )" +
                  std::to_string(speed) + R"(, "platform": ")" + moved + R"(", "noTweens": )" +
                  (noTweens ? "true" : "false") + "}]}]}");
        // Zero for the timetable of the round, whose first second is a rest.
        loaded = now();
    }
    MovingPlatform& mover() { return must(scene().find<MovingPlatform>()); }
    // Reads the moved entity, whichever of the two it is, so the tests need not know the mode.
    Vec3 at() { return mover().platform->position(); }
    double loaded = 0;
};

// With a speed of 2 a round takes 6 s: rest until 1, move until 3, rest until 4, move back until
// 6. So 9.0 is the far end of the second round and 12.0 the start of the third.
TEST_F(ShuttleTest, RestsASecondAtEachEndAndMovesInSpeedSecondsForEver) {
    load(2);
    struct Sample {
        double t;  // seconds since the platform became active
        Vec3 where;
    } samples[] = {
        {0.5, {0, 0, 0}}, {1.0, {0, 0, 0}}, {2.0, {2, 1, 0}},  // the middle of an in-out move
        {3.0, {4, 2, 0}}, {4.0, {4, 2, 0}}, {5.0, {2, 1, 0}},  {6.0, {0, 0, 0}},
        {6.9, {0, 0, 0}}, {9.0, {4, 2, 0}}, {12.0, {0, 0, 0}},
    };
    for (const Sample& s : samples) {
        runTo(loaded, s.t);
        SCOPED_TRACE(s.t);
        const Vec3 p = at();
        EXPECT_NEAR(p.x, s.where.x, 0.02f);
        EXPECT_NEAR(p.y, s.where.y, 0.02f);
    }
    // Eased, not linear: a quarter into a move it has gone less than a quarter of the way.
    runTo(loaded, 13.5);
    // 13.5 is 12 + 1 of rest + 0.5 of a 2 s move, a quarter of the way in time. A linear move
    // would stand at x = 1; the eased one must be clearly short of that and yet have started.
    EXPECT_LT(at().x, 1.0f - 0.2f);
    EXPECT_GT(at().x, 0.1f);
    runTo(loaded, 15.0);
    EXPECT_NEAR(at().x, 4, 0.02f);
}

TEST_F(ShuttleTest, WithNoTweensThePlatformStaysWhereItIs) {
    load(2, true);
    frames(400);
    EXPECT_EQ(at(), (Vec3{0, 0, 0}));
}

TEST_F(ShuttleTest, EndPointsAreReadWhenEachRoundStarts) {
    load(1);
    // Changed during the first round: it already runs to the old B, the next one to the new.
    runTo(loaded, 0.5);
    // With a speed of 1 a round lasts 4 s. This change falls in the first rest, before the
    // platform has even moved, and the round still goes to the old B at 2.0; the new B is reached
    // 2 s into the second round, at 6.0.
    named("B").setPosition({-3, 1, 0});
    runTo(loaded, 2.0);
    EXPECT_NEAR(at().x, 4, 0.02f);
    runTo(loaded, 4.0 + 2.0);
    EXPECT_NEAR(at().x, -3, 0.02f);
    EXPECT_NEAR(at().y, 1, 0.02f);
}

TEST_F(ShuttleTest, ARestartOfTheRoundReplacesTheRunningOne) {
    load(2);
    runTo(loaded, 2.0);
    // Called in the middle of the first move. A count of one shows that the running round was
    // dropped, as two would pull the same platform about.
    mover().TweenPlatform();
    EXPECT_EQ(services().tweens->countFor(*mover().platform), 1);
    const double restarted = now();
    const Vec3 held = at();
    // 0.9 is still inside the new one-second rest; 3.0, after the rest and the 2 s move, is the
    // arrival at B.
    runTo(restarted, 0.9);
    EXPECT_EQ(at(), held) << "the new round starts with its rest";
    runTo(restarted, 3.0);
    EXPECT_NEAR(at().x, 4, 0.02f);
}

TEST_F(ShuttleTest, ALandingOnTopCarriesTheFrogAndOtherContactsDoNot) {
    // A platform that shuttles takes a rider only from above its own origin, and a height equal to
    // it is not enough. One with noTweens takes the frog at any of the heights tried, even from
    // below. The tag is required in both modes.
    struct Case {
        const char* what;
        bool noTweens;
        float frogY;  // relative to the platform's origin
        const char* tag;
        bool carried;
    } cases[] = {
        {"on top", false, 0.3f, "Player", true},
        {"against the side, lower", false, -0.2f, "Player", false},
        {"level with the origin", false, 0.0f, "Player", false},
        {"on top, not the frog", false, 0.3f, "Untagged", false},
        {"moved by something else, from below", true, -0.2f, "Player", true},
        {"moved by something else, not the frog", true, 0.3f, "Untagged", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh scene, so that no rider or running round is left over; the copy
        // keeps the walk valid while roots are destroyed.
        for (Entity* r : std::vector<Entity*>(scene().roots()))
            scene().destroy(r);
        scene().endFrame();
        load(2, c.noTweens);
        Entity& frog = stubFrog({0.2f, c.frogY, 0});
        frog.setTag(c.tag);
        // Made after the load, so it holds only what the contact itself logs.
        LogCapture log;
        mover().onCollisionEnter(touching(frog));
        EXPECT_EQ(frog.parent() == &mover().entity(), c.carried);
        // The platform remembers its rider in `target` as well as through the parent link, and the
        // two must agree.
        EXPECT_EQ(mover().target.get() == &frog, c.carried);
        EXPECT_EQ(log.contains("Hit moving platform on top."), c.carried);
        EXPECT_NEAR(frog.position().y, c.frogY, 1e-5f) << "the world position is kept";
    }
}

TEST_F(ShuttleTest, TheCarriedFrogRidesTheMovedEntityAndIsCarriedAgainAfterEachFlight) {
    for (bool movedChild : {false, true}) {
        SCOPED_TRACE(movedChild ? "the behaviour moves its child" : "the behaviour moves its entity");
        for (Entity* r : std::vector<Entity*>(scene().roots()))
            scene().destroy(r);
        scene().endFrame();
        load(2, false, movedChild);
        Entity& frog = stubFrog({0.2f, 0.3f, 0});
        mover().onCollisionEnter(touching(frog));
        runTo(loaded, 3.0);
        // The frog keeps its offset of (0.2, 0.3) from the platform, so at B = (4, 2) it stands at
        // (4.2, 2.3).
        EXPECT_NEAR(frog.position().x, 4.2f, 0.02f);
        EXPECT_NEAR(frog.position().y, 2.3f, 0.02f);

        // The controller lets go when a flight rises; the platform goes on without the frog.
        frog.setParent(nullptr);
        // At 6.0 the platform is back at A, while the released frog is still where it was let go.
        runTo(loaded, 6.0);
        EXPECT_NEAR(frog.position().x, 4.2f, 1e-5f);
        EXPECT_NEAR(at().x, 0, 0.02f);

        // Done during the rest at A, so the new offset is (0.1, 0.4) and B gives (4.1, 2.4). Had
        // the first offset been kept, the frog would end at 4.2 again.
        frog.setPosition({0.1f, 0.4f, 0});
        mover().onCollisionEnter(touching(frog));
        // The parent is the entity that moves, which in the child mode is not the one holding the
        // behaviour; a frog hung on the latter would be left behind.
        EXPECT_EQ(frog.parent(), mover().platform.get());
        runTo(loaded, 9.0);
        EXPECT_NEAR(frog.position().x, 4.1f, 0.02f);
        EXPECT_NEAR(frog.position().y, 2.4f, 0.02f);
    }
}

// --- ParentingObject --------------------------------------------------------------------

TEST_F(MovingPlatformTest, AParentingObjectCarriesTheFrogOnlyWhileItTouches) {
    loadScene(R"({"entities": [
      {"name": "Left", "position": [1, 0, 0], "components": [{"type": "ParentingObject"}]},
      {"name": "Right", "position": [3, 0, 0], "components": [{"type": "ParentingObject"}]}]})");
    auto* left = named("Left").get<ParentingObject>();
    auto* right = named("Right").get<ParentingObject>();
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    Entity& frog = stubFrog({1.5f, 0.5f, 0});
    // Starts as a second stub frog and loses the tag on the next line, so the tag is the only
    // difference between the two.
    Entity& crate = stubFrog({1.5f, 0.5f, 0});
    crate.setTag("Untagged");

    left->onCollisionEnter(touching(crate));
    EXPECT_EQ(crate.parent(), nullptr);

    left->onCollisionEnter(touching(frog));
    EXPECT_EQ(frog.parent(), &named("Left"));
    named("Left").setPosition({2, 1, 0});
    // The frog stood (0.5, 0.5) away from Left at (1, 0), so moving Left to (2, 1) puts it at
    // (2.5, 1.5).
    EXPECT_EQ(frog.position(), (Vec3{2.5f, 1.5f, 0}));

    // Onto the neighbour: its contact begins before the old one ends.
    right->onCollisionEnter(touching(frog));
    // Left must find that it is no longer the parent and do nothing; a release without that check
    // would drop the frog from Right.
    left->onCollisionExit(touching(frog));
    EXPECT_EQ(frog.parent(), &named("Right")) << "the old platform does not take the frog from the new";

    right->onCollisionExit(touching(frog));
    EXPECT_EQ(frog.parent(), nullptr);
    EXPECT_EQ(frog.position(), (Vec3{2.5f, 1.5f, 0})) << "let go where it is";
}

// A swing's seat turns the frog it carries; whichever way the frog leaves it (the seat lets go
// at the end of the contact, the controller when a flight rises), it is upright again, or the
// tilt would stay and every anchor made above it would be tilted by it.
TEST_F(MovingPlatformTest, AFrogLetGoByATurningSeatStandsUpright) {
    loadScene(R"({"entities": [
      {"name": "Seat", "position": [1, 0, 0], "components": [{"type": "ParentingObject"}]}]})");
    Entity& seat = named("Seat");
    Entity& frog = stubFrog({1.2f, 0.3f, 0});
    must(seat.get<ParentingObject>()).onCollisionEnter(touching(frog));
    // Turned by hand in place of a swing, so the angle is known exactly.
    seat.setRotation(20);
    EXPECT_NEAR(frog.rotation(), 20, 1e-4f) << "carried, it turns with the seat";
    must(seat.get<ParentingObject>()).onCollisionExit(touching(frog));
    EXPECT_EQ(frog.parent(), nullptr);
    // Letting a child go with its world pose kept would leave it at 20 degrees, so the release has
    // to turn it back as well.
    EXPECT_NEAR(frog.rotation(), 0, 1e-4f);
}

TEST_F(MovingPlatformTest, AFrogThatJumpsOffASwingingSeatFliesUpright) {
    loadScene(R"({"entities": [
      {"name": "Main Camera", "position": [1.3, -1.5, -10], "components": [{"type": "Camera", "orthographicSize": 5}]},
      {"template": "templates/course/swing", "name": "Swing", "position": [0, -1.4]},
      {"template": "templates/course/stump", "name": "Stump", "position": [2.8, -2.8]},
      {"template": "templates/frog", "name": "Frog", "position": [0, -3.17, 0]},
      {"template": "templates/anchor", "name": "Anchor", "position": [0, -2.62, -0.16]}]})");
    auto& player = must(scene().find<PlayerScript>());
    Entity& frog = player.entity();
    ASSERT_TRUE(runUntil([&] { return frog.parent() != nullptr; }, 30)) << "the seat carries the frog";
    // Switched on only once the seat carries the frog, so the jump that follows starts from the
    // seat.
    game->enableAutoplay(true);
    // Both conditions are needed: a target shows that a jump is under way, and the missing parent
    // that the seat has let go.
    ASSERT_TRUE(runUntil([&] { return player.target && !frog.parent(); }, 600)) << "a flight off the seat";
    // A frog leaving a level seat would be upright anyway, so the check after this one means
    // something only if the seat was tilted.
    EXPECT_GT(std::fabs(named("Swing").rotation()), 5.0f) << "the seat had turned by the time the frog left";
    EXPECT_NEAR(frog.rotation(), 0, 1e-3f);
}

// --- TireLogic --------------------------------------------------------------------------

TEST_F(MovingPlatformTest, ATyreBulgesOnlyAtTheFirstLandingOfItsLife) {
    loadScene(R"({"entities": [
      {"name": "Tyre", "position": [0, 0, 0.5], "scale": [1, 1, 1],
       "components": [{"type": "TireLogic"}, {"type": "ParentingObject"}]}]})");
    Entity& tyre = named("Tyre");
    auto* logic = tyre.get<TireLogic>();
    ASSERT_NE(logic, nullptr);
    Entity& frog = stubFrog({0, 1, 0.2f});
    Entity& crate = stubFrog({0, 1, 0});
    crate.setTag("Untagged");
    // The frog is made a child of the tyre first, so the scaling that follows acts on a rider too.
    must(tyre.get<ParentingObject>()).onCollisionEnter(touching(frog));

    // The crate comes before the frog, so this also shows that a contact of something else does
    // not use up the one bulge.
    logic->onCollisionEnter(touching(crate));
    frames(10);
    EXPECT_EQ(tyre.localScale(), (Vec3{1, 1, 1})) << "only the frog";

    // The tyre grows by 0.25 in 0.1 s. Ease-out expo has done 1 - 2^-5 = 0.969 of a move at half
    // time, which gives 1 + 0.25 × 0.969 = 1.242 at 0.05; the same curve down from 1.25 gives
    // 1.008 at 0.15.
    struct Sample {
        double t;
        float scale;
        float tolerance;
    } firstLanding[] = {
        {0.05, 1.24f, 0.02f},  // ease-out expo: nearly there at half time
        {0.1, 1.25f, 0.005f},
        {0.15, 1.01f, 0.02f},
        {0.3, 1.0f, 1e-4f},
    };
    logic->onCollisionEnter(touching(frog));
    const double landed = now();
    float widest = 1;
    for (const Sample& s : firstLanding) {
        // Steps by itself instead of calling runTo(), so that the peak is recorded even if it
        // falls between two samples.
        while (now() - landed < s.t - 1e-9) {
            frames(1);
            widest = std::max(widest, tyre.localScale().x);
        }
        SCOPED_TRACE(s.t);
        EXPECT_NEAR(tyre.localScale().x, s.scale, s.tolerance);
        EXPECT_EQ(tyre.localScale().x, tyre.localScale().y);
        EXPECT_EQ(tyre.localScale().z, 1) << "the depth is left alone";
    }
    EXPECT_NEAR(widest, 1.25f, 0.005f);
    must(tyre.get<ParentingObject>()).onCollisionExit(touching(frog));
    // The rider is 0.3 nearer than the tyre in depth; that distance would change with the tyre's
    // scale if z took part in the bulge.
    EXPECT_NEAR(frog.position().z, 0.2f, 1e-5f) << "the rider's depth survives the bulge";

    logic->onCollisionEnter(touching(frog));
    // Looked at after every frame, because a second bulge would be over well within these 30
    // frames and a single check at the end would miss it.
    for (int i = 0; i < 30; ++i) {
        frames(1);
        EXPECT_EQ(tyre.localScale(), (Vec3{1, 1, 1})) << "spent after the first landing";
    }
}

// --- RopeBehavior -----------------------------------------------------------------------

class RopeTest : public MovingPlatformTest {
protected:
    /// A rope at y = 1.5 whose picture rests at y = 2, and the real frog at `frogAt`.
    void load(Vec2 frogAt) {
        loadScene(R"({"entities": [
          {"name": "Rope", "position": [0, 1.5, 0],
           "components": [{"type": "BoxCollider", "size": [2, 0.1]},
                          {"type": "RopeBehavior", "box": "Rope", "sprite": "Rope/Picture"}],
           "children": [{"name": "Picture", "position": [0, 0.5, 0]}]},
          {"template": "templates/frog", "name": "Frog", "position": [)" +
                  std::to_string(frogAt.x) + ", " + std::to_string(frogAt.y) + "]}]}");
    }
    RopeBehavior& rope() { return must(scene().find<RopeBehavior>()); }
    Entity& picture() { return must(named("Rope").childAny("Picture")); }
    Entity& frog() { return must(scene().find<PlayerScript>()).entity(); }
    // A trigger reports contacts without stopping anything, which is how the rope lets the frog
    // pass.
    bool passThrough() { return rope().box->isTrigger; }
    /// Holds the frog still at a height (tests that call the rope's handlers).
    void pinFrog(float y) {
        // Kinematic, so gravity does not pull it down. At x = 4 it is well beside the rope, which
        // reaches from -1 to 1, so no real contact is added to those the test makes by hand.
        must(frog().get<Body>()).setBodyType(BodyType::Kinematic);
        frog().setPosition({4, y, 0});
    }
    float pictureY() { return picture().position().y; }
};

TEST_F(RopeTest, SagsWhileTouchedAndSpringsBackWhenNothingTouchesIt) {
    load({4, 3});
    pinFrog(3);
    Entity& crate = stubFrog({0, 1.6f, 0});
    crate.setTag("Untagged");

    rope().onCollisionEnter(touching(crate));  // anything makes it sag, not only the frog
    const double touched = now();
    // The picture sinks 0.03 in 0.25 s, so half way it is at 2 - 0.015 = 1.985. 0.125 s is seven
    // and a half frames, so runTo() stops after the eighth, near 1.984, and the tolerance covers
    // the difference.
    runTo(touched, 0.125);
    EXPECT_NEAR(pictureY(), 1.985f, 0.002f) << "linear";
    runTo(touched, 0.25);
    EXPECT_NEAR(pictureY(), 1.97f, 1e-4f);

    // A second contact and the end of the first: still something on it.
    rope().onCollisionEnter(touching(frog()));
    // Two contacts began and one has ended, so the rope must stay down; springing back at the
    // first exit would lift it from under the frog.
    rope().onCollisionExit(touching(crate));
    frames(10);
    EXPECT_NEAR(pictureY(), 1.97f, 1e-4f);

    rope().onCollisionExit(touching(frog()));
    const double left = now();
    // The way back is much quicker than the sag: 0.05 s, or three frames.
    runTo(left, 0.05);
    EXPECT_NEAR(pictureY(), 2.0f, 1e-4f);
    // Half a second more shows that the picture stays at rest once it is back.
    frames(30);
    EXPECT_NEAR(pictureY(), 2.0f, 1e-4f);
}

TEST_F(RopeTest, AContactDuringTheSpringBackSagsItAgain) {
    load({4, 3});
    pinFrog(3);
    rope().onCollisionEnter(touching(frog()));
    frames(30);
    rope().onCollisionExit(touching(frog()));
    // One frame of the three the spring-back needs, so it is still running when the new contact
    // comes.
    frames(1);
    rope().onCollisionEnter(touching(frog()));
    const double again = now();
    // Longer than both moves, so a spring-back left running would have had time to pull the
    // picture up again.
    runTo(again, 0.3);
    EXPECT_NEAR(pictureY(), 1.97f, 1e-4f) << "the spring-back does not finish over the new sag";
}

TEST_F(RopeTest, ASwitchOffMidSagDoesNotLowerTheRestHeight) {
    load({4, 3});
    pinFrog(3);
    rope().onCollisionEnter(touching(frog()));
    frames(30);
    Entity& ropeEntity = named("Rope");
    // The picture stands at 1.97 now. If switching on took that as the new rest height, the next
    // sag would end at 1.94, and each further switch would lower the rope again.
    ropeEntity.setActive(false);
    ropeEntity.setActive(true);
    EXPECT_NEAR(pictureY(), 2.0f, 1e-4f);
    rope().onCollisionEnter(touching(frog()));
    frames(30);
    EXPECT_NEAR(pictureY(), 1.97f, 1e-4f);
}

TEST_F(RopeTest, ItLetsTheFrogThroughFromBelowAndHoldsItFromAbove) {
    // 1.49 and 1.51 lie just either side of the rope's own height of 1.5. The last case comes down
    // again from 3, so the change back to letting through is seen too.
    struct Case {
        float frogY;
        bool passThrough;
    } cases[] = {{1.0f, true}, {1.49f, true}, {1.51f, false}, {3.0f, false}, {0.2f, true}};
    load({4, 3});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frogY);
        pinFrog(c.frogY);
        frames(3);  // the body reaches the teleported height at the next physics step
        EXPECT_EQ(passThrough(), c.passThrough);
    }
    // Without a frog the collider keeps its mode.
    pinFrog(0.5f);
    frames(3);
    ASSERT_TRUE(passThrough());
    // Removed while the rope lets things through, so the rope must cope with the missing frog and
    // leave the collider as it last was.
    scene().destroy(&frog());
    frames(2);
    EXPECT_TRUE(passThrough());
}

TEST_F(RopeTest, TheFrogJumpsUpThroughTheRopeAndLandsOnItFromAbove) {
    load({0, 0.5f});
    frames(1);
    Body& body = must(frog().get<Body>());
    body.setVelocity({0, 7});
    float highest = frog().position().y;
    // More than three seconds, enough for the rise, the fall and the landing; the highest point is
    // kept on the way because it is gone by the end.
    for (int i = 0; i < 200; ++i) {
        frames(1);
        highest = std::max(highest, frog().position().y);
    }
    // 0.3 above the rope, which a frog stopped from below could not reach.
    EXPECT_GT(highest, 1.5f + 0.3f) << "it went through from below";
    EXPECT_NEAR(frog().position().y, 1.5f, 0.5f) << "and stands on the rope";
    EXPECT_GT(frog().position().y, 1.5f);
    EXPECT_FALSE(passThrough());
    // The sag comes from a real contact here, so this also shows that the rope is a solid collider
    // again.
    EXPECT_LT(pictureY(), 2.0f - 0.02f) << "sagging under the frog";
}

// --- WaterFountain ----------------------------------------------------------------------

class FountainTest : public MovingPlatformTest {
protected:
    void load() {
        // The fountain starts at y = 1, half way between the markers, so its first fall covers 2
        // units and the later moves 4. It is also 2 to the side of them, which would show if x
        // were taken from a marker.
        loadScene(R"({"entities": [
          {"name": "Top", "position": [0, 3, 0]},
          {"name": "Bottom", "position": [0, -1, 0]},
          {"name": "Fountain", "position": [2, 1, 0],
           "components": [{"type": "WaterFountain", "PositionA": "Top", "PositionB": "Bottom", "factor": 0.5}]}]})");
        loaded = now();
    }
    Entity& fountain() { return named("Fountain"); }
    double loaded = 0;
};

TEST_F(FountainTest, FallsAndRisesBetweenTheTwoHeightsForEver) {
    load();
    // A factor of 0.5 makes a move last half a second: the bottom at 0.5, the top at 1.0, and so
    // on with a period of one second. At half time ease-out sine has done 0.707 of a move, so the
    // first fall is at -0.41 at 0.25 and the rise at 1.83 at 0.75. The middle samples get wider
    // tolerances because the water is moving fast there.
    struct Sample {
        double t;
        float y;
        float tolerance;
    } samples[] = {
        {0.25, -1 + 2 * (1 - std::sqrt(0.5f)), 0.05f},  // ease-out sine, from 1 down to −1
        {0.5, -1, 0.01f},
        {0.75, 3 - 4 * (1 - std::sqrt(0.5f)), 0.08f},
        {1.0, 3, 0.01f},
        {1.5, -1, 0.01f},
        {2.0, 3, 0.01f},
        {10.0, 3, 0.01f},
        {10.5, -1, 0.01f},
    };
    for (const Sample& s : samples) {
        runTo(loaded, s.t);
        SCOPED_TRACE(s.t);
        EXPECT_NEAR(fountain().position().y, s.y, s.tolerance);
        EXPECT_EQ(fountain().position().x, 2) << "only the height moves";
    }
}

TEST_F(FountainTest, EachActivationRunsOneChainOfMoves) {
    load();
    frames(10);
    Entity& f = fountain();
    // Were the old chain not ended on each switch, the three rounds would leave four chains
    // pulling at the same height.
    for (int i = 0; i < 3; ++i) {
        f.setActive(false);
        f.setActive(true);
    }
    EXPECT_EQ(services().tweens->countFor(fountain()), 1);
    const double restarted = now();
    runTo(restarted, 0.5);
    EXPECT_NEAR(fountain().position().y, -1, 0.01f);
    runTo(restarted, 1.0);
    EXPECT_NEAR(fountain().position().y, 3, 0.01f);
    // Still one after a whole fall and rise, so passing from one move to the next adds none.
    EXPECT_EQ(services().tweens->countFor(fountain()), 1);
}

// --- Swing ------------------------------------------------------------------------------

TEST_F(MovingPlatformTest, ASwingFollowsTheGameClockLikeAPendulum) {
    loadScene(R"({"entities": [
      {"name": "Default", "components": [{"type": "Swing"}]},
      {"name": "InStep", "components": [{"type": "Swing"}]},
      {"name": "Wide", "components": [{"type": "Swing", "MaxAngleDeflection": 45, "SpeedOfPendulum": 2}]},
      {"name": "Hanger", "rotation": 10, "children": [{"name": "Child", "components": [{"type": "Swing"}]}]}]})");
    // The last time is a quarter period plus one whole period of the default swing, about 7.854 s,
    // where the sine is at its peak.
    const double samples[] = {0.5, 2.5, 4.0, 7.0, std::numbers::pi / 2 + 2 * std::numbers::pi};
    for (double at : samples) {
        // Compared with the clock itself, not with the time since the load, because the angle
        // depends on the game's time alone.
        while (now() < at - 1e-9)
            frames(1);
        SCOPED_TRACE(at);
        // Frames rarely land exactly on a sample, so the expected angles use the time reached. At
        // 0.5 the default gives 30 × sin(0.5) = 14.4 degrees and the wide one 45 × sin(1) = 37.9.
        const double t = now();  // the frame just drawn
        EXPECT_NEAR(named("Default").localRotation(), 30 * std::sin(t), 1e-3);
        // Exactly equal, since both compute the angle from the same clock and no start time of
        // their own.
        EXPECT_EQ(named("InStep").localRotation(), named("Default").localRotation());
        EXPECT_NEAR(named("Wide").localRotation(), 45 * std::sin(2 * t), 1e-3);
        Entity& child = must(named("Hanger").childAny("Child"));
        EXPECT_NEAR(child.localRotation(), 30 * std::sin(t), 1e-3);
        EXPECT_NEAR(child.rotation(), 10 + 30 * std::sin(t), 1e-3) << "local to the hanger";
    }
    // The loop has just left the clock at the peak. One frame past it costs only about 0.004
    // degrees, within the tolerance.
    EXPECT_NEAR(named("Default").localRotation(), 30, 0.01) << "full deflection a quarter period in";
}

// --- the course's templates -------------------------------------------------------------

class TemplateTest : public MovingPlatformTest {
protected:
    /// One course template at the origin and the real frog dropped onto it from `frogAt`.
    void load(const std::string& kind, Vec2 frogAt) {
        loadScene(R"({"entities": [{"template": "templates/course/)" + kind + R"(", "name": "Thing"},
          {"template": "templates/frog", "name": "Frog", "position": [)" +
                  std::to_string(frogAt.x) + ", " + std::to_string(frogAt.y) + "]}]}");
    }
    Entity& thing() { return named("Thing"); }
    Entity& frog() { return must(scene().find<PlayerScript>()).entity(); }
};

TEST_F(TemplateTest, TheTyreBulgesOnceUnderTheFrogsFirstLanding) {
    load("tyre", {0, 0.6f});
    ASSERT_NE(thing().get<TireLogic>(), nullptr);
    float widest = 1;
    // A second and a half covers the short drop, the landing and the bulge; the widest scale is
    // kept because the tyre is back at 1 by the end.
    for (int i = 0; i < 90; ++i) {
        frames(1);
        widest = std::max(widest, thing().localScale().x);
    }
    EXPECT_NEAR(widest, 1.25f, 0.01f);
    EXPECT_EQ(thing().localScale(), (Vec3{1, 1, 1}));
    EXPECT_NEAR(frog().position().y, 0, 0.3f) << "standing on the tyre";
}

TEST_F(TemplateTest, TheRopeHoldsTheFrogFromAboveAndSagsUnderIt) {
    load("rope", {0.3f, 0.8f});
    Entity& picture = must(thing().childAny("Sprite"));
    // Read before any frame has run, so the frog cannot have touched the rope yet.
    const float rest = picture.position().y;
    frames(90);
    EXPECT_NEAR(frog().position().y, 0, 0.3f) << "standing on the rope";
    EXPECT_NEAR(picture.position().y, rest - 0.03f, 1e-4f);
}

TEST_F(TemplateTest, TheFountainsColumnRisesAndFallsBetweenItsMarkersAndCarriesTheFrog) {
    load("fountain", {0, 1.2f});
    Entity& column = must(thing().childAny("Column"));
    // Taken before the column moves, so they can be compared with the positions after it.
    const float top = must(thing().childAny("Top")).position().y, bottom = must(thing().childAny("Bottom")).position().y;
    float low = column.position().y, high = low;
    bool carried = false;
    // Six seconds of frames, with the extremes noted at each one, since the column stands at an
    // end only for a moment.
    for (int i = 0; i < 60 * 6; ++i) {
        frames(1);
        low = std::min(low, column.position().y);
        high = std::max(high, column.position().y);
        // Once true it stays true, so a parent link seen in any frame counts even if it is broken
        // later.
        carried = carried || frog().parent() == &column;
    }
    EXPECT_NEAR(low, bottom, 0.01f);
    EXPECT_NEAR(high, top, 0.01f);
    EXPECT_EQ(must(thing().childAny("Top")).position().y, top) << "the markers stay put";
    EXPECT_TRUE(carried);
    EXPECT_LT(frog().position().y - column.position().y, 0.3f) << "riding the column's top";
}

TEST_F(TemplateTest, TheSwingsSeatSwingsOnItsChains) {
    // The frog is put well to the side, so nothing rides on the seat or touches it.
    load("swing", {6, 0});
    Entity& seat = must(thing().childAny("Seat"));
    ASSERT_TRUE(runUntil([&] { return now() >= 1.0; }));
    // The value is in radians: the pendulum's angle of 30 × sin(t) degrees is converted for
    // std::sin and std::cos. At t = 1 it is 25.2 degrees, which puts a seat on chains of length 2
    // at 0.85 to the side and 1.81 down.
    const double degrees = 30 * std::sin(now()) * std::numbers::pi / 180;
    EXPECT_NEAR(std::abs(seat.position().x), 2 * std::sin(degrees), 1e-3);
    EXPECT_NEAR(seat.position().y, -2 * std::cos(degrees), 1e-3);
    EXPECT_NE(seat.get<ParentingObject>(), nullptr) << "the frog rides the seat";
}

// A raft placed by a chunk shuttles between two markers of that chunk, which stay put, and
// carries the frog that lands on it there and back.
TEST_F(TemplateTest, AChunksRaftShuttlesBetweenItsMarkersWithTheFrogOnBoard) {
    loadScene(R"({"entities": [{"template": "chunks/pond/rafts", "name": "Chunk"},
      {"template": "templates/frog", "name": "Frog", "position": [6.4, -3.9]}]})");
    Entity& raft = must(scene().findPath("Chunk/Raft 2"));
    // Both marker positions are copied before a frame runs; markers carried along by the raft
    // would differ from these later.
    const Vec3 from = must(scene().findPath("Chunk/Raft 2 From")).position();
    const Vec3 to = must(scene().findPath("Chunk/Raft 2 To")).position();
    ASSERT_GT(to.x - from.x, 0.3f);
    EXPECT_TRUE(raft.compareTag("Moving")) << "the camera tracks a frog riding it";
    EXPECT_EQ(must(raft.get<Body>()).bodyType, BodyType::Kinematic);
    EXPECT_TRUE(must(must(raft.childAny("Points")).get<CountingPointsScript>()).isMovingPlatform);

    const double start = now();
    // Still within the first second of rest, so the frog has to land before the raft leaves.
    runTo(start, 0.9);
    EXPECT_NEAR(raft.position().x, from.x, 1e-4f) << "resting at its first end";
    EXPECT_EQ(frog().parent(), &raft) << "the frog landed on top and rides";
    const float frogOnBoard = frog().position().x - raft.position().x;
    // With moves of 2 to 2.5 s the raft is at its far end at 3.5, and by the same count back at
    // the first at 7.0.
    runTo(start, 3.5);
    EXPECT_NEAR(raft.position().x, to.x, 1e-3f);
    EXPECT_NEAR(frog().position().x - raft.position().x, frogOnBoard, 0.02f) << "carried, not left behind";
    runTo(start, 7.0);
    EXPECT_NEAR(raft.position().x, from.x, 1e-3f) << "and back";
    EXPECT_EQ(must(scene().findPath("Chunk/Raft 2 To")).position(), to) << "the markers stay put";
}

// Every platform of the library that shuttles has both its ends inside its own chunk (given one
// end only it stands still), moves the way a player can time, and is carried like a moving
// platform: kinematic and tagged for the camera.
TEST_F(TemplateTest, EveryShuttleOfTheLibraryHasItsEndsInItsChunkAndATimeablePace) {
    game->load();
    auto* brain = scene().find<BrainScript>();
    ASSERT_NE(brain, nullptr);
    // A set, so that a chunk used by several stages is checked once.
    std::set<const EntityTemplate*> chunks;
    for (const ChunkTemplate* stage : brain->allTemplates)
        chunks.insert(stage->Chunks.begin(), stage->Chunks.end());
    int shuttles = 0;
    for (const EntityTemplate* t : chunks) {
        // Placed at a height of 40, apart from the course the game has loaded.
        Entity& chunk = scene().instantiate(*t, {0, 40, 0}, 0);
        // Walks the chunk and everything below it with a list of entities still to visit, since a
        // platform may sit at any depth.
        std::vector<Entity*> todo{&chunk};
        while (!todo.empty()) {
            Entity* e = todo.back();
            todo.pop_back();
            todo.insert(todo.end(), e->children().begin(), e->children().end());
            const auto* mover = e->get<MovingPlatform>();
            if (!mover || mover->noTweens) continue;
            SCOPED_TRACE(chunk.name() + "/" + e->name());
            const Entity* a = mover->position1.get();
            const Entity* b = mover->position2.get();
            if (!a && !b) continue;  // a raft that stays where its chunk put it
            ++shuttles;
            ASSERT_TRUE(a && b) << "one end only";
            EXPECT_TRUE(a->isDescendantOf(&chunk) && b->isDescendantOf(&chunk));
            // A platform placed elsewhere would not be at its first end during the opening rest,
            // and its first move would differ from the later ones.
            EXPECT_NEAR((a->position() - e->position()).length(), 0, 1e-4f) << "starts at its first end";
            const float travel = (b->position() - a->position()).length();
            EXPECT_GT(travel, 0.2f);
            EXPECT_LE(travel, 1.0f) << "a gentle distance";
            // Together with the limit on the distance this keeps the average speed to half a unit
            // a second or less.
            EXPECT_GE(mover->speed, 2.0f) << "seconds per move";
            EXPECT_TRUE(e->compareTag("Moving"));
            ASSERT_NE(e->get<Body>(), nullptr);
            EXPECT_EQ(e->get<Body>()->bodyType, BodyType::Kinematic);
        }
        scene().destroy(&chunk);
    }
    // The checks above run only for platforms that were found, so without this floor a library
    // with no shuttles would pass.
    EXPECT_GE(shuttles, 10);
}

}  // namespace
}  // namespace lh::test
