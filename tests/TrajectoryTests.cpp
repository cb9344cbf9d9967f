// The stand-alone launch helpers: the path drawn for a body pushed by a force for one physics
// step, and the drag-anywhere launcher.
#include <cmath>

#include "GameFixture.h"
#include "frog/DragNShoot.h"
#include "frog/DrawTrajectoryScript.h"
#include "platform/core/Log.h"
#include "platform/physics/Body.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Polyline.h"

namespace lh::test {
namespace {

// Drives two launch components through small scenes loaded from JSON text and compares what they
// leave behind with hand-worked ballistics. A test calls load() first, because the accessors look
// the components up by entity name at the time of the call. The trajectory tests hand a force to
// the script and read the points back from the Polyline it is wired to. The drag tests feed
// pointer events frame by frame and then read the launcher's fields and the velocity the body
// ended up with.
class TrajectoryTest : public GameFixture {
protected:
    void load() {
        loadScene(R"({"entities": [
          {"name": "Drawer", "components": [{"type": "Polyline"}, {"type": "DrawTrajectoryScript", "line": "Drawer"}]},
          {"name": "Ball", "components": [{"type": "Body", "bodyType": "dynamic", "mass": 1}]}]})");
    }
    DrawTrajectoryScript& drawer() { return must(must(scene().findByName("Drawer")).get<DrawTrajectoryScript>()); }
    Body& ball() { return must(must(scene().findByName("Ball")).get<Body>()); }
    // The scene wires `line` to the Drawer entity itself, so these are the points of the Polyline
    // beside the script. The result is a reference to them, not a copy, and shows the latest
    // update.
    const std::vector<Vec3>& drawn() { return drawer().line->points; }
};

// In the first case 250 × 0.02 / 1 gives v.y = 5, so the flight lasts 10 / 9.81 ≈ 1.02 s and point
// 10 lies 25 / 19.62 ≈ 1.27 above the start.
TEST_F(TrajectoryTest, TheLineFollowsTheFlightTheForceGivesInOneStepUntilItIsBackAtItsHeight) {
    load();
    const float g = -9.81f;
    struct Case {
        float mass;
        Vec3 force;  // one fixed step of 0.02 s: v = force × 0.02 / mass
        Vec3 v;
    } cases[] = {
        {1, {50, 250, 0}, {1, 5, 0}},
        {2, {-100, 400, 10}, {-1, 4, 0.1f}},
    };
    const Vec3 start{2, -1, 0.5f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mass);
        ball().mass = c.mass;
        drawer().UpdateTrajectory(c.force, &ball(), start);
        // Stops the test on a wrong count, since points up to index 19 are read below.
        ASSERT_EQ(drawn().size(), 20u);
        EXPECT_EQ(drawn().front(), start);
        EXPECT_EQ(drawer()._linePoints, drawn());
        // Point i lies τ = i × flight / 20 seconds into the flight, flight = 2 v.y / |g|.
        const float flight = 2 * c.v.y / -g;
        for (int i : {1, 10, 19}) {
            const float tau = flight * static_cast<float>(i) / 20;
            const Vec3 p = drawn()[i];
            EXPECT_NEAR(p.x, start.x + c.v.x * tau, 1e-4f) << i;
            EXPECT_NEAR(p.y, start.y + c.v.y * tau + 0.5f * g * tau * tau, 1e-4f) << i;
            EXPECT_NEAR(p.z, start.z + c.v.z * tau, 1e-4f) << i;
        }
        EXPECT_GT(drawn().back().y, start.y) << "the last point is a step short of the return";
        EXPECT_NEAR(drawn()[10].y, start.y + c.v.y * c.v.y / (2 * -g), 1e-4f) << "the middle point is the top";
    }
    drawer().HideLine();
    EXPECT_TRUE(drawn().empty());
}

// The first drawer is still in the scene when the second goes, yet the expected instance is empty:
// it does not fall back to the older one.
TEST_F(TrajectoryTest, TheNewestDrawerIsTheInstanceUntilItGoes) {
    load();
    EXPECT_EQ(DrawTrajectoryScript::Instance(services()).get(), &drawer());
    Entity& second = scene().createEntity("Second");
    auto& newer = second.add<DrawTrajectoryScript>();
    EXPECT_EQ(DrawTrajectoryScript::Instance(services()).get(), &newer);
    scene().destroy(&second);
    frames(1);
    EXPECT_FALSE(DrawTrajectoryScript::Instance(services()));
}

TEST_F(TrajectoryTest, WithoutGravityOrMassThereIsNoPathToDraw) {
    load();
    drawer().UpdateTrajectory({50, 250, 0}, &ball(), {});
    // Proves there is a line to lose, so the empty results below mean it was cleared.
    ASSERT_FALSE(drawn().empty());
    LogCapture log;
    services().physics->setGravity({0, 0});
    drawer().UpdateTrajectory({50, 250, 0}, &ball(), {});
    EXPECT_TRUE(drawn().empty());
    // Gravity is restored so that the missing body is the only reason left for the second refusal.
    services().physics->setGravity({0, -9.81f});
    drawer().UpdateTrajectory({50, 250, 0}, nullptr, {});
    EXPECT_TRUE(drawn().empty());
    EXPECT_EQ(log.count("DrawTrajectoryScript: no path to draw"), 2);
}

// The ball has gravityScale 0, so falling does not disturb the velocity a shot gives it.
class DragNShootTest : public GameFixture {
protected:
    void load() {
        loadScene(R"({"entities": [
          {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
          {"name": "Ball", "position": [0, -3], "components": [
            {"type": "Body", "bodyType": "dynamic", "mass": 1, "gravityScale": 0},
            {"type": "CircleCollider", "radius": 0.2}]},
          {"name": "Launcher", "components": [
            {"type": "DragNShoot", "rb": "Ball", "minPower": [-2, -2], "maxPower": [2, 2]}]}]})");
    }
    DragNShoot& launcher() { return must(must(scene().findByName("Launcher")).get<DragNShoot>()); }
    Body& ball() { return must(must(scene().findByName("Ball")).get<Body>()); }
    void drag(Vec2 from, Vec2 to) {
        // Both ends are turned into screen points before the first of the three frames runs.
        const Vec2 a = screenOf({from.x, from.y, 0}), b = screenOf({to.x, to.y, 0});
        frameWith([=](Input& in) { in.pointerDown(a); });
        frameWith([=](Input& in) { in.pointerMove(b); });
        frameWith([=](Input& in) { in.pointerUp(b); });
    }
};

// The force is from minus to, bounded per axis to -2..2: dragging from (0, 0) to (-3, 1) pulls (3,
// -1), which becomes (2, -1) and a velocity of (20, -10).
TEST_F(DragNShootTest, TheBodyIsShotAgainstTheDragWithEachAxisOfThePullBounded) {
    struct Case {
        Vec2 from, to;
        Vec2 force;
    } cases[] = {
        {{0, 0}, {-3, 1}, {2, -1}},
        {{1, 1}, {2, 1.5f}, {-1, -0.5f}},
        {{0, 0}, {4, 5}, {-2, -2}},
    };
    load();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.to.x << ", " << c.to.y);
        // Clears the previous case's shot, so the velocity read below belongs to this one.
        ball().setVelocity({0, 0});
        drag(c.from, c.to);
        EXPECT_NEAR(launcher().startPoint.x, c.from.x, 1e-3f);
        EXPECT_NEAR(launcher().startPoint.y, c.from.y, 1e-3f);
        EXPECT_FLOAT_EQ(launcher().startPoint.z, 15);
        EXPECT_NEAR(launcher().endPoint.x, c.to.x, 1e-3f);
        EXPECT_NEAR(launcher().endPoint.z, 15, 1e-3f);
        EXPECT_NEAR(launcher().force.x, c.force.x, 1e-3f);
        EXPECT_NEAR(launcher().force.y, c.force.y, 1e-3f);
        // Power 10 on a mass of 1.
        EXPECT_NEAR(ball().velocity().x, 10 * c.force.x, 1e-2f);
        EXPECT_NEAR(ball().velocity().y, 10 * c.force.y, 1e-2f);
    }
}

}  // namespace
}  // namespace lh::test
