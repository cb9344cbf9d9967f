// The slingshot, the frog's flight and landing, and the chain to the next anchor.
#include <chrono>
#include <cmath>
#include <functional>

#include "GameFixture.h"
#include "camera/CameraShake.h"
#include "camera/ChangeCameraPerspective.h"
#include "course/ResetGameScript.h"
#include "frog/AimLine.h"
#include "frog/AnchorBehavior.h"
#include "frog/FlightTrace.h"
#include "frog/PlayerScript.h"
#include "frog/RenderAimAssist.h"
#include "platform/core/Log.h"
#include "platform/physics/Body.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SpringJoint.h"
#include "platform/render/Polyline.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Scene.h"
#include "screens/SettingsBehaviorScript.h"

namespace lh::test {
namespace {

// A camera, a floor whose top is at y = -2.5, the frog on it at x = 0 and its anchor.
std::string pond(const std::string& extra = "", const std::string& anchorSet = "") {
    return R"({"entities": [
      {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}, {"type": "CameraShake"},
        {"type": "ChangeCameraPerspective"}]},
      {"name": "Floor", "position": [0, -3, 0], "components": [{"type": "BoxCollider", "size": [40, 1]}]},
      {"template": "templates/frog", "name": "Frog", "position": [0, -2.25, 0]},
      {"template": "templates/anchor", "name": "Anchor", "position": [0, -1.5, -0.16])" +
           (anchorSet.empty() ? "" : ", \"set\": " + anchorSet) + R"(},
      {"name": "Death Triggers", "active": false},
      {"name": "Game", "components": [{"type": "ResetGameScript", "deathTriggers": "Death Triggers"}]})" +
           extra + "]}";
}

class FrogTest : public GameFixture {
protected:
    PlayerScript& frog() { return must(scene().find<PlayerScript>()); }
    AnchorBehavior* anchor() { return scene().find<AnchorBehavior>(); }
    Vec2 hook() { return must(anchor()).hookRb->position(); }
    Vec2 ball() { return must(anchor()).rb->position(); }
    Entity& camera() { return must(scene().find<Camera>()).entity(); }
    /// The points of the aim line the player sees.
    const std::vector<Vec3>& aimPoints() {
        return must(must(frog().entity().getInChildren<RenderAimAssist>()).entity().get<Polyline>()).points;
    }

    /// The scene replaced by `json`, as a fresh start of the next case.
    void reload(const std::string& json) {
        for (Entity* r : std::vector<Entity*>(scene().roots())) scene().destroy(r);
        scene().endFrame();
        loadScene(json);
    }
    /// Presses on the anchor's ball and drags the pointer to `to` (world), holding it there.
    void grabAndDrag(Vec2 to) {
        Vec2 grip = screenOf(Vec3(ball()));
        frameWith([=](Input& in) { in.pointerDown(grip); });
        Vec2 target = screenOf(Vec3(to));
        frameWith([=](Input& in) { in.pointerMove(target); });
        frames(1);
    }
    void release() {
        Vec2 at = services().input->pointerPosition();
        frameWith([=](Input& in) { in.pointerUp(at); });
    }
    /// Puts the frog in flight on a made-up ball so that a collision ends the flight.
    Entity& fakeFlight() {
        Entity& root = scene().createEntity("UsedAnchor");
        Entity& b = scene().createEntity("Ball", &root);
        b.setPosition(frog().entity().position());
        frog().target = b.ref();
        return root;
    }
    Collision hitting(Entity& other) {
        Collision c;
        c.other = &other;
        return c;
    }
};

TEST_F(FrogTest, DragIsClampedToMaxDragDistance) {
    loadScene(pond());
    frames(30);
    Vec2 h = hook();
    grabAndDrag(h + Vec2{5, 0});
    EXPECT_TRUE(must(anchor()).isHeld);
    EXPECT_NEAR(ball().x - h.x, 2.0f, 0.02f) << "2 units from the hook toward the pointer";
    EXPECT_NEAR(ball().y, h.y, 0.02f);
    // Within reach the ball sits under the pointer.
    Vec2 near = h + Vec2{-0.6f, -0.8f};
    frameWith([&](Input& in) { in.pointerMove(screenOf(Vec3(near))); });
    frames(1);
    EXPECT_NEAR(ball().x, near.x, 0.02f);
    EXPECT_NEAR(ball().y, near.y, 0.02f);
}

TEST_F(FrogTest, JoystickModeMovesTheProxyAndTheBallFollows) {
    // A full-screen joystick area; the anchor in joystick mode.
    loadScene(pond(R"(, {"name": "Canvas", "components": [{"type": "CanvasRoot"}, {"type": "UiRect", "size": [1080, 1920]}],
        "children": [{"name": "Stick", "components": [{"type": "UiRect", "size": [1080, 1920]},
                                                       {"type": "FloatingJoystick", "radius": 150}]}]})",
                   R"({"AnchorBehavior": {"isProxyEnabled": true}})"));
    frames(30);
    Vec2 grip = screenOf(Vec3(ball()));
    frameWith([&](Input& in) { in.pointerDown(grip); });
    ASSERT_TRUE(must(anchor()).isHeld);
    // Fully to the left: 150 canvas units are 75 pixels on the 540 x 960 screen; go further.
    frameWith([&](Input& in) { in.pointerMove(grip + Vec2{-200, 0}); });
    frames(1);
    Entity* proxy = must(anchor()).proxy.get();
    ASSERT_NE(proxy, nullptr);
    EXPECT_NEAR(proxy->localPosition().x, -2.0f, 1e-3f);
    EXPECT_NEAR(proxy->localPosition().y, 0.0f, 1e-3f);
    EXPECT_NEAR(ball().x, hook().x - 2.0f, 1e-3f);
    EXPECT_NEAR(ball().y, hook().y, 1e-3f);
}

TEST_F(FrogTest, ReleaseHandsTheBallToTheFrogAsItPassesTheHook) {
    // The spring lets go where the ball passes its rest point at the hook: a quarter period after
    // the release for an undamped spring, sooner for the game's stiff, damped one. The ball is
    // weightless on its spring, so it rests at the hook and is pulled straight back at it.
    struct Case {
        const char* what;
        std::string spring;
        float releaseTime;  // seconds, 0: the game's own spring, at most a quarter second
    } cases[] = {
        // A quarter period of 0.125 s, in whole physics steps of 0.02 s.
        {"an undamped 2 Hz spring", R"({"SpringJoint": {"frequency": 2, "dampingRatio": 0}})", 0.14f},
        {"the game's spring", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reload(pond("", c.spring));
        frames(30);
        if (c.releaseTime > 0)
            EXPECT_FLOAT_EQ(must(anchor()).releaseTime, c.releaseTime);
        else
            EXPECT_LE(must(anchor()).releaseTime, 0.25f);
        const float releaseTime = must(anchor()).releaseTime;
        EXPECT_NEAR(distance(ball(), hook()), 0, 0.01f) << "at rest the ball hangs at the hook";
        const Vec2 h = hook(), pulledTo = h + Vec2{-1, -1};
        grabAndDrag(pulledTo);
        release();
        double releasedAt = now();
        EXPECT_TRUE(must(anchor()).isShot);
        EXPECT_FALSE(frog().target) << "not at the release itself";
        ASSERT_TRUE(runUntil([&] { return bool(frog().target); }, 30));
        // The spring pulls for whole physics steps (0.02 s), and frames and steps do not line up.
        EXPECT_GE(now() - releasedAt, releaseTime - 1.0 / 60);
        EXPECT_LE(now() - releasedAt, releaseTime + 0.02 + 1.0 / 60 + 1e-6);
        EXPECT_FALSE(must(anchor()).sj->isConnected()) << "the spring is off once the frog rides";
        // Caught just short of the hook, a step's travel at most, on the way from the pull to it.
        const Vec2 pull = h - pulledTo, left = h - ball();
        const float speed = must(frog().target->get<Body>()).velocity().length();
        EXPECT_LT(left.length(), speed * (0.02f + 1.0f / 60) + 0.01f);
        EXPECT_GT(left.x * pull.x + left.y * pull.y, -0.2f) << "not far past the hook either";
    }
}

TEST_F(FrogTest, APressTakesTheBallWithinAFingertipOfItsCentre) {
    // At least 0.6 units around the ball, and never less than 4.5 mm on the screen: a view drawn
    // far back shows the ball small, and a finger is as wide as ever. Headless screens count
    // 160 dots to the inch: 4.5 mm is 28 pixels of the 540 x 960 play area.
    struct Case {
        float halfHeight;  // the camera's, in units: 960 pixels show twice this
        float away;        // units from the ball's centre
        bool takes;
    } cases[] = {
        {8, 0.2f, true},   {8, 0.55f, true},   {8, 0.65f, false},  // 60 pixels a unit: 0.6 it is
        {16, 0.85f, true}, {16, 1.0f, false},                      // 30 a unit: 28 pixels are 0.94
    };
    for (const Case& c : cases)
        for (float deg : {0.0f, 90.0f, 200.0f, 270.0f}) {
            SCOPED_TRACE(testing::Message() << "half height " << c.halfHeight << ", " << c.away << " away at "
                                            << deg << " deg");
            reload(pond());
            must(scene().find<Camera>()).orthographicSize = c.halfHeight;
            frames(30);
            const float a = degToRad(deg);
            const Vec2 at = ball() + Vec2{std::cos(a), std::sin(a)} * c.away;
            frameWith([&](Input& in) { in.pointerDown(screenOf(Vec3(at))); });
            frames(1);
            EXPECT_EQ(must(anchor()).isHeld, c.takes);
            release();
        }
}

TEST_F(FrogTest, APullThatCannotEndInALaunchEndsWithTheBallBackAtRest) {
    // Whatever cuts a pull short, the ball never stays pulled with nobody holding it.
    enum class Cut { PageOpensAsItIsLetGo, PageOpensDuringIt, ReleaseLost, Pause, None };
    struct Case {
        const char* what;
        Cut cut;
    } cases[] = {
        {"let go in the frame a page opens", Cut::PageOpensAsItIsLetGo},
        {"a page opens while the finger still holds the ball", Cut::PageOpensDuringIt},
        {"the release never reaches the game", Cut::ReleaseLost},
        {"the game pauses during the drag", Cut::Pause},
        {"let go as usual", Cut::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reload(pond());
        frames(30);
        grabAndDrag(hook() + Vec2{-1, -1});
        ASSERT_TRUE(must(anchor()).isHeld);
        Input& input = *services().input;
        const Vec2 at = input.pointerPosition();
        switch (c.cut) {
            case Cut::PageOpensAsItIsLetGo:
                frameWith([&](Input& in) {
                    frog().isMovementAllowed = false;
                    in.pointerUp(at);
                });
                break;
            case Cut::PageOpensDuringIt:
                frog().isMovementAllowed = false;
                frames(1);
                break;
            case Cut::ReleaseLost:
                input.pointerUp(at);  // between frames: no frame sees it go up
                frames(1);
                break;
            case Cut::Pause:
                game->showPaused(true);
                game->showPaused(false);
                break;
            case Cut::None: release(); break;
        }
        frog().isMovementAllowed = true;
        frames(3);
        EXPECT_FALSE(must(anchor()).isHeld);
        const bool shot = c.cut == Cut::None;
        EXPECT_EQ(must(anchor()).isShot, shot);
        if (shot) continue;
        EXPECT_LT(distance(ball(), hook()), 0.05f) << "back at the hook";
        EXPECT_FALSE(must(anchor()).line->enabled) << "no band";
        // And the next pull works.
        frameWith([&](Input& in) { in.pointerUp(at); });
        grabAndDrag(hook() + Vec2{-1, -1});
        EXPECT_TRUE(must(anchor()).isHeld);
        release();
        EXPECT_TRUE(must(anchor()).isShot);
    }
}

TEST_F(FrogTest, AShotAnchorIgnoresASecondPress) {
    loadScene(pond());
    frames(30);
    grabAndDrag(hook() + Vec2{-1, -1});
    release();
    AnchorBehavior* a = anchor();
    ASSERT_NE(a, nullptr);
    frameWith([&](Input& in) { in.pointerDown(screenOf(Vec3(ball()))); });
    EXPECT_FALSE(a->isHeld);
    EXPECT_TRUE(a->isShot);
}

TEST_F(FrogTest, TheFrogLeavesWithTheBallWithoutAJump) {
    // The frog stands 0.75 below the ball's rest point. It must not sit still until the ball is
    // well away and then appear on it in one frame: it moves from the frame the spring lets go,
    // never much faster than the ball, and is on the ball a moment later.
    struct Case {
        float angleDeg, pull;
    } cases[] = {{20, 2.0f}, {60, 1.0f}, {85, 0.5f}, {140, 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angleDeg << " deg, pull " << c.pull);
        reload(pond());
        frames(30);
        const float a = degToRad(c.angleDeg);
        grabAndDrag(hook() - Vec2{std::cos(a), std::sin(a)} * c.pull);
        release();
        const Vec2 stood = frog().entity().position().xy();
        ASSERT_TRUE(runUntil([&] { return bool(frog().target); }, 30));
        Entity& ballEntity = *frog().target;
        Vec2 f = frog().entity().position().xy(), b = ballEntity.position().xy();
        float worst = 0;
        for (int i = 0; i < 12 && frog().target; ++i) {
            frames(1);
            if (i == 0) {
                EXPECT_GT(distance(frog().entity().position().xy(), stood), 0.01f) << "it leaves at once";
            }
            const Vec2 f2 = frog().entity().position().xy(), b2 = ballEntity.position().xy();
            worst = std::max(worst, distance(f2, f) - distance(b2, b));
            f = f2, b = b2;
        }
        // Put on the ball in one step, the frog would outrun it by most of the 0.75 in a frame.
        EXPECT_LT(worst, 0.2f) << "no frame where the frog catches up with the ball in a jump";
        ASSERT_TRUE(frog().target) << "still in the air";
        // On the ball now: put where the ball was at the start of the last step, and moved on by
        // its own fall since.
        const float speed = must(ballEntity.get<Body>()).velocity().length();
        EXPECT_LT(distance(f, b), speed * 0.02f + 0.1f);
    }
}

TEST_F(FrogTest, TheFrogCrouchesIntoThePullWithItsFeetWhereTheyStand) {
    loadScene(pond());
    frames(30);
    Entity& picture = must(frog().entity().getInChildren<Sprite>()).entity();
    // The feet are kFrogFeetBelowCentre below the picture's centre at full height.
    auto feet = [&] { return picture.localPosition().y - 0.25f * picture.localScale().y; };
    ASSERT_FLOAT_EQ(picture.localScale().y, 1.0f);
    const Vec2 h = hook();
    grabAndDrag(h + Vec2{-0.3f, -0.4f});  // a short pull
    frames(1);
    const float shortPull = picture.localScale().y;
    EXPECT_LT(shortPull, 1.0f);
    EXPECT_GT(picture.localScale().x, 1.0f) << "lower and wider";
    EXPECT_NEAR(feet(), -0.25f, 1e-4f);
    frameWith([&](Input& in) { in.pointerMove(screenOf(Vec3(h + Vec2{-3, -3}))); });  // beyond the longest pull
    frames(1);
    EXPECT_LT(picture.localScale().y, shortPull) << "deeper for a longer pull";
    EXPECT_NEAR(feet(), -0.25f, 1e-4f);
    release();
    ASSERT_TRUE(runUntil([&] { return bool(frog().target); }, 30));
    frames(2);
    EXPECT_GT(picture.localScale().y, 1.0f) << "stretched as it leaves";
    ASSERT_TRUE(runUntil([&] { return !frog().target; }, 300));
    frames(1);
    EXPECT_LT(picture.localScale().y, 1.0f) << "squashed as it lands";
    EXPECT_NEAR(feet(), -0.25f, 1e-4f) << "on its feet";
    frames(30);
    EXPECT_NEAR(picture.localScale().y, 1.0f, 1e-4f) << "and back to its own shape";
    EXPECT_NEAR(picture.localScale().x, 1.0f, 1e-4f);
}

TEST_F(FrogTest, AFrogOnACornerStandsOnTheTopOrSlidesOff) {
    // Dropped on the corner of a platform, the frog must never come to rest with most of its body
    // beside the top and its feet in the air: with its centre over the top it stands there, feet
    // on the top; with its centre beyond the edge it slides off and falls.
    const char* platforms[] = {"stump", "stone", "log", "boulder"};
    const float offsets[] = {-0.3f, -0.12f, -0.04f, 0.04f, 0.1f, 0.17f, 0.25f};  // centre past the edge
    for (const char* platform : platforms) {
        for (float side : {1.0f, -1.0f}) {
            for (float d : offsets) {
                SCOPED_TRACE(testing::Message() << platform << ", centre " << d << " past the "
                                                << (side > 0 ? "right" : "left") << " edge");
                reload(std::string(R"({"entities": [
                  {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
                  {"template": "templates/course/)") +
                          platform + R"(", "name": "Top", "position": [0, 0, 0]}]})");
                const auto* box = must(scene().findByName("Top")).get<BoxCollider>();
                ASSERT_NE(box, nullptr);
                const float edge = box->offset.x + side * box->size.x / 2, top = box->offset.y + box->size.y / 2;
                Entity& frogEntity = scene().instantiate(services().assets->requireTemplate("templates/frog"),
                                                         {edge + side * d, top + 0.45f, 0});
                frames(150);
                const Vec2 at = frogEntity.position().xy();
                const float feet = at.y - 0.25f;
                if (d < 0) {
                    EXPECT_NEAR(feet, top, 0.02f) << "stands on the top";
                    EXPECT_LT((at.x - edge) * side, 0) << "with its centre over it";
                } else {
                    EXPECT_LT(feet, top - 0.5f) << "slid off and fell";
                }
            }
        }
    }
}

TEST_F(FrogTest, RealFlightLandsWhereTheAimLineSays) {
    // The spring is tuned so that the ball leaves at about 2.975 x the pull, from the ball toward
    // the hook, and the frog comes down where the aim line's parabola crosses the ground.
    struct Case {
        float angleDeg, pull;
    } cases[] = {{20, 2.0f}, {45, 1.2f}, {60, 2.0f}, {80, 0.6f}, {120, 1.0f}, {150, 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angleDeg << " deg, pull " << c.pull);
        reload(pond());
        frames(30);
        const float a = degToRad(c.angleDeg);
        const Vec2 dir{std::cos(a), std::sin(a)};
        const Vec2 h = hook();
        grabAndDrag(h - dir * c.pull);
        release();
        ASSERT_TRUE(runUntil([&] { return bool(frog().target); }, 120));
        // Read at the end of the frame of the let-go, when gravity has had a step or two of the
        // ball's rise already (0.02 s each), so that part may be short by that much.
        const Vec2 v = must(frog().target->get<Body>()).velocity(), promised = dir * (2.975f * c.pull);
        const float slack = 0.07f * 2.975f * c.pull;
        EXPECT_NEAR(v.x, promised.x, slack);
        EXPECT_LE(v.y, promised.y + slack);
        EXPECT_GE(v.y, promised.y - slack - 9.81f * 0.04f);
        ASSERT_TRUE(runUntil([&] { return !frog().target; }, 300));

        // The frog runs a physics step (0.02 s) behind the ball, which the spring lets go with
        // 0.016 of the pull still to go; gravity acts before each step's move.
        const float g = 9.81f, speed = 2.975f * c.pull, step = 0.02f;
        const Vec2 start = h - dir * c.pull * (0.016f + 2.975f * step);
        const float landY = -2.25f, vy = speed * dir.y - g * step / 2;
        const float t = (vy + std::sqrt(vy * vy - 2 * g * (landY - start.y))) / g;
        EXPECT_NEAR(frog().entity().position().x, start.x + speed * dir.x * t, 0.07f);
    }
}

TEST_F(FrogTest, TheDrawnAimLineFollowsTheLaunchEveryTenthOfASecond) {
    // The polyline the player sees while pulling: it starts where the frog sits, and once the
    // frog is on the ball its points are the flight every 0.1 s of a launch at 2.975 x the pull
    // (at most 2) from the ball toward the hook, under the general gravity, whichever way that
    // points.
    struct Case {
        const char* what;
        float angleDeg, pull, gravityY;
    } cases[] = {
        {"to the right", 35, 1.5f, -9.81f},
        {"to the left", 140, 1.0f, -9.81f},
        {"steep, pulled past the longest pull", 75, 3.0f, -9.81f},
        {"under gravity pointing up", 50, 1.2f, 9.81f},
        {"to the left, under weak gravity pointing up", 115, 2.0f, 4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reload(pond());
        services().physics->setGeneralGravity({0, c.gravityY, 0});
        frames(30);
        const float a = degToRad(c.angleDeg);
        grabAndDrag(hook() - Vec2{std::cos(a), std::sin(a)} * c.pull);
        frames(1);
        const Vec2 h = hook(), b = ball();
        const std::vector<Vec3> points = aimPoints();
        ASSERT_EQ(points.size(), 14u) << "the frog's template draws 14 points";
        EXPECT_NEAR(distance(points[0].xy(), frog().entity().position().xy()), 0, 1e-4f) << "from the frog's seat";

        const float angle = std::atan2(h.y - b.y, h.x - b.x);
        const float speed = 2.975f * std::min(2.0f, distance(h, b));
        const float dx = 0.1f * speed * std::cos(angle), g = c.gravityY;
        // From the third point on the frog is on the ball: a steady pace across, and each tenth
        // of a second's rise differs from the last by what gravity gives in it.
        for (size_t i = 2; i + 1 < points.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "point " << i);
            EXPECT_NEAR(points[i + 1].x - points[i].x, dx, 1e-3f);
            if (i < 3) continue;
            const float bend = (points[i + 1].y - points[i].y) - (points[i].y - points[i - 1].y);
            EXPECT_NEAR(bend, g * 0.01f, 1e-3f) << "the line bends the way gravity pulls";
        }
        const float rise = points[3].y - points[2].y - g * 0.01f * 2.5f;
        EXPECT_NEAR(rise, 0.1f * speed * std::sin(angle) + g * 0.02f * 0.1f / 2, 1e-3f)
            << "launched along the pull";
        release();
        frames(1);
        EXPECT_TRUE(aimPoints().empty()) << "the line goes with the release";
    }
}

TEST_F(FrogTest, EveryPointOfTheDrawnAimLineIsWhereTheFrogIsAtItsTime) {
    // The line is the frog's own path, not the ball's: its first point where the frog sits, and
    // each later one where the frog really is 0.1 s, 0.2 s, ... after the spring lets go (five
    // physics steps apiece), while it is still in the air.
    const float angles[] = {15, 35, 55, 75, 90, 105, 130, 160};
    const float pulls[] = {0.3f, 0.8f, 1.4f, 2.0f, 2.6f};
    for (float angleDeg : angles)
        for (float pull : pulls) {
            SCOPED_TRACE(testing::Message() << angleDeg << " deg, pull " << pull);
            reload(pond());
            frames(30);
            const float a = degToRad(angleDeg);
            grabAndDrag(hook() - Vec2{std::cos(a), std::sin(a)} * pull);
            frames(1);
            std::vector<Vec2> drawn;
            for (const Vec3& p : aimPoints()) drawn.push_back(p.xy());
            ASSERT_FALSE(drawn.empty());
            const Vec2 seat = frog().entity().position().xy();
            std::vector<std::pair<Vec2, bool>> steps;  // the frog after each step, riding or not
            game->engine().setFixedStepObserver([&](std::chrono::nanoseconds) {
                steps.emplace_back(frog().entity().position().xy(), bool(frog().target));
            });
            release();
            const bool landed = runUntil([&] { return steps.size() > 2 && !steps.back().second && steps[steps.size() - 2].second; }, 400);
            game->engine().setFixedStepObserver(nullptr);
            ASSERT_TRUE(landed);
            size_t letGo = 0;
            while (!steps[letGo].second) ++letGo;
            EXPECT_LE(letGo, 4u) << "the spring lets go within a few steps";
            EXPECT_NEAR(distance(drawn[0], seat), 0, 0.05f);
            size_t checked = 0;
            for (size_t i = 1; i < drawn.size(); ++i) {
                const size_t k = letGo + 5 * i - 1;
                if (k >= steps.size() || !steps[k].second) break;
                EXPECT_NEAR(distance(drawn[i], steps[k].first), 0, 0.05f) << "point " << i;
                ++checked;
            }
            EXPECT_GE(checked, 1u) << "the flight outlasts the first tenth of a second";
        }
}

TEST_F(FrogTest, TheLastFlightStaysInSightAsFaintDotsUntilTheNextLaunch) {
    loadScene(pond());
    frames(30);
    auto* trace = frog().entity().get<FlightTrace>();
    ASSERT_NE(trace, nullptr) << "the frog's template carries it";
    EXPECT_EQ(trace->dotCount(), 0u) << "no flight yet";
    const Vec2 seat = frog().entity().position().xy();
    std::vector<Vec2> path;  // the frog at every physics step of the flight
    game->engine().setFixedStepObserver([&](std::chrono::nanoseconds) {
        if (frog().target) path.push_back(frog().entity().position().xy());
    });
    grabAndDrag(hook() + Vec2{-1.2f, -1.0f});
    release();
    ASSERT_TRUE(runUntil([&] { return bool(frog().target); }, 30));
    ASSERT_TRUE(runUntil([&] { return !frog().target; }, 300));
    game->engine().setFixedStepObserver(nullptr);
    frames(1);

    // A dot every tenth of a second of the flight (five physics steps), the first where the
    // frog left, every one on the path it flew.
    const size_t n = trace->dotCount();
    ASSERT_GE(path.size(), 10u);
    EXPECT_NEAR(static_cast<float>(n), 1 + static_cast<float>(path.size()) / 5, 1.0f);
    EXPECT_LT(distance(trace->dotAt(0)->position().xy(), seat), 1e-3f);
    for (size_t i = 1; i < n; ++i) {
        SCOPED_TRACE(testing::Message() << "dot " << i);
        float off = 1e9f;
        for (Vec2 p : path) off = std::min(off, distance(trace->dotAt(i)->position().xy(), p));
        EXPECT_LT(off, 1e-3f);
        EXPECT_NEAR(distance(trace->dotAt(i)->position().xy(), trace->dotAt(i - 1)->position().xy()),
                    distance(path[std::min(path.size() - 1, 5 * i)], path[5 * (i - 1)]), 0.15f)
            << "a tenth of a second apart";
        EXPECT_GT(trace->dotAt(i)->opacity(), trace->dotAt(i - 1)->opacity()) << "the older, the fainter";
    }
    EXPECT_GT(trace->dotAt(0)->opacity(), 0.1f) << "faint, not gone";
    EXPECT_LT(trace->dotAt(n - 1)->opacity(), 0.6f) << "faint";

    // Still there while the frog waits, but not beside the aim line.
    ASSERT_TRUE(runUntil([&] { return anchor() && !anchor()->isShot; }, 120));
    frames(20);
    EXPECT_EQ(trace->dotCount(), n);
    frog().assistedJumps = 1;
    frames(2);
    for (size_t i = 0; i < n; ++i) EXPECT_EQ(trace->dotAt(i)->opacity(), 0.0f);
    frog().assistedJumps = 0;
    frames(2);
    EXPECT_GT(trace->dotAt(n - 1)->opacity(), 0.1f);

    // The next launch wipes it and starts its own.
    const Vec2 oldFirst = trace->dotAt(0)->position().xy();
    grabAndDrag(hook() + Vec2{0.5f, -0.4f});
    release();
    ASSERT_TRUE(runUntil([&] { return bool(frog().target); }, 30));
    frames(2);
    EXPECT_LE(trace->dotCount(), 2u);
    EXPECT_GT(distance(trace->dotAt(0)->position().xy(), oldFirst), 0.5f);
}

TEST_F(FrogTest, ANewAnchorFadesInFromTransparent) {
    // An anchor made from the template starts at the template's full opacity; it must not show
    // at full strength for a frame and then dim.
    loadScene(pond());
    frames(2);
    scene().destroy(&must(anchor()).entity());
    frames(1);
    Entity& fresh = scene().instantiate(services().assets->requireTemplate("templates/anchor"), {0, -1.5f, -0.16f});
    EXPECT_FLOAT_EQ(fresh.opacity(), 0.0f);
    float last = 0;
    for (int i = 0; i < 15; ++i) {
        frames(1);
        EXPECT_GE(fresh.opacity(), last) << "frame " << i;
        last = fresh.opacity();
    }
    EXPECT_FLOAT_EQ(fresh.opacity(), 0.75f) << "a quarter second later";
}

TEST_F(FrogTest, TwoAnchorsLeaveTheOlderOne) {
    loadScene(pond());
    frames(2);
    AnchorBehavior* first = anchor();
    ASSERT_NE(first, nullptr);
    // A newer anchor whose age is not greater than the first's removes itself.
    Entity& second = scene().instantiate(services().assets->requireTemplate("templates/anchor"), {0, -1.5f, -0.16f});
    EXPECT_TRUE(second.isDestroyed());
    EXPECT_FALSE(first->entity().isDestroyed());
    frames(1);
    // With a greater age it is the older one that goes.
    first->age = 5;
    Entity& third = scene().instantiate(services().assets->requireTemplate("templates/anchor"), {0, -1.5f, -0.16f});
    EXPECT_FALSE(third.isDestroyed());
    EXPECT_TRUE(first->entity().isDestroyed());
}

TEST_F(FrogTest, AWaitingAnchorGoesWhenTheFrogIsGone) {
    loadScene(pond());
    frames(2);
    EntityRef a = must(anchor()).entity().ref();
    frog().entity().setActive(false);
    frames(1);
    EXPECT_FALSE(a.get());
}

TEST_F(FrogTest, SideRaysTellWallsFromLandings) {
    struct Case {
        const char* walls;  // extra entities
        const char* logLine;
        float sideVelocitySign;
    } cases[] = {
        // Walls within the rays' reach on both sides of the pivot: only the right-hand case runs.
        // (0.24 away, so that the frog, 0.18 wide on each side, does not already touch them.)
        {R"(, {"name": "R", "layer": "Block", "position": [0.34, -2.3], "components": [{"type": "BoxCollider", "size": [0.2, 2]}]},
             {"name": "L", "layer": "Block", "position": [-0.34, -2.3], "components": [{"type": "BoxCollider", "size": [0.2, 2]}]})",
         "Hit right side", -1},
        {R"(, {"name": "L", "layer": "Block", "position": [-0.34, -2.3], "components": [{"type": "BoxCollider", "size": [0.2, 2]}]})",
         "Hit left  side", +1},
        // A wall 0.3 away is out of the rays' reach: a landing on top.
        {R"(, {"name": "R", "layer": "Block", "position": [0.4, -2.3], "components": [{"type": "BoxCollider", "size": [0.2, 2]}]})",
         nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.walls);
        reload(pond(c.walls));
        frames(2);
        LogCapture log;
        Entity& used = fakeFlight();
        frog().rb->setVelocity({0, 0});
        frog().onCollisionEnter(hitting(must(scene().findByName("Floor"))));
        EXPECT_FALSE(frog().target);
        EXPECT_TRUE(used.isDestroyed()) << "the used anchor goes";
        if (c.logLine) {
            EXPECT_TRUE(log.contains(c.logLine));
            EXPECT_NE(scene().findByName("WallBump"), nullptr);
            // The knock-back forces act at the next step: 80 sideways and 280 up on a mass of 1.
            services().physics->step(scene());
            Vec2 v = frog().rb->velocity();
            EXPECT_NEAR(v.x, c.sideVelocitySign * 80 * 0.02f, 0.05f);
            EXPECT_NEAR(v.y, 280 * 0.02f - 9.81f * 0.02f, 0.1f);
        } else {
            EXPECT_FALSE(log.contains("Hit right side"));
            EXPECT_FALSE(log.contains("Hit left  side"));
            EXPECT_NE(scene().findByName("LandingDust"), nullptr);
        }
    }
}

TEST_F(FrogTest, LandingMovesTheCameraToTheFrogAndReenablesDeathTriggers) {
    loadScene(pond());
    frog().horizontalCameraOffset = 1.3f;  // the camera rests right of the frog
    frames(2);
    frog().entity().setPosition({10, -2.25f, 0});
    frames(30);
    fakeFlight();
    frog().onCollisionEnter(hitting(must(scene().findByName("Floor"))));
    frames(40);  // 0.1 s wait + 0.25 s move
    EXPECT_NEAR(camera().position().x, 11.3f, 1e-3f);
    EXPECT_TRUE(must(scene().findPath("Death Triggers")).activeSelf());
}

TEST_F(FrogTest, LandingOnAMovingPlatformTracksItGently) {
    loadScene(pond(R"(, {"name": "Raft", "tag": "Moving", "position": [4, -2.6], "components": [{"type": "BoxCollider", "size": [1.5, 0.3]}]})"));
    frog().horizontalCameraOffset = 0.7f;  // not the old fixed 1.3 of the tracking
    frames(2);
    fakeFlight();
    Entity& raft = must(scene().findByName("Raft"));
    frog().entity().setParent(&raft);  // a moving platform carries the frog by parenting it
    float startX = camera().position().x;
    frog().onCollisionEnter(hitting(raft));
    // Linear: halfway through the move the camera is halfway there (an ease-out would be further).
    frames(8);  // 0.133 s of 0.25 s
    float expected = startX + (frog().entity().position().x + 0.7f - startX) * (8.0f / 60.0f / 0.25f);
    EXPECT_NEAR(camera().position().x, expected, 0.02f);
    frames(20);
    EXPECT_TRUE(frog().isCameraFollowing);
    EXPECT_NEAR(camera().position().x, frog().entity().position().x + 0.7f, 1e-3f)
        << "the tracking takes over where the move ended, with no leap";
    EXPECT_FALSE(must(scene().findPath("Death Triggers")).activeSelf()) << "the gentle move leaves them alone";
    // Carried by its platform, the frog is tracked at x + 0.7, the offset of the move (once the
    // anchor's camera move is over).
    frames(30);
    raft.setPosition({6, -2.6f, 0});
    frames(1);
    EXPECT_NEAR(camera().position().x, frog().entity().position().x + 0.7f, 1e-3f);
}

TEST_F(FrogTest, InvulnerabilityDimsTheFrogForItsFrames) {
    loadScene(pond());
    frames(2);
    frog().iframes = 200;
    for (int i = 0; i < 200; ++i) {
        frames(1);
        ASSERT_FLOAT_EQ(frog().entity().opacity(), 0.75f) << "frame " << i + 1;
    }
    frames(1);
    EXPECT_FLOAT_EQ(frog().entity().opacity(), 1.0f);
    EXPECT_EQ(frog().iframes, 0);
}

TEST_F(FrogTest, TheNextAnchorWaitsUntilTheFrogRests) {
    loadScene(pond());
    frames(2);
    scene().destroy(&must(anchor()).entity());
    frames(1);
    Body& body = *frog().rb;
    body.setBodyType(BodyType::Kinematic);
    frog().startRoutine(frog().CreateNewAnchor());
    for (int i = 0; i < 60; ++i) {
        body.setVelocity({0.001f, 0});  // sliding: 1e-6 is not below 1e-10 (and kept awake)
        frames(1);
    }
    EXPECT_EQ(anchor(), nullptr);
    body.setVelocity({0, 0});
    ASSERT_TRUE(runUntil([&] { return anchor() != nullptr; }, 5));
    Vec3 f = frog().entity().position();
    Vec3 a = must(anchor()).entity().position();
    EXPECT_NEAR(a.x, f.x, 1e-4f);
    EXPECT_NEAR(a.y, f.y + 0.55f, 1e-4f);
    EXPECT_NEAR(a.z, f.z - 0.16f, 1e-4f);
}

TEST_F(FrogTest, AShakeLastsAQuarterSecondWhateverItsDuration) {
    loadScene(pond());
    frames(2);
    auto& shake = must(camera().get<CameraShake>());
    shake.shakeDuration = 5;
    frames(1);
    Vec3 during = camera().position();
    EXPECT_NE(during, shake.originalPos);
    frames(13);  // 0.233 s after it began
    EXPECT_GT(shake.shakeDuration, 0) << "still shaking just before the first fade ends";
    frames(2);
    EXPECT_EQ(shake.shakeDuration, 0);
    Vec3 after = camera().position();
    frames(30);
    EXPECT_EQ(camera().position(), after) << "the camera stays where the shake left it";
    EXPECT_FLOAT_EQ(shake.shakeAmount, 1.0f) << "left at 1 for the next shake";
}

TEST_F(FrogTest, WithoutItsCameraAShakeEndsAndTheCourseGoesOn) {
    // A scene that lost its camera degrades: the shake stops at once, and the frog still gets
    // its next anchor after a landing.
    loadScene(pond());
    frames(2);
    auto& shake = must(camera().get<CameraShake>());
    Entity& stand = scene().createEntity("Camera stand");
    shake.camTransform = stand.ref();
    scene().destroy(&stand);
    frames(1);
    shake.shakeDuration = 5;
    frames(2);
    EXPECT_EQ(shake.shakeDuration, 0) << "nothing to shake";

    scene().destroy(&camera());
    scene().destroy(&must(anchor()).entity());
    frames(1);
    ASSERT_EQ(scene().find<Camera>(), nullptr);
    frog().TweenCamera();
    EXPECT_TRUE(runUntil([&] { return anchor() != nullptr; }, 120)) << "a next anchor without a camera";
}

TEST_F(FrogTest, MirroringTwiceRestoresThePicture) {
    loadScene(pond());
    frames(1);
    auto& cam = must(scene().find<Camera>());
    Mat4 before = cam.projection();
    Vec2 p = screenOf({1, 1, 0});
    must(camera().get<ChangeCameraPerspective>()).Projection();
    EXPECT_FALSE(cam.projection() == before);
    EXPECT_NEAR(screenOf({1, 1, 0}).x, 540 - p.x, 0.5f) << "mirrored about the middle of the screen";
    must(camera().get<ChangeCameraPerspective>()).Projection();
    EXPECT_TRUE(cam.projection() == before);
}


class PlaySceneCameraTest : public GameFixture {
protected:
    Camera& camera() { return must(scene().find<Camera>()); }
    AnchorBehavior* waitingAnchor() {
        auto* a = scene().find<AnchorBehavior>();
        return a && !a->isShot && !a->isHeld ? a : nullptr;
    }
    /// The world's rectangle in view: bottom left and top right.
    std::pair<Vec2, Vec2> inView() {
        const PixelSize px = camera().screenSize();
        const Vec2 a = camera().screenToWorld({0, 0}).xy();
        const Vec2 b = camera().screenToWorld({static_cast<float>(px.width), static_cast<float>(px.height)}).xy();
        return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
    }
};

TEST_F(PlaySceneCameraTest, TheViewComesInOnTheWaitingFrogAndShowsTheWholeReachOfAFullPull) {
    game->load();
    ASSERT_TRUE(runUntil([&] { return waitingAnchor() != nullptr; }, 120));
    frames(90);
    AnchorBehavior& anchor = must(waitingAnchor());
    auto* frog = scene().find<PlayerScript>();
    ASSERT_NE(frog, nullptr);
    const Vec2 hook = anchor.hookRb->position();
    const float viewHeight = inView().second.y - inView().first.y;
    // The frog's picture is about 0.6 units tall: 6 to 8 % of the screen's height, as a thumb
    // wants it, where the whole view made it 4.
    const float frogShare = 0.6f / viewHeight;
    EXPECT_GE(frogShare, 0.06f);
    EXPECT_LE(frogShare, 0.1f);
    EXPECT_TRUE(camera().viewScale < 1);
    // The hook keeps its place on the screen: the frog is where it was, only larger.
    const Vec2 hookOnScreen = camera().worldToScreen(Vec3(hook)).xy();
    const float scale = camera().viewScale;
    camera().viewScale = 1;
    EXPECT_LT(distance(camera().worldToScreen(Vec3(hook)).xy(), hookOnScreen), 1.0f);
    camera().viewScale = scale;

    // Take the ball and pull it all the way: the view draws back until whatever that pull can
    // reach at the frog's height, ahead or behind, and the top of its highest flight, are in it.
    const Vec2 grip = screenOf(Vec3(anchor.rb->position()));
    frameWith([&](Input& in) { in.pointerDown(grip); });
    for (int i = 0; i < 30; ++i) {
        const Vec2 to = screenOf(Vec3(hook + Vec2{-1.5f, -1.5f}));
        frameWith([&](Input& in) { in.pointerMove(to); });
    }
    ASSERT_TRUE(anchor.isHeld);
    EXPECT_FLOAT_EQ(camera().viewScale, 1.0f);
    const auto [low, high] = inView();
    const float g = 9.81f, y = frog->entity().position().y;
    for (float deg = 15; deg <= 165; deg += 10) {
        SCOPED_TRACE(testing::Message() << deg << " deg");
        const AimLine line = aimLineOf(hook, degToRad(deg), anchor.maxDragDistance, anchor.maxDragDistance);
        const auto x = aimLandingX(line, y, g);
        ASSERT_TRUE(x);
        EXPECT_GT(*x, low.x);
        EXPECT_LT(*x, high.x);
        const float vy = line.speed * std::sin(line.angle);
        EXPECT_LT(line.start.y + vy * vy / (2 * g), high.y) << "the top of the flight";
    }
    // A short hop instead, onto the same bank.
    Vec2 at;
    for (int i = 0; i < 5; ++i) {
        at = screenOf(Vec3(hook + Vec2{-0.4f, -0.4f}));
        frameWith([&](Input& in) { in.pointerMove(at); });
    }
    frameWith([&](Input& in) { in.pointerUp(at); });
    ASSERT_TRUE(runUntil([&] { return bool(frog->target); }, 30));
    EXPECT_FLOAT_EQ(camera().viewScale, 1.0f) << "the flight is seen whole";
    // Landed and given the next slingshot, the view comes in again.
    ASSERT_TRUE(runUntil([&] { return waitingAnchor() != nullptr; }, 600));
    frames(90);
    EXPECT_NEAR(camera().viewScale, scale, 1e-3f);
}

TEST_F(PlaySceneCameraTest, TheCloseViewIsMirroredWithFlip) {
    game->load();
    ASSERT_TRUE(runUntil([&] { return waitingAnchor() != nullptr; }, 120));
    frames(90);
    const Vec2 hook = must(waitingAnchor()).hookRb->position();
    const float width = static_cast<float>(camera().screenSize().width);
    const Vec2 plain = camera().worldToScreen(Vec3(hook)).xy();
    const float scale = camera().viewScale;
    ASSERT_LT(scale, 1.0f);
    auto* settings = scene().find<SettingsBehaviorScript>();
    ASSERT_NE(settings, nullptr);
    settings->FLIPToggle();
    frames(2);
    EXPECT_NEAR(camera().viewScale, scale, 1e-3f) << "still close";
    const Vec2 flipped = camera().worldToScreen(Vec3(hook)).xy();
    EXPECT_NEAR(flipped.x, width - plain.x, 1.0f) << "the hook where a mirror puts it";
    EXPECT_NEAR(flipped.y, plain.y, 1.0f);
    // And a press there still takes the ball.
    frameWith([&](Input& in) { in.pointerDown(flipped); });
    frames(1);
    EXPECT_TRUE(must(scene().find<AnchorBehavior>()).isHeld);
}

}  // namespace
}  // namespace lh::test
