// Scenery that drifts: clouds and far backdrops scroll their tiled pictures sideways while the
// entities stay put, at any frame rate, for as long as a run lasts.
#include <cmath>
#include <string>

#include "GameFixture.h"
#include "objects/CloudMovement.h"
#include "objects/CloudUIMovement.h"
#include "objects/FadeUnderRoof.h"
#include "objects/MoveTexture.h"
#include "objects/Parallax.h"
#include "platform/render/Picture.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/Sprite.h"
#include "platform/render/Renderer.h"
#include "platform/ui/UiImage.h"

namespace lh::test {
namespace {

constexpr float kFrame = 1.0f / 60;

class SceneryTest : public GameFixture {
protected:
    /// Replaces the whole scene with `json`, so the cases of a table never meet.
    void use(std::string json) {
        scene().setBuilder([json](Scene& s) { s.services().assets->loadSceneText(s, json, "scenery.json"); });
        scene().reloadNow();
    }
    /// A camera and one tiled cloud at (2, 3, 30) carrying `behaviour` with `fields`.
    void loadCloud(const std::string& behaviour, const std::string& fields) {
        use(R"({"entities": [
          {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
          {"name": "Cloud", "position": [2, 3, 30], "components": [
            {"type": "Sprite", "picture": "art/backdrop/cloud1", "drawMode": "tiled", "size": [6, 1]},
            {"type": ")" +
            behaviour + R"(", )" + fields + "}]}]}");
    }
    Sprite& sprite(const std::string& name) { return must(must(scene().findByName(name)).get<Sprite>()); }
    /// Runs `update` as if `seconds` went by in frames of `dt`.
    template <class B>
    void step(B& b, float dt, double seconds) {
        services().time->deltaTime = dt;
        for (long i = 0, n = std::lround(seconds / dt); i < n; ++i)
            b.update();
    }
};

// Both cloud kinds follow one rule: a frame shows the offset of the frame before, then moves it
// on by speed × Δt, wrapped into one texture width.
TEST_F(SceneryTest, CloudsShowTheLastFramesOffsetAndDriftBySpeedWrappingAround) {
    struct Case {
        const char* fields;
        int frames;
        float shown;
    } cases[] = {
        {R"("speed": 0.05, "current": 0)", 1, 0},         {R"("speed": 0.05, "current": 0)", 2, 0.05f * kFrame},
        {R"("speed": 0.05, "current": 0)", 601, 0.5f},    {R"("speed": 0.05, "current": 0.3)", 1, 0.3f},
        {R"("speed": 0.05, "current": 0.98)", 61, 0.03f}, {R"("speed": -0.05, "current": 0)", 601, 0.5f},
        {R"("speed": 0, "current": 0.7)", 120, 0.7f},     {R"("speed": 0.5, "current": 0)", 181, 0.5f},
    };
    for (const char* type : {"CloudMovement", "CloudUIMovement"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(type) + " " + c.fields + " frames " + std::to_string(c.frames));
            loadCloud(type, c.fields);
            frames(c.frames);
            const Sprite& s = sprite("Cloud");
            EXPECT_NEAR(s.textureOffset.x, c.shown, 1e-4f);
            EXPECT_EQ(s.textureOffset.y, 0);
            EXPECT_GE(s.textureOffset.x, 0);
            EXPECT_LT(s.textureOffset.x, 1);
            EXPECT_EQ(s.entity().position(), (Vec3{2, 3, 30})) << "the picture moves, not the cloud";
        }
    }
}

TEST_F(SceneryTest, MoveTextureCreepsATenthOfAWidthPerSecondWhateverTheFrameRate) {
    struct Case {
        float start;
        float dt;
        float seconds;
        float shown;
    } cases[] = {
        {0, 1.0f / 30, 5, 0.5f}, {0, 1.0f / 60, 5, 0.5f},      {0, 1.0f / 144, 5, 0.5f},
        {0, 0.1f, 5, 0.5f},      {0.25f, 1.0f / 60, 2, 0.45f}, {0.8f, 1.0f / 60, 4, 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("start " + std::to_string(c.start) + " dt " + std::to_string(c.dt));
        use(R"({"entities": [
          {"name": "Hills", "components": [
            {"type": "Sprite", "picture": "art/backdrop/hills", "drawMode": "tiled", "size": [12, 2]}]},
          {"name": "Scroller", "components": [
            {"type": "MoveTexture", "tex": "Hills", "speed": )" +
            std::to_string(c.start) + "}]}]}");
        auto& mover = must(must(scene().findByName("Scroller")).get<MoveTexture>());
        step(mover, c.dt, c.seconds);
        EXPECT_NEAR(mover.speed, c.shown, 1e-3f);
        EXPECT_NEAR(sprite("Hills").textureOffset.x, c.shown, 1e-3f) << "the step's own offset is shown";
    }
}

TEST_F(SceneryTest, MoveTexturesSharingOneSpriteEachKeepTheirOwnOffsetAndTheLastWriteShows) {
    use(R"({"entities": [
      {"name": "Hills", "components": [
        {"type": "Sprite", "picture": "art/backdrop/hills", "drawMode": "tiled", "size": [12, 2]}]},
      {"name": "First", "components": [{"type": "MoveTexture", "tex": "Hills", "speed": 0}]},
      {"name": "Second", "components": [{"type": "MoveTexture", "tex": "Hills", "speed": 0.4}]}]})");
    frames(60);
    const auto& first = must(must(scene().findByName("First")).get<MoveTexture>());
    const auto& second = must(must(scene().findByName("Second")).get<MoveTexture>());
    EXPECT_NEAR(first.speed, 0.1f, 1e-4f) << "one rate each, not the sum";
    EXPECT_NEAR(second.speed, 0.5f, 1e-4f);
    const float shown = sprite("Hills").textureOffset.x;
    EXPECT_EQ(shown, second.speed) << "the later one runs last";

    // A behaviour without a sprite to drive still keeps its clock.
    scene().destroy(scene().findByName("Hills"));
    frames(60);
    EXPECT_NEAR(first.speed, 0.2f, 1e-4f);
}

// A far layer travels only part of the camera's way. Where a feature of its picture is drawn
// follows from the offset: at (u - offset) * tile in the world for a layer laid in the world, plus
// the camera's x for one riding on the camera. Far along the course the offset stays exact.
TEST_F(SceneryTest, AFarLayerTravelsItsDepthOfTheCamerasWayWhereverTheCameraIs) {
    const float tile = 8;
    for (bool worldTiles : {false, true})
        for (float depth : {0.0f, 0.4f, 0.9f, 1.0f})
            for (double from : {0.0, 37.5, 250000.0}) {
                SCOPED_TRACE(std::string(worldTiles ? "in the world" : "on the camera") + ", depth " +
                             std::to_string(depth) + ", from x " + std::to_string(from));
                auto featureAt = [&](double cameraX) {
                    const float offset = Parallax::offsetFor(cameraX, tile, depth, worldTiles);
                    EXPECT_GE(offset, 0);
                    EXPECT_LT(offset, 1);
                    return (worldTiles ? 0.0 : cameraX) - static_cast<double>(offset) * tile;
                };
                for (double step : {0.5, 2.5, 3.0}) {
                    // Modulo a whole picture: a tiled layer looks the same a width over.
                    double moved = featureAt(from + step) - featureAt(from) - depth * step;
                    moved -= std::round(moved / tile) * tile;
                    EXPECT_NEAR(moved, 0, 1e-3) << "after the camera moved " << step;
                }
            }
}

// The play scene's hills are far behind: they slide by a tenth of the camera's way, and by
// themselves only slowly (a tenth of a unit in three seconds at most).
TEST_F(SceneryTest, ThePlaySceneHillsMoveMostlyWithTheCamera) {
    game->load();
    frames(2);
    Entity& camera = must(scene().findPath("Main Camera"));
    const Sprite& hills = must(must(scene().findPath("Main Camera/Hills")).get<Sprite>());
    const Parallax& far = must(must(scene().findPath("Main Camera/Hills")).get<Parallax>());
    const float tile = hills.picture->worldSize().x;
    auto slid = [&](float before) {
        float d = hills.textureOffset.x - before;
        return (d - std::round(d)) * tile;
    };
    float before = hills.textureOffset.x;
    frames(180);
    EXPECT_LT(std::fabs(slid(before)), 0.1f) << "a slow slide of their own";
    before = hills.textureOffset.x;
    camera.setPosition(camera.position() + Vec3{2, 0, 0});
    frames(1);
    // On the camera the picture keeps (1 - depth) of the camera's move in its offset.
    EXPECT_NEAR(slid(before), 2 * (1 - far.depth), 0.01f);
    EXPECT_GE(far.depth, 0.8f) << "far behind";
}

// An offset that only grows runs out of float precision in a long session: after ten hours the
// per-frame step of a cloud is a fraction of the offset's last digit, and the drift would judder
// and stall. Kept within one width, every frame still moves by exactly its share.
TEST_F(SceneryTest, AfterTenHoursEveryFrameStillMovesByItsShare) {
    constexpr double kTenHours = 10 * 3600;
    // Ten hours in frames, then four seconds more, each frame checked.
    auto check = [&](auto& b, float& offset, float share) {
        step(b, kFrame, kTenHours);
        services().time->deltaTime = kFrame;
        for (int i = 0; i < 240; ++i) {
            const float before = offset;
            b.update();
            ASSERT_NEAR(wrapTextureOffset(offset - before), share, 1e-6f) << "frame " << i << " from " << before;
            ASSERT_GE(offset, 0);
            ASSERT_LT(offset, 1);
        }
    };
    {
        SCOPED_TRACE("cloud");
        loadCloud("CloudMovement", R"("speed": 0.05)");
        auto& cloud = must(must(scene().findByName("Cloud")).get<CloudMovement>());
        check(cloud, cloud.current, 0.05f * kFrame);
    }
    {
        SCOPED_TRACE("far hills");
        use(R"({"entities": [
          {"name": "Hills", "components": [
            {"type": "Sprite", "picture": "art/backdrop/hills", "drawMode": "tiled", "size": [12, 2]},
            {"type": "MoveTexture", "tex": "Hills", "speed": 0}]}]})");
        auto& hills = must(must(scene().findByName("Hills")).get<MoveTexture>());
        check(hills, hills.speed, 0.1f * kFrame);
    }
}

TEST(SceneryWrap, OffsetsWrapIntoOneWidth) {
    struct Case {
        float in, out;
    } cases[] = {{0, 0},      {0.25f, 0.25f}, {1, 0},   {3.75f, 0.75f}, {-0.25f, 0.75f},
                 {-1e-9f, 0}, {-2, 0},        {NAN, 0}, {INFINITY, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        const float w = wrapTextureOffset(c.in);
        EXPECT_NEAR(w, c.out, 1e-6f);
        EXPECT_GE(w, 0);
        EXPECT_LT(w, 1);
    }
}

// The play scene: the clouds drift at their own speeds and the far hills creep, all behind the
// course, none of them in the physics world.
TEST_F(SceneryTest, ThePlaySceneDriftsItsCloudsAndHillsBehindTheCourse) {
    game->load();
    frames(1);
    struct Case {
        const char* name;
        float before = 0;
        Vec3 at;
    } cases[] = {{"Hills", 0, {}}, {"Cloud A", 0, {}}, {"Cloud B", 0, {}}};
    for (Case& c : cases) {
        Entity* e = scene().findByName(c.name);
        ASSERT_NE(e, nullptr) << c.name;
        ASSERT_NE(e->get<Sprite>(), nullptr) << c.name;
        EXPECT_EQ(e->get<Sprite>()->drawMode, SpriteDrawMode::Tiled) << c.name;
        EXPECT_EQ(e->get<Collider>(), nullptr) << c.name;
        EXPECT_GT(e->position().z, 1) << c.name << " is behind the course";
        c.before = e->get<Sprite>()->textureOffset.x;
        c.at = e->localPosition();
    }
    frames(120);
    for (const Case& c : cases) {
        Entity* e = scene().findByName(c.name);
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_GT(wrapTextureOffset(must(e->get<Sprite>()).textureOffset.x - c.before), 0.001f) << c.name;
        EXPECT_EQ(e->localPosition(), c.at) << c.name;
    }
    const float a = must(must(scene().findByName("Cloud A")).get<CloudMovement>()).speed;
    const float b = must(must(scene().findByName("Cloud B")).get<CloudMovement>()).speed;
    EXPECT_NE(a, b) << "two layers at one speed read as one sheet";
}

// A cloud of a screen scrolls its image inside the image's own rectangle: the offset the image
// draws comes back to the start after a whole width, whichever way it drifts.
TEST_F(SceneryTest, AScreenCloudScrollsItsImageAndWrapsAfterAWholeWidth) {
    struct Case {
        float speed, current;
        int frames;
        float shown;
    } cases[] = {
        {0.5f, 0, 1, 0}, {0.5f, 0, 121, 0}, {0.5f, 0, 181, 0.5f}, {-0.25f, 0.1f, 61, 0.85f}, {0.25f, 0.9f, 25, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("speed " + std::to_string(c.speed) + " frames " + std::to_string(c.frames));
        use(R"({"entities": [{"name": "Screen", "components": [{"type": "CanvasRoot"}], "children": [
          {"name": "Wisps", "position": [0, 0], "components": [
            {"type": "UiRect", "size": [1200, 130]},
            {"type": "Image", "picture": "art/scenery/cloudsHigh"},
            {"type": "CloudUIMovement", "speed": )" +
            std::to_string(c.speed) + R"(, "current": )" + std::to_string(c.current) + "}]}]}]}");
        frames(c.frames);
        const UiImage& image = must(must(scene().findPath("Screen/Wisps")).get<UiImage>());
        EXPECT_NEAR(wrapTextureOffset(image.textureOffset.x - c.shown + 0.5f), 0.5f, 1e-4f);
        EXPECT_GE(image.textureOffset.x, 0);
        EXPECT_LT(image.textureOffset.x, 1);
        EXPECT_EQ(image.textureOffset.y, 0);
    }

    // The play scene's wisps drift too. They hang behind the backdrops, so no cloud is ever drawn
    // over a cave's rock.
    game->load();
    frames(1);
    const Sprite* wisps = must(scene().findPath("Main Camera/Wisps")).get<Sprite>();
    ASSERT_NE(wisps, nullptr);
    EXPECT_LT(services().renderer->sortingLayerRank(wisps->sortingLayer), services().renderer->sortingLayerRank("Scenery"));
    const float before = wisps->textureOffset.x;
    frames(120);
    EXPECT_GT(std::fabs(wrapTextureOffset(wisps->textureOffset.x - before + 0.5f) - 0.5f), 0.005f);
}

// The sky on the screen fades by the share of the view a cave's roof covers: none, half, all of
// it, the same after the view is mirrored, and two roofs that overlap count once.
TEST_F(SceneryTest, TheScreensSkyFadesByTheShareOfTheViewUnderARoof) {
    // The camera's view is 10 units high and 9:16 wide: x from -2.8125 to 2.8125.
    const struct Case {
        const char* what;
        std::string roofs;  // entities tagged "Roof"
        float opacity;
    } cases[] = {
        {"no roof", "", 1},
        {"a roof over the right half", R"(, {"name": "R", "tag": "Roof", "position": [5, 0],
           "components": [{"type": "Sprite", "picture": "art/backdrop/cavern", "drawMode": "tiled", "size": [10, 14]}]})", 0.5f},
        {"a roof over all of it", R"(, {"name": "R", "tag": "Roof", "position": [0, 0],
           "components": [{"type": "Sprite", "picture": "art/backdrop/cavern", "drawMode": "tiled", "size": [12, 14]}]})", 0},
        {"two overlapping roofs over the left three quarters", R"(,
           {"name": "A", "tag": "Roof", "position": [-3, 0],
            "components": [{"type": "Sprite", "picture": "art/backdrop/cavern", "drawMode": "tiled", "size": [6, 14]}]},
           {"name": "B", "tag": "Roof", "position": [-0.1875, 0],
            "components": [{"type": "Sprite", "picture": "art/backdrop/cavern", "drawMode": "tiled", "size": [3.1875, 14]}]})", 0.25f},
        {"a backdrop that is no roof", R"(, {"name": "R", "position": [0, 0],
           "components": [{"type": "Sprite", "picture": "art/backdrop/cavern", "drawMode": "tiled", "size": [12, 14]}]})", 1},
    };
    for (bool mirrored : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (mirrored ? ", mirrored" : ""));
            use(R"({"entities": [
              {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera", "orthographicSize": 5}]},
              {"name": "Wisps", "components": [{"type": "FadeUnderRoof"}]})" +
                c.roofs + "]}");
            if (mirrored) {
                Camera& cam = must(scene().find<Camera>());
                cam.setProjection(cam.projection() * Mat4::scale(-1, 1, 1));
            }
            Entity& wisps = must(scene().findByName("Wisps"));
            must(wisps.get<FadeUnderRoof>()).update();
            EXPECT_NEAR(wisps.opacity(), c.opacity, 1e-3f);
        }
}

}  // namespace
}  // namespace lh::test
