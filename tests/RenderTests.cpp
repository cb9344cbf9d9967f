// What the player sees: where things land on screen, in which order, how see-through, and the
// art pipeline behind them. Everything renders offscreen in software: no display needed.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <tuple>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Must.h"
#include "TempDir.h"
#include "platform/assets/AssetLibrary.h"
#include "platform/assets/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/input/Input.h"
#include "platform/render/AnimationStep.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Picture.h"
#include "platform/render/PictureLibrary.h"
#include "platform/render/PlayArea.h"
#include "platform/render/Polyline.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/Window.h"
#include "platform/render/detail/PictureRaster.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Scene.h"
#include "platform/storage/CacheDir.h"
#include "platform/time/FrameTime.h"
#include "platform/ui/Canvas.h"

namespace lh {
namespace {

using lh::test::must;

// 9:16, and with the default camera (half height 5) exactly 32 pixels per world unit.
constexpr int kW = 180;
constexpr int kH = 320;

// The channels stand far apart: kRed and kBlue differ by 190 in red and 180 in blue, so no
// tolerance used with near() can take one for the other, and kBlack marks places where nothing was
// drawn.
const Color kRed = Color::rgba8(220, 30, 30);
const Color kBlue = Color::rgba8(30, 40, 210);
const Color kBlack = Color::black();

// Gives a colour as #RRGGBB, both for SVG fills and for failure messages. The buffer holds the
// hash sign, six digits and the terminator, exactly 8 bytes; alpha is left out.
std::string hex(Color c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", c.r8(), c.g8(), c.b8());
    return buf;
}

::testing::AssertionResult near(Color got, Color want, int tolerance = 4) {
    // Compares channel by channel and leaves alpha alone. The tolerance is inclusive: with the
    // default 4, a red channel of 216 to 224 passes for 220. Antialiasing and rounding in the
    // rasteriser need that room.
    auto d = [](uint8_t a, uint8_t b) { return std::abs(int(a) - int(b)); };
    if (d(got.r8(), want.r8()) <= tolerance && d(got.g8(), want.g8()) <= tolerance && d(got.b8(), want.b8()) <= tolerance)
        return ::testing::AssertionSuccess();
    // Both colours go into the result, so a bare EXPECT_TRUE(near(...)) already says what was
    // found and what was wanted.
    return ::testing::AssertionFailure() << "got " << hex(got) << ", want " << hex(want);
}

/// A scene with a camera, drawn by an offscreen renderer.
class RenderTest : public ::testing::Test {
protected:
    // The members are initialised before this body runs, so `scene` is made from `services` while
    // its pointers are still unset. They are filled in here, before a test adds its first
    // component or draws.
    RenderTest() {
        services.time = &time;
        services.random = &random;
        services.types = &types;
        services.renderer = renderer.get();
        registerRenderTypes(types);
    }

    // The camera stands at z = -10 and sees things at z = 0 from a depth of 10. With a half height
    // of 5 the 320 rows show 10 units, 32 pixels each. The background is black, so a probe that
    // reads kBlack has hit a place nothing covers.
    Camera& addCamera(Vec3 position = {0, 0, -10}, float halfHeight = 5) {
        Entity& e = scene.createEntity("Camera");
        e.setPosition(position);
        Camera& c = e.add<Camera>();
        c.orthographicSize = halfHeight;
        c.backgroundColor = kBlack;
        return c;
    }

    /// A picture of one colour, `px` pixels square (100 pixels = 1 unit).
    const Picture& solid(Color c, int px = 100) {
        std::string n = std::to_string(px);
        // The name carries colour and size because composing under a name already in use replaces
        // that picture's content. kRed at 25 pixels becomes "test/solid#DC1E1E_25", so it never
        // overwrites the 100 pixel red one that another sprite may hold.
        return pictures.fromSvgText("test/solid" + hex(c) + "_" + n,
                                    "<svg xmlns='http://www.w3.org/2000/svg' width='" + n + "' height='" + n +
                                        "'><rect width='" + n + "' height='" + n + "' fill='" + hex(c) + "'/></svg>");
    }

    /// One unit square, red on its left half, blue on its right.
    const Picture& halves() {
        // Drawn about its centre, the red half covers x from -0.5 to 0 and the blue half 0 to 0.5.
        // That lets a test see a flip, a turn or a scroll that a single colour would hide.
        return pictures.fromSvgText("test/halves", "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
                                                   "<rect width='50' height='100' fill='" + hex(kRed) + "'/>"
                                                   "<rect x='50' width='50' height='100' fill='" + hex(kBlue) + "'/></svg>");
    }

    // The sprite keeps a pointer to the picture, so pass pictures that live as long as the scene,
    // such as those owned by `pictures`. Order, layer and colour stay at their defaults until the
    // test sets them.
    Sprite& addSprite(Vec3 position, const Picture& picture, Entity* parent = nullptr) {
        Entity& e = scene.createEntity("Sprite", parent);
        e.setPosition(position);
        Sprite& s = e.add<Sprite>();
        s.picture = &picture;
        return s;
    }

    // Advances the animation by `dt`, draws, and hands back a copy of the pixels. Every call moves
    // time on, so two calls in a row show particles and animators at different moments. It needs a
    // renderer that keeps its frame: the null one captures nothing, and there would be no value to
    // dereference.
    FrameImage frame(float dt = 1.0f / 60) {
        advanceAnimation(scene, dt, random);
        renderer->render(scene);
        return *renderer->capture();
    }

    /// The colour drawn at a world point, seen through the main camera.
    static Color at(const FrameImage& img, const Camera& cam, Vec2 world) {
        // Screen and image both count y from the bottom, so no flip is needed between them. World
        // (2, 3) under the default camera gives 90 + 2 * 32 = 154 and 160 + 3 * 32 = 256. The
        // point must lie on the screen, since it is used as a pixel index as it is.
        Vec3 s = cam.worldToScreen(Vec3(world));
        return img.at(static_cast<int>(s.x), static_cast<int>(s.y));
    }

    // The order of these members matters, as they are destroyed in reverse: the scene and its
    // sprites go first, then the services, then the pictures and the renderer they point to. Keep
    // `scene` last.
    FrameTime time;
    // A fixed seed, so tests with random particles give the same picture on every run.
    Random random{7};
    TypeRegistry types;
    std::unique_ptr<Renderer> renderer = Renderer::makeOffscreen(kW, kH);
    PictureLibrary pictures{LILYHOP_ASSET_DIR};
    Services services;
    Scene scene{services};
};

// ---- camera mapping -----------------------------------------------------------------------

TEST_F(RenderTest, SpriteLandsWhereTheCameraMapsIt) {
    struct Case {
        Vec3 camera;
        float halfHeight;
        Vec2 world;
        Vec2 screen;  // worked out by hand: centre + (world - camera) * pixels per unit
    };
    // The third case by hand: the sprite is 2 units left of the camera and 2 above it, so x = 90 -
    // 64 = 26 and y = 160 + 64 = 224. In the fourth the half height of 2.5 doubles the scale to 64
    // pixels per unit, giving 90 + 64 = 154 and 160 - 64 = 96.
    const Case cases[] = {
        {{0, 0, -10}, 5, {0, 0}, {90, 160}},
        {{0, 0, -10}, 5, {2, 3}, {154, 256}},
        {{10, -4, -10}, 5, {8, -2}, {26, 224}},
        {{0, 0, -10}, 2.5f, {1, -1}, {154, 96}},
    };
    const Picture& dot = solid(kRed, 25);  // a quarter unit
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "sprite at " << c.world.x << "," << c.world.y);
        // A scene of its own for each case, so that the camera and the dot of one case cannot
        // appear in the next.
        Scene fresh(services);
        Entity& ce = fresh.createEntity("Camera");
        ce.setPosition(c.camera);
        Camera& cam = ce.add<Camera>();
        cam.orthographicSize = c.halfHeight;
        cam.backgroundColor = kBlack;
        Entity& se = fresh.createEntity("Dot");
        se.setPosition(Vec3(c.world));
        se.add<Sprite>().picture = &dot;
        renderer->render(fresh);
        FrameImage img = *renderer->capture();

        EXPECT_TRUE(near(img.at(int(c.screen.x), int(c.screen.y)), kRed));
        // 32 pixels per unit at half height 5, 64 at 2.5. The dot reaches an eighth of a unit from
        // its centre, so 0.4 units away must be background again; a dot drawn at the wrong scale
        // would cover those two probes.
        const float ppu = kH / (2 * c.halfHeight);
        EXPECT_TRUE(near(img.at(int(c.screen.x + 0.4f * ppu), int(c.screen.y)), kBlack));
        EXPECT_TRUE(near(img.at(int(c.screen.x), int(c.screen.y - 0.4f * ppu)), kBlack));

        Vec3 s = cam.worldToScreen(Vec3(c.world));
        EXPECT_NEAR(s.x, c.screen.x, 0.01f);
        EXPECT_NEAR(s.y, c.screen.y, 0.01f);
        // z is the depth in front of the camera: the sprite at 0 seen from -10 gives 10. The lines
        // after it take the screen point back to the world, so the two mappings are held to be
        // each other's inverse.
        EXPECT_NEAR(s.z, 10, 1e-3f);
        Vec3 w = cam.screenToWorld(c.screen, 0);
        EXPECT_NEAR(w.x, c.world.x, 1e-3f);
        EXPECT_NEAR(w.y, c.world.y, 1e-3f);
    }
}

TEST_F(RenderTest, MirroredProjectionFlipsThePictureAndThePointerAboutTheCamera) {
    // The camera is off the world's origin on purpose. A mirror about x = 0 would send the sprite
    // from 5 to -5, out of view, while a mirror about the camera at 3 sends it to 1, which is
    // where the probes look.
    Camera& cam = addCamera({3, 0, -10});
    addSprite({5, 1, 0}, solid(kRed, 25));
    const Vec2 right{154, 192}, left{26, 192};  // 2 units right of the camera, and its mirror image

    FrameImage plain = frame();
    EXPECT_TRUE(near(plain.at(int(right.x), int(right.y)), kRed));
    EXPECT_TRUE(near(plain.at(int(left.x), int(left.y)), kBlack));

    const Mat4 original = cam.projection();
    // Multiplied on the right, the scale negates x in the camera's own space, before the
    // projection. That makes the camera's x the axis of the mirror.
    cam.setProjection(original * Mat4::scale(-1, 1, 1));
    FrameImage mirrored = frame();
    EXPECT_TRUE(near(mirrored.at(int(right.x), int(right.y)), kBlack));
    EXPECT_TRUE(near(mirrored.at(int(left.x), int(left.y)), kRed));
    // Pressing where the sprite is drawn now finds the sprite; the old place is its mirror.
    Vec3 pressed = cam.screenToWorld(left);
    EXPECT_NEAR(pressed.x, 5, 1e-3f);
    EXPECT_NEAR(pressed.y, 1, 1e-3f);
    // The press at the old place now reads world x = 3 - 2 = 1, the mirror image of 5 about the
    // camera. Drawing and picking must use the same projection, or buttons and slings would answer
    // on the wrong side.
    EXPECT_NEAR(cam.screenToWorld(right).x, 1, 1e-3f);
    EXPECT_NEAR(cam.worldToScreen({5, 1, 0}).x, left.x, 0.01f);

    // A second mirror cancels the first, since -1 * -1 = 1. The game toggles the view in this way,
    // so two toggles must lead back to the plain view.
    cam.setProjection(cam.projection() * Mat4::scale(-1, 1, 1));
    FrameImage back = frame();
    EXPECT_TRUE(near(back.at(int(right.x), int(right.y)), kRed));
    EXPECT_NEAR(cam.screenToWorld(right).x, 5, 1e-3f);
}

TEST_F(RenderTest, CameraFollowsTheScreenUntilItsProjectionIsFixed) {
    Camera& cam = addCamera();
    // The size is right before any frame has been drawn, so code that runs ahead of the first
    // frame can already map points.
    EXPECT_EQ(cam.screenSize(), (PixelSize{kW, kH}));
    auto wide = Renderer::makeNull(1000, 1000);  // play area 563 x 1000
    Scene other(services);
    Entity& e = other.createEntity("Camera");
    Camera& c2 = e.add<Camera>();
    // Drawing with another renderer gives the camera that renderer's play area. 1000 * 9 / 16 =
    // 562.5 is rounded to 563 columns, and 1000 rows over 10 units make 100 pixels per unit.
    wide->render(other);
    EXPECT_EQ(c2.screenSize(), (PixelSize{563, 1000}));
    EXPECT_NEAR(c2.pixelsPerUnit(), 100, 1e-3f);
    EXPECT_NEAR(c2.screenToWorld({563, 1000}).x, 5 * 563.0f / 1000, 1e-3f);

    // Setting a projection fixes it, even when it equals the current one. From here the top of the
    // screen stays at y = 5 whatever orthographicSize says, until resetProjection() lets the size
    // of 10 take effect.
    cam.setProjection(cam.projection());
    cam.orthographicSize = 10;  // ignored while the projection is fixed
    EXPECT_NEAR(cam.screenToWorld({kW, kH}).y, 5, 1e-3f);
    cam.resetProjection();
    EXPECT_NEAR(cam.screenToWorld({kW, kH}).y, 10, 1e-3f);
}

TEST(PlayArea, FillsAnUprightScreenAndCentresPortraitInAWideOne) {
    struct Case {
        int w, h;
        PixelRect want;
    };
    // The width is the height times 9/16, rounded to whole pixels, and the left bar is half of
    // what remains, rounded down. 1920 x 1080: 607.5 becomes 608, and (1920 - 608) / 2 = 656. 844
    // x 390: 219.4 becomes 219, and 625 / 2 gives 312. A screen without width yields an empty area
    // and no division by zero.
    const Case cases[] = {
        {1080, 1920, {0, 0, 1080, 1920}},
        {1920, 1080, {656, 0, 608, 1080}},  // bars left and right
        {500, 2000, {0, 0, 500, 2000}},     // taller than 9:16: the whole screen
        {390, 844, {0, 0, 390, 844}},       // a phone held upright
        {844, 390, {312, 0, 219, 390}},     // the same phone on its side
        {200, 200, {43, 0, 113, 200}},
        {0, 100, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(fitPlayArea(c.w, c.h), c.want) << c.w << "x" << c.h;
}

// On a screen taller than 9:16 the view keeps the width in world units a 9:16 screen shows and
// sees further up and down; the canvas keeps its reference width and grows in height.
TEST(PlayArea, ATallerScreenShowsTheSameWidthAndMoreHeight) {
    // For 390 x 844 the height is 2.164 times the width against 1.778 at 9:16, a factor of 1.217.
    // The half height grows from 5 to about 6.09 units and the canvas from 1920 to about 2337.
    const struct {
        PixelSize screen;
        float halfHeightUnits;
        float canvasHeight;
    } cases[] = {
        {{540, 960}, 5.0f, 1920.0f},
        {{390, 844}, 5.0f * (844.0f / 390.0f) / (16.0f / 9.0f), 1080.0f * 844.0f / 390.0f},
        {{608, 1080}, 5.0f, 1920.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.screen.width) + "x" + std::to_string(c.screen.height));
        FrameTime time;
        Services services;
        services.time = &time;
        Scene scene(services);
        Camera& cam = scene.createEntity("Camera").add<Camera>();
        cam.orthographicSize = 5;
        // The services hold no renderer here, so the test itself tells the camera its screen size.
        cam.setScreenSize(c.screen);
        // Half the width a 9:16 screen shows at size 5 is 2.8125 units, and that point must land
        // on the right edge. At 608 x 1080 it lands at 304 + 2.8125 * 108 = 607.75, which is why
        // half a pixel of error is allowed.
        const float halfWidthUnits = 5.0f * 9.0f / 16.0f;
        EXPECT_NEAR(cam.worldToScreen({halfWidthUnits, 0, 0}).x, static_cast<float>(c.screen.width), 0.5f);
        EXPECT_NEAR(cam.worldToScreen({0, c.halfHeightUnits, 0}).y, static_cast<float>(c.screen.height), 0.5f);
        Canvas canvas(c.screen);
        EXPECT_NEAR(canvas.size().x, 1080.0f, 1.0f);  // 608 x 1080 is a hair wider than 9:16
        EXPECT_NEAR(canvas.size().y, c.canvasHeight, 0.5f);
    }
}

// ---- sprites ------------------------------------------------------------------------------

TEST_F(RenderTest, SpriteFollowsItsEntitysTransform) {
    Camera& cam = addCamera();
    struct Case {
        const char* what;
        float rotation;
        bool flipX;
        Vec3 scale;
        Vec2 redAt, blueAt, emptyAt;
    };
    // Rotation is in degrees, counterclockwise: a quarter turn takes the red point (-0.25, 0) to
    // (0, -0.25). In the stretched case red covers x from -1 to 0, so the probe at -0.75 would
    // miss a sprite that ignored its scale. A negative x scale must look the same as flipX.
    const Case cases[] = {
        {"as drawn", 0, false, {1, 1, 1}, {-0.25f, 0}, {0.25f, 0}, {0.7f, 0}},
        {"flipped", 0, true, {1, 1, 1}, {0.25f, 0}, {-0.25f, 0}, {0.7f, 0}},
        {"turned a quarter", 90, false, {1, 1, 1}, {0, -0.25f}, {0, 0.25f}, {0.7f, 0}},
        {"stretched", 0, false, {2, 1, 1}, {-0.75f, 0}, {0.75f, 0}, {1.2f, 0}},
        {"mirrored by scale", 0, false, {-1, 1, 1}, {0.25f, 0}, {-0.25f, 0}, {0, 0.7f}},
    };
    Sprite& s = addSprite({0, 0, 0}, halves());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One sprite serves all the cases, so rotation, scale and flip are each set in every
        // round; a value left out would carry over from the case before.
        s.entity().setLocalRotation(c.rotation);
        s.entity().setLocalScale(c.scale);
        s.flipX = c.flipX;
        FrameImage img = frame();
        EXPECT_TRUE(near(at(img, cam, c.redAt), kRed));
        EXPECT_TRUE(near(at(img, cam, c.blueAt), kBlue));
        EXPECT_TRUE(near(at(img, cam, c.emptyAt), kBlack));
    }
}

TEST_F(RenderTest, ParentOpacityDimsEverythingUnderIt) {
    Camera& cam = addCamera();
    struct Case {
        float root, middle, spriteAlpha;
        int grey;
    };
    // The grey is 255 times the three factors, white blended over black: 0.5 * 0.5 * 1 gives
    // 63.75, so 64. The last case shows that the sprite's own alpha works like an entity's
    // opacity, and {0, 1, 1} that a hidden root hides everything under it.
    const Case cases[] = {
        {1, 1, 1, 255}, {0.5f, 1, 1, 128}, {0.5f, 0.5f, 1, 64}, {1, 0.5f, 0.5f, 64}, {0, 1, 1, 0}, {1, 1, 0.25f, 64},
    };
    Entity& root = scene.createEntity("Root");
    Entity& middle = scene.createEntity("Middle", &root);
    // The sprite hangs two levels below the root, so its opacity has to be gathered along the
    // whole chain of parents and not from the nearest one alone.
    Sprite& s = addSprite({0, 0, 0}, solid(Color::white()), &middle);
    for (const Case& c : cases) {
        root.setOpacity(c.root);
        middle.setOpacity(c.middle);
        s.color.a = c.spriteAlpha;
        FrameImage img = frame();
        auto g = static_cast<uint8_t>(c.grey);
        EXPECT_TRUE(near(at(img, cam, {0, 0}), Color::rgba8(g, g, g), 3))
            << c.root << " x " << c.middle << " x " << c.spriteAlpha;
    }
}

TEST_F(RenderTest, SortingDecidesWhichSpriteIsOnTop) {
    Camera& cam = addCamera();
    // Layers are listed from back to front. Names outside this list count as Default.
    renderer->setSortingLayers({"Background", "Default", "Foreground"});
    struct Place {
        const char* layer;
        int order;
        float z;
    };
    struct Case {
        const char* what;
        Place red, blue;  // red is created first
        Color top;
    };
    // The keys are compared in turn: layer, then order, then depth with the smaller z on top, then
    // creation. {"Foreground", -5} beats {"Default", 10} because the layer is settled before the
    // order is looked at, and order 1 at z = 5 beats order 0 at z = -5 for the same reason one
    // step further down.
    const Case cases[] = {
        {"higher order", {"Default", 1, 0}, {"Default", 0, 0}, kRed},
        {"later layer beats any order", {"Foreground", -5, 0}, {"Default", 10, 0}, kRed},
        {"earlier layer stays under", {"Background", 5, 0}, {"Default", 0, 0}, kBlue},
        {"nearer the camera", {"Default", 0, -1}, {"Default", 0, 1}, kRed},
        {"order before depth", {"Default", 0, -5}, {"Default", 1, 5}, kBlue},
        {"unknown layer sorts as Default, above", {"Mystery", 0, 0}, {"Background", 9, 0}, kRed},
        {"unknown layer sorts as Default, below", {"Mystery", 0, 0}, {"Foreground", -9, 0}, kBlue},
        {"full tie: the later one", {"Default", 0, 0}, {"Default", 0, 0}, kBlue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sprite& red = addSprite({0, 0, c.red.z}, solid(kRed));
        red.sortingLayer = c.red.layer;
        red.order = c.red.order;
        Sprite& blue = addSprite({0, 0, c.blue.z}, solid(kBlue));
        blue.sortingLayer = c.blue.layer;
        blue.order = c.blue.order;
        FrameImage img = frame();
        EXPECT_TRUE(near(at(img, cam, {0, 0}), c.top));
        // Both sprites lie at the origin. They have to be gone before the next case draws, or they
        // would take part in its sorting.
        scene.destroy(&red.entity());
        scene.destroy(&blue.entity());
        scene.endFrame();
    }
}

TEST_F(RenderTest, TiledSpriteRepeatsAndScrollsItsPicture) {
    Camera& cam = addCamera();
    Sprite& s = addSprite({0, 0, 0}, halves());
    s.drawMode = SpriteDrawMode::Tiled;
    // In Tiled mode the size is that of the whole sprite, and the picture repeats inside it at its
    // own one unit width.
    s.size = {4, 1};  // four pictures side by side, from x = -2 to 2
    struct Case {
        float offset;
        const char* pattern;  // colours at x = -1.75, -1.25, -0.75, -0.25, 1.75
    };
    // The offset counts in tiles. At offset 0 the tile from x = -2 shows red at -1.75 and blue at
    // -1.25; half a tile swaps the two. A whole tile changes nothing, so 3.5 and -0.5 look like
    // 0.5, which keeps scrolling seamless however far the offset runs.
    const Case cases[] = {
        {0, "RBRBB"}, {0.5f, "BRBRR"}, {1, "RBRBB"}, {-0.5f, "BRBRR"}, {3.5f, "BRBRR"},
    };
    const float xs[] = {-1.75f, -1.25f, -0.75f, -0.25f, 1.75f};
    for (const Case& c : cases) {
        s.textureOffset = {c.offset, 0};
        FrameImage img = frame();
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(near(at(img, cam, {xs[i], 0}), c.pattern[i] == 'R' ? kRed : kBlue))
                << "offset " << c.offset << " at x " << xs[i];
        // Scrolling moves the picture inside the sprite, not the sprite itself: beyond x = 2 and
        // above y = 0.5 the background stays.
        EXPECT_TRUE(near(at(img, cam, {2.2f, 0}), kBlack));
        EXPECT_TRUE(near(at(img, cam, {0, 0.6f}), kBlack));
    }
}

/// A picture that is opaque to its edges must come out of the rasteriser opaque to its last
/// row and column at any scale, or every tile of it drawn side by side or stacked shows a faint
/// line of what lies behind at its edge.
TEST_F(RenderTest, AnOpaquePictureRasterisesOpaqueToItsEdgesAtAnyScale) {
    struct Case {
        const char* name;
        int w, h;
        float scale;
    };
    // The scales are chosen so that sides end inside a pixel: 23 * 0.921 = 21.18 rows, 200 *
    // 0.9725 = 194.5, 1100 * 1.0671 = 1173.81. Drawn at the plain scale, the last row would be
    // covered only in part and come out see-through.
    const Case cases[] = {
        {"strip", 37, 23, 0.921f}, {"water", 400, 200, 0.9725f}, {"wall", 400, 1100, 1.0671f}, {"thin", 37, 23, 0.32f}};
    for (const Case& c : cases) {
        const std::string w = std::to_string(c.w), h = std::to_string(c.h);
        const Picture& pic = pictures.fromSvgText(std::string("test/opaque_") + c.name,
                                                  "<svg xmlns='http://www.w3.org/2000/svg' width='" + w + "' height='" +
                                                      h + "' viewBox='0 0 " + w + " " + h + "'><rect width='" + w +
                                                      "' height='" + h + "' fill='#FFFFFF'/></svg>");
        std::string error;
        sdl::SurfacePtr s = sdl::rasterise(pic, c.scale, 4096, error);
        ASSERT_TRUE(s) << error;
        // The width can be worked out before anything is rasterised, so it has to agree with the
        // surface when both are asked with the same arguments.
        EXPECT_EQ(s->w, sdl::rasterWidth(pic, c.scale, 4096)) << c.name;
        // Half a pixel is what rounding to whole rows can cost: 194.5 may become 194 or 195. The
        // extra thousandth is for float error.
        EXPECT_NEAR(s->h, static_cast<float>(c.h) * c.scale, 0.5f + 1e-3f) << c.name;
        // Four bytes a pixel with alpha in the last one. Rows are `pitch` bytes apart, which may
        // be more than four times the width, so an index made from the width alone could read the
        // wrong row.
        auto alpha = [&](int x, int y) { return static_cast<const uint8_t*>(s->pixels)[y * s->pitch + x * 4 + 3]; };
        int thin = 0;
        // Looks at the outer rows first, then at the outer columns, and adds one for each place
        // where either end has an alpha below 250. The few levels under 255 are left for blending;
        // a partly covered edge falls far lower.
        for (int x = 0; x < s->w; ++x)
            thin += alpha(x, s->h - 1) < 250 || alpha(x, 0) < 250;
        for (int y = 0; y < s->h; ++y)
            thin += alpha(s->w - 1, y) < 250 || alpha(0, y) < 250;
        EXPECT_EQ(thin, 0) << c.name << " at " << c.scale << ": " << s->w << " x " << s->h << ", last row alpha "
                           << int(alpha(s->w / 2, s->h - 1));
    }
}

/// Every `$name` token becomes its palette colour, and nothing else in the text changes: a `$`
/// that starts no name stays, wherever it stands.
TEST(RenderPictures, PaletteTokensAreReplacedAndEverythingElseKept) {
    PictureLibrary library(LILYHOP_ASSET_DIR);
    const std::string water = library.applyPalette("$water", "t");
    const std::string lily = library.applyPalette("$lily", "t");
    // A colour is written as a hash sign and six digits. The expected texts below are put together
    // from the palette's own answers, so the test holds whatever colours the palette gives.
    ASSERT_EQ(water.size(), 7u);
    ASSERT_EQ(lily.size(), 7u);
    struct Case {
        std::string text, becomes;
    };
    // In "$$water" the first sign is followed by no letter, so it stays and only the second starts
    // a token. A digit starts no name either, which keeps "$5". A name ends at the next sign,
    // comma or full stop, as in "$water$lily" and "$lily.".
    const Case cases[] = {
        {"", ""},
        {"no tokens at all", "no tokens at all"},
        {"fill=\"$water\"", "fill=\"" + water + "\""},
        {"$water", water},
        {"$water$lily", water + lily},
        {"$$water", "$" + water},
        {"a $ b", "a $ b"},
        {"costs $5", "costs $5"},
        {"ends with $", "ends with $"},
        {"$water, then $lily.", water + ", then " + lily + "."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(library.applyPalette(c.text, "t"), c.becomes) << c.text;
    // An unknown name is an error and not text to be kept: left in place it would reach the SVG as
    // a fill that is no colour.
    EXPECT_THROW(library.applyPalette("fill=\"$noSuchColour\"", "t"), LoadError);
}

/// The day sky's bands each stop a little below the next band's edge, so that rasterising it does
/// not paint most of it five times over; the next band must still cover every pixel the one
/// above leaves, at every scale a window gives it, or the sky shows a hole.
TEST(RenderPictures, TheDaySkyIsOpaqueEverywhereAtEveryScale) {
    PictureLibrary library(LILYHOP_ASSET_DIR);
    const Picture& sky = library.require("art/backdrop/sky");
    // Each scale puts the edges between the bands at other fractions of a pixel, so a gap closed
    // at scale 1 may open at 0.9275.
    for (float scale : {0.25f, 0.5f, 0.9275f, 1.0f, 1.2667f}) {
        std::string error;
        sdl::SurfacePtr s = sdl::rasterise(sky, scale, 4096, error);
        ASSERT_TRUE(s) << error;
        // Alpha must be exactly 255 here, as even a slightly thin pixel lets the background
        // through. The first bad row is kept for the message, since it tells at which band's edge
        // the hole lies; -1 means there was none.
        int seeThrough = 0, firstRow = -1;
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x)
                if (static_cast<const uint8_t*>(s->pixels)[y * s->pitch + x * 4 + 3] != 255) {
                    ++seeThrough;
                    if (firstRow < 0) firstRow = y;
                }
        EXPECT_EQ(seeThrough, 0) << "at " << scale << " (" << s->w << " x " << s->h << "), the first at row "
                                 << firstRow;
    }
}

/// Pieces laid edge to edge, whether the tiles of one sprite or two sprites meeting at a
/// shared world x, must cover every pixel between them at any scale the window gives, and at
/// any camera height: a one-pixel gap shows the black behind as a line through the water.
TEST_F(RenderTest, TilesAndSpritesLaidEdgeToEdgeLeaveNoGapAtFractionalScales) {
    struct Case {
        int w, h;
        float halfHeight;
    };
    // At 518 x 921 a unit is 92.1 pixels, so a tile measures 34.08 by 21.18 pixels. Tile edges
    // then drift through the pixel grid, and a rounding that differs between neighbours shows as a
    // gap somewhere along the strip.
    const Case cases[] = {{518, 921, 5}, {540, 960, 5}, {600, 1067, 6.5f}, {185, 329, 7.3f}, {333, 592, 8}};
    // 0.37 x 0.23 units: at these scales neither side of a tile is a whole number of pixels.
    const Picture& white =
        pictures.fromSvgText("test/whiteTile",
                             "<svg xmlns='http://www.w3.org/2000/svg' width='37' height='23' viewBox='0 0 37 23'>"
                             "<rect width='37' height='23' fill='#FFFFFF'/></svg>");
    for (const Case& c : cases) {
        // A renderer for each size, since the play area and the scale follow from the size it is
        // made with.
        auto r = Renderer::makeOffscreen(c.w, c.h);
        Scene sc{services};
        Camera& cam = sc.createEntity("Camera").add<Camera>();
        // The small shift in x keeps the world's origin off a pixel boundary, so the edges have no
        // exact position to rely on.
        cam.entity().setPosition({0.013f, 0, -10});
        cam.orthographicSize = c.halfHeight;
        cam.backgroundColor = kBlack;
        // Two tiled strips meeting at x = 0.7131, both scrolled by a fraction of a tile.
        auto strip = [&](float centre, float width, float offset) {
            Entity& e = sc.createEntity("Strip");
            e.setPosition({centre, 0, 0});
            Sprite& s = e.add<Sprite>();
            s.picture = &white;
            s.drawMode = SpriteDrawMode::Tiled;
            s.size = {width, 1};
            s.textureOffset = {offset, 0};
        };
        const float meet = 0.7131f;
        // The centres are worked back from the shared edge: the left strip runs from -1.8869 to
        // 0.7131, the right one from 0.7131 to 2.6131. Both ends come out of different sums, as
        // they do for sprites placed by hand in a scene.
        strip(meet - 1.3f, 2.6f, 0.41f);
        strip(meet + 0.95f, 1.9f, 0.77f);
        r->render(sc);
        FrameImage img = *r->capture();
        const int y = static_cast<int>(cam.worldToScreen({0, 0, 0}).y);
        // The two outer ends may be blended with the background, so the scan starts and stops a
        // pixel or so inside them. What remains spans both strips, with the place they meet in the
        // middle.
        const int x0 = static_cast<int>(std::ceil(cam.worldToScreen({meet - 2.6f, 0, 0}).x)) + 1;
        const int x1 = static_cast<int>(cam.worldToScreen({meet + 1.9f, 0, 0}).x) - 1;
        // The pixels from `from` to `to` that are not white, and the first of them (-1: none).
        auto gapsAlong = [&](int from, int to, auto pixel) {
            // The pair holds the number of gaps and the position of the first.
            std::pair<int, int> found{0, -1};
            for (int i = from; i <= to; ++i)
                if (!near(pixel(i), Color::white(), 8)) {
                    ++found.first;
                    if (found.second < 0) found.second = i;
                }
            return found;
        };
        // One row through the middle of the strips crosses every upright tile edge in both, and
        // the edge between the strips as well.
        auto [gaps, first] = gapsAlong(x0, x1, [&](int x) { return img.at(x, y); });
        EXPECT_EQ(gaps, 0) << c.w << " x " << c.h << ", camera half height " << c.halfHeight << ": first gap at x "
                           << first << " of " << x0 << ".." << x1;
        // Up through the rows of tiles of the left strip.
        const int x = static_cast<int>(cam.worldToScreen({meet - 1, 0, 0}).x);
        // Upwards the strip is one unit high and holds 1 / 0.23, a little over four rows of tiles,
        // so this column crosses the level edges too.
        const int y0 = static_cast<int>(std::ceil(cam.worldToScreen({0, -0.5f, 0}).y)) + 1;
        const int y1 = static_cast<int>(cam.worldToScreen({0, 0.5f, 0}).y) - 1;
        std::tie(gaps, first) = gapsAlong(y0, y1, [&](int yy) { return img.at(x, yy); });
        EXPECT_EQ(gaps, 0) << c.w << " x " << c.h << ", camera half height " << c.halfHeight << ": first gap at y "
                           << first << " of " << y0 << ".." << y1;
    }
}

TEST_F(RenderTest, WorldTiledSpritesContinueOnePictureWhereverTheyMeet) {
    Camera& cam = addCamera({0.3f, 0, -10});
    // Strips meeting at x = -0.3 and 0.85, neither a whole number of tiles from the other's
    // edge: without the world's grid each would start its own picture there.
    struct Strip {
        float from, to, offset;
    };
    // On a shared grid the picture starts at whole world units. At x = -2.45 that means 0.55 into
    // a picture, so blue; a strip that began its picture at its own left edge of -2.6 would show
    // red there.
    const Strip strips[] = {{-2.6f, -0.3f, 0}, {-0.3f, 0.85f, 0}, {0.85f, 3.1f, 0.25f}};
    for (const Strip& st : strips) {
        // Centre and width are taken from the two ends, so that neighbouring strips share an edge.
        Sprite& s = addSprite({(st.from + st.to) / 2, 0, 0}, halves());
        s.drawMode = SpriteDrawMode::Tiled;
        s.size = {st.to - st.from, 1};
        s.textureOffset = {st.offset, 0};
        s.worldTiles = true;
    }
    FrameImage img = frame();
    for (float x = -2.45f; x < 3.0f; x += 0.1f) {
        // The grid of the first two; the last is shifted a quarter of a picture by its offset.
        const float u = x + (x > 0.85f ? 0.25f : 0);
        // floor() rather than truncation, as half the points have a negative x: -2.35 lies 0.65
        // into the picture that starts at -3.
        const float inPicture = u - std::floor(u);
        // Skips points within 0.08 units of a colour change, about two and a half pixels, and
        // those close to where two strips meet. There the pixel hit may belong to either side.
        const bool nearAnEdge = std::fabs(inPicture - 0.5f) < 0.08f || inPicture < 0.08f || inPicture > 0.92f ||
                                std::fabs(x - 0.85f) < 0.05f || std::fabs(x + 0.3f) < 0.05f;
        if (nearAnEdge) continue;
        EXPECT_TRUE(near(at(img, cam, {x, 0}), inPicture < 0.5f ? kRed : kBlue)) << "at x " << x;
    }
}

TEST_F(RenderTest, ATiledSpriteFadesItsTintAcrossItsFadeSpan) {
    Camera& cam = addCamera();
    Sprite& s = addSprite({0, 0, 0}, solid(Color::white(), 37));
    s.drawMode = SpriteDrawMode::Tiled;
    s.size = {5, 1};  // x from -2.5 to 2.5
    s.textureOffset = {0.3f, 0};
    s.color = kRed;
    s.fadeColor = kBlue;
    // The span is a fraction of the sprite's width: 0.4 * 5 - 2.5 = -0.5 and 0.8 * 5 - 2.5 = 1.5.
    // It is measured over the whole sprite and not within a tile.
    s.fadeSpan = {0.4f, 0.8f};  // x from -0.5 to 1.5
    struct Case {
        float x, blue;  // how far from red to blue the tint is at x
    };
    // Between the two ends the tint changes evenly: at x = 0 it is (0 + 0.5) / 2 = 0.25 of the
    // way. Before the span it stays red, after it blue. The tiles are only 0.37 wide, so a tint
    // fixed for a whole tile would come out in visible steps.
    const Case cases[] = {{-2.3f, 0}, {-0.7f, 0}, {0, 0.25f}, {0.5f, 0.5f}, {1.0f, 0.75f}, {1.7f, 1}, {2.3f, 1}};
    for (const Case& c : cases)
        EXPECT_TRUE(near(at(frame(), cam, {c.x, 0}), lerp(kRed, kBlue, c.blue), 8)) << "at x " << c.x;
    // An empty span tints it all one colour, as a sprite without a fade.
    s.fadeSpan = {1, 1};
    for (const Case& c : cases)
        EXPECT_TRUE(near(at(frame(), cam, {c.x, 0}), kRed)) << "unfaded, at x " << c.x;
}

TEST_F(RenderTest, ATiledSpriteFadesInAndOutOverItsEnds) {
    Camera& cam = addCamera();
    Sprite& s = addSprite({0, 0, 0}, solid(Color::white(), 37));
    s.drawMode = SpriteDrawMode::Tiled;
    s.size = {5, 1};  // x from -2.5 to 2.5, over the black background
    s.textureOffset = {0.6f, 0};
    // Here the length is in world units, not a fraction: the sprite rises from nothing to full
    // over the first unit and sinks again over the last.
    s.edgeFade = 1;
    struct Case {
        float x, shown;
    };
    // At x = -2.25 the end is a quarter unit away, so a quarter shows; at -1.2 it is 1.3 away,
    // more than the fade, so the sprite is solid.
    const Case cases[] = {{-2.25f, 0.25f}, {-1.75f, 0.75f}, {-1.2f, 1},    {0, 1},
                          {1.2f, 1},       {1.75f, 0.75f},  {2.25f, 0.25f}};
    FrameImage img = frame();
    for (const Case& c : cases)
        // Within a pixel of where it is looked at: a sixteenth of the way.
        EXPECT_TRUE(near(at(img, cam, {c.x, 0}), lerp(kBlack, Color::white(), c.shown), 16)) << "at x " << c.x;
}

// ---- polylines ----------------------------------------------------------------------------

TEST_F(RenderTest, PolylineDrawsAThickRoundedLineBetweenItsPoints) {
    Camera& cam = addCamera();
    Entity& e = scene.createEntity("Band");
    Polyline& line = e.add<Polyline>();
    // Two segments with a right angle at (2, -2), so that one frame shows the straight parts, the
    // bend and both ends.
    line.points = {{-2, -2, 0}, {2, -2, 0}, {2, 2, 0}};
    line.width = 0.5f;
    line.color = kRed;
    FrameImage img = frame();
    struct Probe {
        const char* what;
        Vec2 world;
        bool drawn;
    };
    // The line reaches 0.25 from its centre. The outer corner probe is 0.15 * 1.414 = 0.21 away
    // from the bend and so inside a round joint, while (-2.2, -2.2) is 0.28 away from the first
    // point: a square cap would cover it, a round one does not.
    const Probe probes[] = {
        {"first segment", {0, -2}, true},
        {"second segment", {2, 0}, true},
        {"within the width", {0, -2.2f}, true},
        {"beyond the width", {0, -2.35f}, false},
        {"inside the bend", {0, 0}, false},
        {"round outer corner", {2.15f, -2.15f}, true},
        {"round end cap", {2, 2.2f}, true},
        {"past the end cap", {2, 2.35f}, false},
        {"round start cap", {-2.2f, -2}, true},
        {"corner of a square start cap", {-2.2f, -2.2f}, false},
    };
    for (const Probe& p : probes) EXPECT_TRUE(near(at(img, cam, p.world), p.drawn ? kRed : kBlack)) << p.what;

    // Drawn in sorting order with the sprites.
    Sprite& s = addSprite({0, -2, 0}, solid(kBlue, 50));
    s.order = 1;
    EXPECT_TRUE(near(at(frame(), cam, {0, -2}), kBlue));
    // Raising the line's order above the sprite's is enough to bring it to the front, so lines and
    // sprites are sorted in one list and not drawn in two passes.
    line.order = 2;
    EXPECT_TRUE(near(at(frame(), cam, {0, -2}), kRed));

    line.enabled = false;
    EXPECT_TRUE(near(at(frame(), cam, {2, 0}), kBlack));
}

// A backdrop on the camera that fills the view is drawn on to the edges of a window wider than
// the play area, beside the strip too: tiled, its picture keeps its place and goes on in whole
// tiles; simple, it is stretched across. Mirrored the same. A sprite not asked to stays as wide
// as it is.
TEST_F(RenderTest, ABackdropThatFillsTheViewReachesTheEdgesOfAWideOutput) {
    constexpr int kWideW = 640, kWideH = 180;
    const PixelRect strip = fitPlayArea(kWideW, kWideH);
    auto wide = Renderer::makeOffscreen(kWideW, kWideH);
    // The pointer in `services` is swapped for this test and has to be put back before it ends:
    // `wide` is a local and goes before the fixture's scene does.
    services.renderer = wide.get();
    Camera& cam = addCamera();
    Entity& camera = cam.entity();
    // The three backdrops stand at different heights, so each is probed on a row of its own: tiled
    // at 2.5, simple at -2.5 and the narrow one at 0.
    Sprite& tiled = addSprite({0, 2.5f, 20}, halves(), &camera);
    tiled.drawMode = SpriteDrawMode::Tiled;
    tiled.size = {2, 1};
    tiled.fillsView = true;
    Sprite& simple = addSprite({0, -2.5f, 20}, solid(kBlue), &camera);
    simple.fillsView = true;
    Sprite& narrow = addSprite({0, 0, 20}, solid(kRed), &camera);
    narrow.drawMode = SpriteDrawMode::Tiled;
    narrow.size = {1, 1};
    // Judged by proportion instead of exact colour, with a floor of 0.1 so that black counts as
    // neither. Pixels blended at a tile's edge may still pass as the colour that dominates them.
    auto reddish = [](Color c) { return c.r > 0.1f && c.r > 3 * c.b; };
    auto bluish = [](Color c) { return c.b > 0.1f && c.b > 3 * c.r; };
    for (bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "mirrored" : "plain");
        // Only the second round adds the mirror. The probes below go through the camera, so they
        // follow the mirror and the same world points must keep their colours.
        if (mirrored) cam.setProjection(cam.projection() * Mat4::scale(-1, 1, 1));
        // The cameras are fitted to the output before the frame is drawn, as the wide window has
        // more to show than the play area. captureOutput() then returns all 640 columns, where
        // capture() would give the strip only.
        wide->fitCameras(scene);
        wide->render(scene);
        const FrameImage img = *wide->captureOutput();
        // Output pixels of a world point: the strip's mapping carried on at the same scale.
        auto pixel = [&](float x, float y) {
            // World points left of the strip have a negative screen x. floor() keeps them on the
            // same pixel grid, where a cast would round toward zero and read one column too far
            // right.
            const Vec3 s = cam.worldToScreen({x, y, 0});
            return img.at(strip.x + static_cast<int>(std::floor(s.x)), static_cast<int>(std::floor(s.y)));
        };
        // 5 * 640 / 180 = 17.8 units to each side of the camera, against 2.8 inside the strip.
        const float reach = 0.5f * 5 * 2 * kWideW / kWideH;  // half the output's width in units
        int redTiles = 0, blueTiles = 0, beside = 0;
        // The sprite is two units wide and centred, so its tiles start at whole units; a quarter
        // into a tile is red and three quarters is blue. Carried on beside the strip, the pattern
        // has to stay on these same units.
        for (float k = -std::ceil(reach); k < reach; k += 1) {
            const float inRed = k + 0.25f, inBlue = k + 0.75f;
            if (std::fabs(inRed) < reach - 0.1f) redTiles += reddish(pixel(inRed, 2.5f)) ? 1 : 0;
            if (std::fabs(inBlue) < reach - 0.1f) blueTiles += bluish(pixel(inBlue, 2.5f)) ? 1 : 0;
        }
        // Twice the whole units within reach: floor(17.68) = 17, so 34 tiles. One more may be
        // counted at an end, hence the comparison with at least.
        const int tiles = static_cast<int>(2 * std::floor(reach - 0.1f));
        EXPECT_GE(redTiles, tiles) << "each tile's left half red, where it was";
        EXPECT_GE(blueTiles, tiles) << "and its right half blue";
        for (int x = 0; x < kWideW; ++x) {
            // For the simple backdrop every column of the output is looked at, from the first to
            // the last.
            const int y = static_cast<int>(cam.worldToScreen({0, -2.5f, 0}).y);
            if (!bluish(img.at(x, y))) ++beside;
        }
        EXPECT_EQ(beside, 0) << "columns the stretched backdrop does not reach";
        EXPECT_TRUE(reddish(pixel(0.2f, 0))) << "the narrow sprite is drawn";
        // Two units from the centre is still inside the view but outside the sprite, which is one
        // unit wide and does not ask to fill the view.
        EXPECT_FALSE(reddish(pixel(2.0f, 0))) << "and no wider than it is";
    }
    services.renderer = renderer.get();
}

// ---- screenshots --------------------------------------------------------------------------

TEST_F(RenderTest, ScreenshotWritesAPngOfThePlayArea) {
    auto square = Renderer::makeOffscreen(200, 200);  // play area 113 x 200, bars either side
    services.renderer = square.get();
    addCamera();
    // Three units at 20 pixels each: a square of 60 pixels in the middle, well inside the 113
    // columns of the play area.
    addSprite({0, 0, 0}, solid(kRed, 300));
    square->fitCameras(scene);
    square->render(scene);
    test::TempDir dir("render");
    const std::string path = (dir / "frame.png").string();
    ASSERT_TRUE(square->screenshot(path));

    std::ifstream in(path, std::ios::binary);
    // Enough for the 8 byte signature, the first chunk's length and type of 4 bytes each, and then
    // width and height at offsets 16 and 20.
    std::vector<unsigned char> head(24);
    in.read(reinterpret_cast<char*>(head.data()), 24);
    ASSERT_TRUE(in) << "no PNG written";
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(std::equal(signature, signature + 8, head.begin()));
    // PNG stores its numbers with the highest byte first. Reading unsigned bytes matters: a signed
    // 200 would spread its sign over the other bytes.
    auto be32 = [&](int at) { return head[at] << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3]; };
    EXPECT_EQ(be32(16), 113);  // IHDR width
    EXPECT_EQ(be32(20), 200);  // IHDR height
    FrameImage img = *square->capture();
    EXPECT_TRUE(near(img.at(56, 100), kRed));
    // Removed so that the check below means something: if the file is there after the null
    // renderer was asked, that renderer wrote it.
    std::filesystem::remove(path);

    auto none = Renderer::makeNull(200, 200);
    none->render(scene);
    LogCapture log;
    EXPECT_FALSE(none->screenshot(path));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(none->capture().has_value());
}

// ---- pictures -----------------------------------------------------------------------------

TEST_F(RenderTest, PictureTakesItsSizePivotAndColoursFromItsFiles) {
    const Picture& block = pictures.require("art/test/block");  // 100 x 50 pixels, 50 per unit, pivot bottom centre
    EXPECT_EQ(block.pixelSize(), (PixelSize{100, 50}));
    EXPECT_EQ(block.worldSize(), (Vec2{2, 1}));
    EXPECT_EQ(block.pivot(), (Vec2{0.5f, 0}));
    const Picture& disc = pictures.require("art/test/disc");
    EXPECT_EQ(disc.worldSize(), (Vec2{1, 1}));
    EXPECT_EQ(disc.pivot(), (Vec2{0.5f, 0.5f}));
    // The palette is applied when the picture is loaded, so no token is left in its text for the
    // rasteriser to stumble on.
    EXPECT_EQ(disc.svgText().find('$'), std::string::npos);
    // A second request hands out the same object. Sprites can therefore compare and share pictures
    // by address, and each is read once.
    EXPECT_EQ(&pictures.require("art/test/disc"), &disc);

    Camera& cam = addCamera();
    // With its pivot at the bottom centre the block stands on the entity's position: x from -1 to
    // 1, y from 0 to 1. The probe just below y = 0 would hit it if the pivot were taken as the
    // centre.
    addSprite({0, 0, 0}, block);
    addSprite({0, 3, 0}, disc);
    FrameImage img = frame();
    const Color light = *pictures.paletteColor("stoneLight");
    const Color dark = *pictures.paletteColor("stoneDark");
    EXPECT_TRUE(near(at(img, cam, {0, 0.75f}), light));   // the SVG's top stays on top
    EXPECT_TRUE(near(at(img, cam, {-0.9f, 0.25f}), dark));
    EXPECT_TRUE(near(at(img, cam, {0, -0.25f}), kBlack));  // nothing below the pivot
    EXPECT_TRUE(near(at(img, cam, {1.1f, 0.5f}), kBlack));
    EXPECT_TRUE(near(at(img, cam, {0, 3}), *pictures.paletteColor("lily")));
}

TEST_F(RenderTest, PictureMadeFromSvgTextCanBeComposedAgain) {
    Camera& cam = addCamera();
    const std::string skin = "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100'><rect width='200' "
                             "height='100' fill='$frog'/></svg>";
    // The last argument gives pixels per unit and pivot: 200 x 100 pixels at 50 per unit are 4 x 2
    // units. At the usual 100 per unit the probe at x = 1.8 would be outside.
    const Picture& pic = pictures.fromSvgText("skins/test/body", skin, {50, {0.5f, 0.5f}});
    EXPECT_EQ(pic.worldSize(), (Vec2{4, 2}));
    addSprite({0, 0, 0}, pic);
    EXPECT_TRUE(near(at(frame(), cam, {1.8f, 0}), *pictures.paletteColor("frog")));

    std::string recoloured = skin;
    recoloured.replace(recoloured.find("$frog"), 5, "$poison");
    // Composing under the same name changes the picture in place and keeps its address. The raster
    // made of the old text must not be used again, which is what the colour of the next frame
    // shows.
    const Picture& again = pictures.fromSvgText("skins/test/body", recoloured, {50, {0.5f, 0.5f}});
    EXPECT_EQ(&again, &pic);  // sprites holding it see the new content
    EXPECT_TRUE(near(at(frame(), cam, {1.8f, 0}), *pictures.paletteColor("poison")));
    std::string found;
    // A composed picture is found by name just like one from a file, though there is no such file
    // on disk.
    EXPECT_EQ(pictures.find("skins/test/body", found), &pic);

    EXPECT_THROW(pictures.fromSvgText("skins/test/bad", "<svg width='10' height='10' fill='$noSuchColour'/>"),
                 LoadError);
}

TEST_F(RenderTest, VectorArtIsRasterisedOnceForTheScreensScale) {
    Camera& cam = addCamera();
    addSprite({0, 0, 0}, pictures.require("art/test/disc"));
    frame();
    frame();
    // rasterCount() counts rasters made, not rasters in use, so a second frame at the same scale
    // must leave it at 1.
    EXPECT_EQ(renderer->rasterCount(), 1u);
    cam.orthographicSize = 4.5f;  // a tenth closer: the raster still fits
    frame();
    EXPECT_EQ(renderer->rasterCount(), 1u);
    // From 32 to 80 pixels per unit: the small raster stretched that far would look blurred, so a
    // new one is worth its cost.
    cam.orthographicSize = 2;  // two and a half times closer: rasterised again, sharp
    frame();
    EXPECT_EQ(renderer->rasterCount(), 2u);
    cam.orthographicSize = 5;  // back: the first raster is still kept
    frame();
    EXPECT_EQ(renderer->rasterCount(), 2u);
}

TEST_F(RenderTest, ASpriteWhollyOffTheScreenIsNeitherDrawnNorRasterised) {
    // The camera sees x within ±2.8125 and y within ±5; the pictures are one unit square.
    struct Case {
        const char* what;
        Vec3 position;
        Vec2 scale;
        float rotation;
        bool shows;
    } cases[] = {
        {"far to the right", {10, 0, 0}, {1, 1}, 0, false},
        {"just past the left edge", {-3.4f, 0, 0}, {1, 1}, 0, false},
        {"below", {0, -5.6f, 0}, {1, 1}, 0, false},
        {"above", {0, 5.6f, 0}, {1, 1}, 0, false},
        {"half over the right edge", {3.2f, 0, 0}, {1, 1}, 0, true},
        {"off, but scaled to reach in", {4, 0, 0}, {4, 1}, 0, true},
        {"off, but turned to reach in", {3.4f, 0, 0}, {2, 0.1f}, 45, true},
        {"centre off at a corner, turned to reach in", {3.1f, 5.3f, 0}, {1, 1}, 45, true},
    };
    // Only the final outline decides. Scaled by 4 the sprite at x = 4 reaches in to 2. The thin
    // bar turned by 45 degrees reaches 0.74 to the left of 3.4, to 2.66. The one at the corner has
    // its centre off on both axes, yet the view's corner lies 0.29 + 0.30 = 0.59 from it along the
    // axes, less than the 0.71 its points reach.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new renderer for every case, as the count has to start at zero and no raster may be
        // left from an earlier one.
        auto fresh = Renderer::makeOffscreen(kW, kH);
        Scene sc(services);
        Entity& ce = sc.createEntity("Camera");
        ce.setPosition({0, 0, -10});
        Camera& cam = ce.add<Camera>();
        cam.backgroundColor = kBlack;
        Entity& e = sc.createEntity("Sprite");
        e.setPosition(c.position);
        e.setLocalScale({c.scale.x, c.scale.y, 1});
        e.setLocalRotation(c.rotation);
        e.add<Sprite>().picture = &solid(kRed);
        fresh->render(sc);
        EXPECT_EQ(fresh->rasterCount(), c.shows ? 1u : 0u);
        FrameImage img = *fresh->capture();
        bool anyRed = false;
        // Searches the whole frame and stops at the first red pixel. Pictures that only reach in
        // by a corner cover few pixels, and none of them at a place easily named.
        for (int y = 0; y < kH && !anyRed; ++y)
            for (int x = 0; x < kW && !anyRed; ++x) anyRed = img.at(x, y).r8() > 150 && img.at(x, y).b8() < 100;
        EXPECT_EQ(anyRed, c.shows);
    }
}

TEST_F(RenderTest, RastersKeptOnDiskComeBackAsTheyWereMadeAndSpoiledOnesAreMadeAgain) {
    namespace fs = std::filesystem;
    test::TempDir dir("rasters");
    CacheDir cache(dir.string());
    addCamera();
    addSprite({0, 0, 0}, pictures.require("art/test/disc"));
    // Each call uses a renderer of its own, so no raster is left in memory and what is drawn comes
    // either from the disk or from the SVG. A null cache means that nothing is read or written.
    auto drawWith = [&](const CacheDir* c) {
        auto r = Renderer::makeOffscreen(kW, kH);
        r->setRasterCache(c);
        r->render(scene);
        return *r->capture();
    };
    const FrameImage plain = drawWith(nullptr);
    EXPECT_TRUE(fs::is_empty(dir.path()));
    const FrameImage first = drawWith(&cache);
    // Keeping a raster must not change the frame it was made for: the pixels have to be identical,
    // not merely close.
    EXPECT_EQ(first.rgba, plain.rgba);
    std::vector<fs::path> entries;
    for (const auto& f : fs::directory_iterator(dir.path())) entries.push_back(f.path());
    ASSERT_EQ(entries.size(), 1u);
    std::string good;
    {
        std::ifstream in(entries[0], std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    constexpr size_t kPayload = CacheDir::kHeaderBytes;
    constexpr size_t kPixels = kPayload + 8;  // the entry's header, then width and height
    ASSERT_GT(good.size(), kPixels);
    // The stream is a temporary and closes at the end of the statement, so the bytes are on disk
    // before the next renderer opens the file.
    auto put = [&](const std::string& bytes) { std::ofstream(entries[0], std::ios::binary | std::ios::trunc) << bytes; };
    // An entry whose header matches its payload again, so that what the payload holds is tested.
    auto resealed = [](std::string b) {
        // The hash covers everything after the header and is stored inside the header. An entry
        // changed on purpose needs a new one, or it is turned down for its hash before its content
        // is looked at.
        const uint64_t hash = CacheDir::payloadHash(std::string_view(b).substr(kPayload));
        std::memcpy(b.data() + CacheDir::kHashAt, &hash, 8);
        return b;
    };

    // A well-formed entry is what the next start draws with: paint its pixels green and the
    // disc comes back green, so the raster really came from the disk.
    std::string green = good;
    // Sets red, green and blue of each pixel and leaves the fourth byte, so the disc keeps its
    // outline and only its colour tells where it came from.
    for (size_t i = kPixels; i + 3 < green.size(); i += 4) {
        green[i] = 0;
        green[i + 1] = static_cast<char>(200);
        green[i + 2] = 0;
    }
    put(green);
    EXPECT_EQ(drawWith(&cache).rgba, plain.rgba) << "repainted without its hash: made again";
    // The whole file is written once more, so it does not matter what the draw before left in it.
    put(resealed(green));
    const FrameImage fromDisk = drawWith(&cache);
    const Camera& cam = *Renderer::mainCamera(scene);
    EXPECT_TRUE(near(at(fromDisk, cam, {0, 0}), Color::rgba8(0, 200, 0), 8));

    auto withU32 = [&](size_t at, uint32_t v) {
        std::string b = good;
        std::memcpy(b.data() + at, &v, 4);
        return resealed(b);
    };
    // One bit in the first byte of the eleventh pixel. The entry is left without a new hash, since
    // a change this small can be told by the hash alone.
    std::string onePixel = good;
    onePixel[kPixels + 4 * 10] = static_cast<char>(onePixel[kPixels + 4 * 10] ^ 0x10);
    // The resealed entries carry a matching hash, so the sizes themselves have to be checked: a
    // width or height that does not fit the picture, or no pixels behind them. With 1 << 30 rows,
    // memory must not be asked for on the file's word alone.
    const std::pair<const char*, std::string> spoils[] = {
        {"cut short", good.substr(0, good.size() - 5)},
        {"no pixels", resealed(good.substr(0, kPixels))},
        {"another width", withU32(kPayload, 7)},
        {"a height the picture cannot have", withU32(kPayload + 4, 3)},
        {"a height past any texture", withU32(kPayload + 4, 1u << 30)},
        {"a bit flipped in a pixel", onePixel},
        {"empty", ""},
    };
    for (const auto& [what, bytes] : spoils) {
        SCOPED_TRACE(what);
        put(bytes);
        // Whatever is wrong with the entry, the frame must be the one drawn without a cache: the
        // raster is made again and no failure reaches the player.
        EXPECT_EQ(drawWith(&cache).rgba, plain.rgba);
    }
}

TEST_F(RenderTest, RastersMadeWhenTheGameWasBuiltServeOnlyTheirOwnPictureAtTheirOwnWidth) {
    namespace fs = std::filesystem;
    addCamera();
    Sprite& sprite = addSprite({0, 0, 0}, pictures.require("art/test/disc"));
    auto drawAt = [&](int w, int h, const CacheDir* c) {
        auto r = Renderer::makeOffscreen(w, h);
        r->setRasterCache(c);
        r->render(scene);
        return *r->capture();
    };
    auto entriesIn = [](const fs::path& d) {
        std::vector<fs::path> names;
        for (const auto& f : fs::directory_iterator(d)) names.push_back(f.path());
        return names;
    };
    // The build draws the first frame through a cache in its folder; painted green, its one
    // raster shows whether a later start drew with it.
    test::TempDir built("prerendered");
    {
        // The maker writes into the folder that later serves as the read-only one. The single file
        // it leaves is the entry all the cases below replace.
        CacheDir maker(built.string());
        drawAt(kW, kH, &maker);
    }
    ASSERT_EQ(entriesIn(built).size(), 1u);
    const fs::path entry = entriesIn(built)[0];
    std::string good;
    {
        std::ifstream in(entry, std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    constexpr size_t kPixels = CacheDir::kHeaderBytes + 8;
    ASSERT_GT(good.size(), kPixels);
    std::string green = good;
    // As in the test above, the colour is painted over and the alpha kept; the new hash then makes
    // the entry acceptable again.
    for (size_t i = kPixels; i + 3 < green.size(); i += 4) {
        green[i] = 0;
        green[i + 1] = static_cast<char>(200);
        green[i + 2] = 0;
    }
    const uint64_t greenHash = CacheDir::payloadHash(std::string_view(green).substr(CacheDir::kHeaderBytes));
    std::memcpy(green.data() + CacheDir::kHashAt, &greenHash, 8);
    auto put = [&](const std::string& bytes) { std::ofstream(entry, std::ios::binary | std::ios::trunc) << bytes; };
    const Camera& cam = *Renderer::mainCamera(scene);

    {
        SCOPED_TRACE("the play area it was made for");
        put(green);
        test::TempDir user("user-cache");
        CacheDir cache(user.string());
        // The build's folder is only read. What has to be made goes into the user's own folder,
        // which is new and empty for each case so that its files can be counted.
        cache.addReadOnly(built.string());
        EXPECT_TRUE(near(at(drawAt(kW, kH, &cache), cam, {0, 0}), Color::rgba8(0, 200, 0), 8));
        EXPECT_TRUE(entriesIn(user).empty()) << "a raster of the build is read, not copied";
    }
    struct Miss {
        const char* what;
        std::string bytes;
        int w, h;
    } misses[] = {
        {"a window of another size", green, kW * 3 / 2, kH * 3 / 2},
        {"cut short", green.substr(0, green.size() - 9), kW, kH},
        {"another entry's header", std::string(8, 'x') + green.substr(8), kW, kH},
        {"empty", "", kW, kH},
    };
    for (const Miss& m : misses) {
        SCOPED_TRACE(m.what);
        put(m.bytes);
        test::TempDir user("user-cache");
        CacheDir cache(user.string());
        cache.addReadOnly(built.string());
        // Compared with a draw that uses no cache. Were the build's entry accepted by mistake, the
        // disc would be green or broken.
        EXPECT_EQ(drawAt(m.w, m.h, &cache).rgba, drawAt(m.w, m.h, nullptr).rgba);
        EXPECT_EQ(entriesIn(user).size(), 1u) << "the picture is rasterised and kept in the user's cache";
    }
    {
        SCOPED_TRACE("the picture edited since the build");
        put(green);
        // The new picture covers one unit, as the disc does, so it needs a raster of the same
        // width. The size alone cannot tell the two apart; the art itself has to be part of what
        // is matched.
        sprite.picture = &pictures.fromSvgText("art/test/edited", "<svg xmlns='http://www.w3.org/2000/svg' width='100' "
                                                                  "height='100'><circle cx='50' cy='50' r='49' "
                                                                  "fill='" + hex(kRed) + "'/></svg>");
        test::TempDir user("user-cache");
        CacheDir cache(user.string());
        cache.addReadOnly(built.string());
        EXPECT_TRUE(near(at(drawAt(kW, kH, &cache), cam, {0, 0}), kRed));
    }
}

TEST_F(RenderTest, PicturesAFrameLacksAreRasterisedSideBySideAndAllDrawnInThatFrame) {
    namespace fs = std::filesystem;
    const Camera& cam = addCamera();
    const Color kGreen = Color::rgba8(0, 200, 0);
    struct Shown {
        Vec2 at;
        const Picture* picture;
        Color looks;
    } shown[] = {
        {{-2, 3}, &solid(kRed), kRed},
        {{0, 3}, &solid(kBlue), kBlue},
        {{2, 3}, &solid(kGreen), kGreen},
        {{-2, 0}, &solid(Color::white()), Color::white()},
        {{0, 0}, &pictures.require("art/test/disc"), *pictures.paletteColor("lily")},
        {{2, 0}, &solid(kRed), kRed},  // a second sprite of the first picture: one raster serves both
    };
    std::vector<Sprite*> sprites;
    for (const Shown& s : shown) sprites.push_back(&addSprite(Vec3(s.at), *s.picture));
    addSprite({0, -20, 0}, solid(kBlack, 50));  // far below: not rasterised at all

    // One at a time: a frame lacking a single raster makes it as it always did.
    auto oneByOne = Renderer::makeOffscreen(kW, kH);
    // With one sprite visible at a time no frame lacks more than one raster. By the sixth round
    // the red picture is already there, which is why the count ends at 5.
    for (Sprite* only : sprites) {
        for (Sprite* s : sprites) s->visible = s == only;
        oneByOne->render(scene);
    }
    for (Sprite* s : sprites) s->visible = true;
    oneByOne->render(scene);
    const FrameImage expected = *oneByOne->capture();
    ASSERT_EQ(oneByOne->rasterCount(), 5u);

    test::TempDir dir("side-by-side");
    CacheDir cache(dir.string());
    auto together = Renderer::makeOffscreen(kW, kH);
    together->setRasterCache(&cache);
    // This frame lacks five rasters at once. They may be finished in any order, but all of them
    // have to be there before the frame is drawn, or a sprite would be missing from it.
    together->render(scene);
    const FrameImage first = *together->capture();
    EXPECT_EQ(together->rasterCount(), 5u) << "every raster made once, none for the picture off the screen";
    EXPECT_EQ(first.rgba, expected.rgba) << "the first frame shows every picture as made one at a time";
    for (const Shown& s : shown) EXPECT_TRUE(near(at(first, cam, s.at), s.looks));
    // A second frame shows that the rasters were kept, and that drawing with them again changes
    // nothing.
    together->render(scene);
    EXPECT_EQ(together->rasterCount(), 5u);
    EXPECT_EQ(together->capture()->rgba, first.rgba);

    // The rasters go to the disk once their frame is shown, beside the frames that follow.
    together->finishRasterCacheWrites();
    auto filesIn = [](const fs::path& folder) {
        size_t n = 0;
        for ([[maybe_unused]] const auto& f : fs::directory_iterator(folder)) ++n;
        return n;
    };
    EXPECT_EQ(filesIn(dir.path()), 5u) << "each raster made on a worker is kept on disk";
    {
        // A renderer that goes right after its first frame still leaves every raster it made.
        test::TempDir other("gone-after-one-frame");
        CacheDir otherCache(other.string());
        auto once = Renderer::makeOffscreen(kW, kH);
        once->setRasterCache(&otherCache);
        once->render(scene);
        // Destroying the renderer has to wait for writes still under way. The files are counted
        // right after it, so a raster dropped at that point would be missing here.
        once.reset();
        EXPECT_EQ(filesIn(other.path()), 5u);
    }
    // A third renderer starts with nothing in memory and the filled cache. The entries written by
    // the workers must give the same pixels as rasters made one at a time.
    auto fromDisk = Renderer::makeOffscreen(kW, kH);
    fromDisk->setRasterCache(&cache);
    fromDisk->render(scene);
    EXPECT_EQ(fromDisk->capture()->rgba, expected.rgba);
}

TEST_F(RenderTest, ACanvasPictureThatShowsNothingIsRasterisedInTheFrameItFirstShowsIn) {
    addCamera();
    const Picture& disc = pictures.require("art/test/disc");
    const ScreenRect shown{20, 100, 40, 40};
    struct Case {
        const char* what;
        ScreenRect rect;
        float alpha;
        float rotation;
        // Canvas rectangles are x, y, width and height from the bottom left. At y = -41 a height
        // of 40 ends at -1, one pixel below the screen. The turned one has its centre at x = -25
        // and half a diagonal of 28.3, so a corner reaches to about 3.
        bool shows;
    } cases[] = {
        {"below the bottom edge, about to slide in", {20, -41, 40, 40}, 1, 0, false},
        {"past the right edge", {kW + 1.0f, 100, 40, 40}, 1, 0, false},
        {"above the top edge", {20, kH + 1.0f, 40, 40}, 1, 0, false},
        {"faded out", shown, 0, 0, false},
        {"half over the bottom edge", {20, -20, 40, 40}, 1, 0, true},
        {"off the left edge, turned to reach in", {-45, 100, 40, 40}, 1, 45, true},
    };
    // What the picture looks like drawn where it shows from the first frame on.
    auto drawnThroughout = [&] {
        // Two frames, as in the cases below, so both sides of the comparison have drawn the same
        // number of times.
        auto r = Renderer::makeOffscreen(kW, kH);
        r->setCanvasHook([&](RenderTarget& t) { t.drawPicture(disc, shown); });
        r->render(scene);
        r->render(scene);
        return *r->capture();
    }();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = Renderer::makeOffscreen(kW, kH);
        ScreenRect rect = c.rect;
        DrawOptions o;
        o.tint.a = c.alpha;
        o.rotation = c.rotation;
        // The hook holds `rect` and `o` by reference. Changing them after the first frame moves
        // the picture in the second, much as an animated panel would slide in.
        r->setCanvasHook([&](RenderTarget& t) { t.drawPicture(disc, rect, o); });
        r->render(scene);
        EXPECT_EQ(r->rasterCount(), c.shows ? 1u : 0u);
        rect = shown;
        o = {};
        r->render(scene);
        // Pictures that showed at once were rasterised in the first frame and must not be made
        // again; hidden ones are made now. Both ways the count is 1.
        EXPECT_EQ(r->rasterCount(), 1u);
        EXPECT_EQ(r->capture()->rgba, drawnThroughout.rgba) << "drawn in full the frame it shows in";
    }
}

TEST_F(RenderTest, AnOffscreenRendererThatDrawsOnlyKeptFramesPaintsNoOther) {
    Camera& cam = addCamera();
    renderer->setDrawOnlyKeptFrames(true);
    cam.backgroundColor = kRed;
    // The mark holds for one frame. It is set before render(), because by the time the frame is
    // drawn the choice has been made.
    renderer->keepNextFrame();
    renderer->render(scene);
    EXPECT_TRUE(near(renderer->capture()->at(kW / 2, kH / 2), kRed));
    cam.backgroundColor = kBlue;
    addSprite({0, 0, 0}, solid(kBlack));
    // Three frames with a new background and a new sprite, none of them marked. capture() must go
    // on returning the last kept frame, still red, and the black picture must not be rasterised
    // for frames nobody sees.
    for (int i = 0; i < 3; ++i) renderer->render(scene);
    EXPECT_TRUE(near(renderer->capture()->at(kW / 2, kH / 2), kRed)) << "frames not kept are not painted";
    EXPECT_EQ(renderer->rasterCount(), 0u);
    renderer->keepNextFrame();
    renderer->render(scene);
    FrameImage img = *renderer->capture();
    // The sprite covers 32 pixels in the middle, so the pixel near the corner shows the background
    // and the centre shows the sprite: the kept frame is painted in full.
    EXPECT_TRUE(near(img.at(5, 5), kBlue));
    EXPECT_TRUE(near(img.at(kW / 2, kH / 2), kBlack));
    renderer->setDrawOnlyKeptFrames(false);
    cam.backgroundColor = kRed;
    renderer->render(scene);
    EXPECT_TRUE(near(renderer->capture()->at(5, 5), kRed));
}

/// An asset directory of its own, for files that are broken on purpose.
class BrokenArt : public ::testing::Test {
protected:
    BrokenArt() {
        // `root` is a member and already exists when this body runs. The streams in write() create
        // files but not folders, so the folder has to be there first.
        std::filesystem::create_directories(root / "art");
    }
    void write(const std::string& rel, const std::string& text) {
        // The stream closes as the statement ends, so a library asked on the next line reads the
        // whole text.
        std::ofstream(root / rel, std::ios::binary) << text;
    }
    test::TempDir root{"art"};
};

TEST_F(BrokenArt, AMissingOrUnreadablePictureIsAnErrorNamingTheFile) {
    write("art/palette.json", R"({"leaf": "#44AA44"})");
    write("art/garbage.svg", "this is no picture");
    // The hex escape takes in as many hex digits as follow; it stops here because P is not one.
    // The file starts like a PNG and then is none.
    write("art/garbage.png", "\x89PNG but not really");
    write("art/unknownColour.svg", "<svg width='10' height='10'><rect width='10' height='10' fill='$sky'/></svg>");
    write("art/badSidecar.svg", "<svg width='10' height='10'/>");
    write("art/badSidecar.json", R"({"pixelsPerUnit": -3})");
    write("art/good.svg", "<svg width='10' height='10'><rect width='10' height='10' fill='$leaf'/></svg>");
    struct Case {
        const char* name;
        std::vector<std::string> inMessage;
    };
    // Two files are named garbage, and the message names the SVG: it is tried ahead of the PNG.
    // For the sidecar the message names the JSON file, as the SVG itself is in order.
    const Case cases[] = {
        {"art/nothing", {"art/nothing.svg", "no such picture"}},
        {"art/garbage", {"art/garbage.svg", "cannot read"}},
        {"art/unknownColour", {"art/unknownColour.svg", "$sky"}},
        {"art/badSidecar", {"art/badSidecar.json", "pixelsPerUnit"}},
    };
    PictureLibrary lib(root.string());
    for (const Case& c : cases) {
        std::string err;
        EXPECT_EQ(lib.find(c.name, err), nullptr) << c.name;
        for (const auto& s : c.inMessage) EXPECT_NE(err.find(s), std::string::npos) << err;
    }
    std::string err;
    // With the SVG gone the same library turns to the PNG. The failure before must not have been
    // remembered, and the new message names the file now at fault.
    std::filesystem::remove(root / "art/garbage.svg");
    EXPECT_EQ(lib.find("art/garbage", err), nullptr);
    EXPECT_NE(err.find("art/garbage.png"), std::string::npos) << err;
    EXPECT_NE(lib.find("art/good", err), nullptr) << err;

    // Data that names a missing picture does not load, and says which file it wanted.
    TypeRegistry types;
    AssetLibrary assets(root.string(), types);
    std::shared_ptr<PictureLibrary> provided = registerRenderTypes(types, assets);
    EXPECT_NE(assets.get<Picture>("art/good"), nullptr);
    // The asset library hands out the very picture the picture library holds, so data and code
    // share one object.
    EXPECT_EQ(assets.get<Picture>("art/good"), provided->find("art/good", err));
    Services services;
    services.types = &types;
    services.assets = &assets;
    Scene scene(services);
    // Written as try and catch because the message is checked: it has to name both the scene that
    // asked and the picture file that is missing.
    try {
        assets.loadSceneText(scene, R"({"entities": [{"name": "Frog", "components": [
                                          {"type": "Sprite", "picture": "art/frog/idle"}]}]})",
                             "scenes/test.json");
        ADD_FAILURE() << "loaded a scene with a missing picture";
    } catch (const LoadError& e) {
        std::string m = e.what();
        EXPECT_NE(m.find("scenes/test.json"), std::string::npos) << m;
        EXPECT_NE(m.find("art/frog/idle.svg"), std::string::npos) << m;
    }
}

TEST_F(BrokenArt, APaletteThatCannotBeReadIsNamed) {
    // No palette is written in this test. A picture with a token then fails and names the palette;
    // one with plain colours loads without it.
    write("art/leaf.svg", "<svg width='10' height='10'><rect width='10' height='10' fill='$leaf'/></svg>");
    write("art/plain.svg", "<svg width='10' height='20'><rect width='10' height='20' fill='#123456'/></svg>");
    PictureLibrary lib(root.string());
    std::string err;
    EXPECT_EQ(lib.find("art/leaf", err), nullptr);
    EXPECT_NE(err.find("art/palette.json"), std::string::npos) << err;
    const Picture* plain = lib.find("art/plain", err);  // needs no palette
    ASSERT_NE(plain, nullptr) << err;
    EXPECT_EQ(plain->pixelSize(), (PixelSize{10, 20}));
}

TEST_F(BrokenArt, PicturesThatWouldFailWhenDrawnAreRefusedAtLoad) {
    write("art/palette.json", R"({"leaf": "#44AA44"})");
    // The opening svg tag is 28 characters long, so <g> stands in column 29 and <rect> in 32, with
    // its first attribute in 38. The cuts below follow from that: 40 characters end inside the
    // attribute's name, 45 inside its value, and leaving off the last 10 drops both closing tags.
    const std::string body = "<svg width='10' height='10'><g><rect width='10' height='10' fill='$leaf'/></g></svg>";
    struct Case {
        const char* name;
        std::string svg;      // empty: written by hand below
        const char* message;  // the whole line
    } cases[] = {
        {"huge", "<svg width='1000000' height='1000000'/>",
         "art/huge.svg: cannot read the picture: it is 1e+06 × 1e+06 pixels, more than 16384 on a side"},
        {"tall", "<svg viewBox='0 0 10 20000'/>",
         "art/tall.svg: cannot read the picture: it is 10 × 20000 pixels, more than 16384 on a side"},
        {"truncated", body.substr(0, body.size() - 10),
         "art/truncated.svg: line 1, column 29: not well-formed XML: <g> is never closed"},
        {"cutInATag", body.substr(0, 40),
         "art/cutInATag.svg: line 1, column 32: not well-formed XML: the tag <rect> is never closed"},
        {"cutInAValue", body.substr(0, 45),
         "art/cutInAValue.svg: line 1, column 38: not well-formed XML: an attribute value is never closed"},
        {"crossed", "<svg width='10' height='10'>\n<g><a></g></a></svg>",
         "art/crossed.svg: line 2, column 7: not well-formed XML: </g> closes <a>"},
        {"twoRoots", "<svg width='10' height='10'/><svg/>",
         "art/twoRoots.svg: line 1, column 30: not well-formed XML: a second root element <svg>"},
        {"openComment", "<svg width='10' height='10'><!-- </svg>",
         "art/openComment.svg: line 1, column 29: not well-formed XML: a comment is never closed"},
        {"folder", "", "art/folder.svg: is a folder, not a file"},
        {"sidecarTwice", body,
         "art/sidecarTwice.json: /pixelsPerUnit: the key \"pixelsPerUnit\" is given twice"},
        {"sidecarHuge", body,
         "art/sidecarHuge.json: /pivot/1: number 1e+30 is out of range (game data stays within ±1000000)"},
    };
    // A folder with a picture's name: it exists, so a check for existence alone would go on and
    // try to read it.
    std::filesystem::create_directories(root / "art/folder.svg");
    // Both values would be fine on their own. A repeated key is refused, since one of them would
    // otherwise be dropped without a word.
    write("art/sidecarTwice.json", R"({"pixelsPerUnit": 100, "pixelsPerUnit": 50})");
    write("art/sidecarHuge.json", R"({"pivot": [0.5, 1e30]})");
    PictureLibrary lib(root.string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Files are written after the library was made, which works because a picture is read when
        // it is first asked for.
        if (!c.svg.empty()) write("art/" + std::string(c.name) + ".svg", c.svg);
        std::string err;
        EXPECT_EQ(lib.find("art/" + std::string(c.name), err), nullptr);
        // The whole line is compared, not a part: file, place and reason together are what someone
        // mending the art has to go by.
        EXPECT_EQ(err, c.message);
    }
    // Well-formed art with a prologue, comments and self-closed elements still loads.
    write("art/fine.svg", "<?xml version='1.0'?>\n<!-- leaf -->\n<!DOCTYPE svg [<!ENTITY a 'b'>]>\n" + body + "\n");
    std::string err;
    EXPECT_NE(lib.find("art/fine", err), nullptr) << err;
    // Composed art is held to the same rules.
    EXPECT_THROW(lib.fromSvgText("art/composed", "<svg width='10' height='10'><g>"), LoadError);
    EXPECT_THROW(lib.fromSvgText("art/composed", "<svg width='99999' height='10'/>"), LoadError);
}

TEST_F(BrokenArt, APaletteFaultNamesThePaletteAndItsPlace) {
    write("art/leaf.svg", "<svg width='10' height='10'><rect width='10' height='10' fill='$leaf'/></svg>");
    struct Case {
        const char* palette;
        const char* problem;
    } cases[] = {
        {R"({"leaf": "#44AA44", "leaf": "#000000"})", "art/palette.json: /leaf: the key \"leaf\" is given twice"},
        {R"({"leaf": "green"})", "art/palette.json: /leaf: expected \"#RRGGBB\""},
        {R"(["#44AA44"])", "art/palette.json: /: expected an object of colours"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.palette);
        write("art/palette.json", c.palette);
        // A new library for each palette, so that nothing read from the one before can answer.
        PictureLibrary lib(root.string());
        EXPECT_EQ(lib.paletteProblem(), c.problem);
        std::string err;
        EXPECT_EQ(lib.find("art/leaf", err), nullptr);
        // Asked for a picture, the library puts the picture's name in front and gives the
        // palette's problem after it, so both files can be found from one line.
        EXPECT_EQ(err, std::string("art/leaf.svg: ") + c.problem);
    }
    write("art/palette.json", R"({"leaf": "#44AA44"})");
    // No problem is reported as an empty text, and that only once the palette has been read.
    EXPECT_EQ(PictureLibrary(root.string()).paletteProblem(), "");
}

// ---- data ---------------------------------------------------------------------------------

TEST_F(RenderTest, ComponentsLoadFromDataByTheirFieldNames) {
    // The fixture has already registered the render types. The provider added next is what turns
    // names such as "art/test/block" into pictures, so it must be in place before the scene is
    // loaded.
    AssetLibrary assets(LILYHOP_ASSET_DIR, types);
    pictures.addProviderTo(assets);
    services.assets = &assets;
    assets.loadSceneText(scene, R"({"entities": [
        {"name": "Camera", "position": [0, 0, -10], "components": [
            {"type": "Camera", "orthographicSize": 4, "backgroundColor": "#102030"}]},
        {"name": "Water", "position": [0, -4], "components": [
            {"type": "Sprite", "picture": "art/test/block", "color": "#FFFFFF80", "flipX": true, "visible": true,
             "sortingLayer": "Water", "order": 3, "drawMode": "tiled", "size": [6, 1], "textureOffset": [0.25, 0],
             "worldTiles": true, "fadeColor": "#8C8C94", "fadeSpan": [0.6, 1], "edgeFade": 1.5}]},
        {"name": "Aim", "components": [
            {"type": "Polyline", "points": [[0, 0], [1, 2, 3]], "width": 0.05, "color": "white", "enabled": false,
             "sortingLayer": "Front", "order": 7}]},
        {"name": "Splash", "components": [
            {"type": "ParticleEffect", "burstCount": 12, "rate": 0, "duration": 0.5, "loop": false,
             "lifetime": [0.2, 0.4], "speed": [1, 3], "angle": [45, 135], "gravity": 9.81,
             "sizeOverLife": [0.2, 0.05], "startColor": "#FFFFFF", "endColor": "#FFFFFF00",
             "picture": "art/test/disc", "playOnAwake": false, "worldSpace": false, "sortingLayer": "Front",
             "order": 1, "maxParticles": 50}]}
    ]})",
                         "scenes/test.json");
    const Camera* cam = scene.find<Camera>();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->orthographicSize, 4);
    EXPECT_EQ(cam->backgroundColor, Color::rgba8(0x10, 0x20, 0x30));

    const Sprite* water = must(scene.findByName("Water")).get<Sprite>();
    ASSERT_NE(water, nullptr);
    // The field holds the library's own picture and not a second one of the same name.
    EXPECT_EQ(water->picture, &pictures.require("art/test/block"));
    // Eight digits give alpha last: 80 is 128 of 255. Six digits leave the colour opaque, as the
    // camera's background shows.
    EXPECT_EQ(water->color, Color::rgba8(255, 255, 255, 0x80));
    EXPECT_TRUE(water->flipX);
    EXPECT_EQ(water->sortingLayer, "Water");
    EXPECT_EQ(water->order, 3);
    EXPECT_EQ(water->drawMode, SpriteDrawMode::Tiled);
    EXPECT_EQ(water->size, (Vec2{6, 1}));
    EXPECT_EQ(water->textureOffset, (Vec2{0.25f, 0}));
    EXPECT_TRUE(water->worldTiles);
    EXPECT_EQ(water->fadeColor, Color::rgba8(0x8C, 0x8C, 0x94));
    EXPECT_EQ(water->fadeSpan, (Vec2{0.6f, 1}));
    EXPECT_FLOAT_EQ(water->edgeFade, 1.5f);

    const Polyline* aim = must(scene.findByName("Aim")).get<Polyline>();
    ASSERT_NE(aim, nullptr);
    ASSERT_EQ(aim->points.size(), 2u);
    // Points may be given with two numbers or three; both kinds stand in the same list here.
    EXPECT_EQ(aim->points[1], (Vec3{1, 2, 3}));
    EXPECT_FLOAT_EQ(aim->width, 0.05f);
    EXPECT_FALSE(aim->enabled);
    EXPECT_EQ(aim->order, 7);

    const ParticleEffect* fx = must(scene.findByName("Splash")).get<ParticleEffect>();
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->burstCount, 12);
    EXPECT_EQ(fx->angle, (Vec2{45, 135}));
    EXPECT_FLOAT_EQ(fx->gravity, 9.81f);
    EXPECT_EQ(fx->sizeOverLife, (Vec2{0.2f, 0.05f}));
    EXPECT_EQ(fx->endColor.a, 0);
    EXPECT_EQ(fx->picture, &pictures.require("art/test/disc"));
    EXPECT_FALSE(fx->worldSpace);
    EXPECT_EQ(fx->maxParticles, 50);
    EXPECT_FALSE(fx->isPlaying());  // playOnAwake off

    // Loaded into a scene of its own, so a load that breaks off leaves the scene checked above
    // alone. A draw mode that is not known is an error and does not fall back to a default.
    Scene other(services);
    EXPECT_THROW(assets.loadSceneText(other, R"({"entities": [{"components": [
                                        {"type": "Sprite", "drawMode": "sliced"}]}]})",
                                      "scenes/bad.json"),
                 LoadError);
}

// ---- particles ----------------------------------------------------------------------------

class ParticleTest : public RenderTest {
protected:
    ParticleEffect& addEffect(Vec3 at = {}) {
        Entity& e = scene.createEntity("Effect");
        e.setPosition(at);
        ParticleEffect& fx = e.add<ParticleEffect>();
        // By default an effect starts by itself, and the entity is live when the component is
        // added. Clearing the flag alone could come too late, so stop() follows; each test then
        // fills in its fields and calls play().
        fx.playOnAwake = false;
        fx.stop();
        return fx;
    }
    void run(float seconds, float dt = 1.0f / 64) {
        // Steps of 1/64 second are exact in binary, so 0.25 s is 16 steps without drift. The small
        // margin keeps a rounded sum from adding one more step. A time that is no multiple is
        // rounded up: 0.3 s becomes 20 steps, 0.3125 s.
        for (float t = 0; t < seconds - 1e-6f; t += dt) advanceAnimation(scene, dt, random);
    }
};

TEST_F(ParticleTest, ABurstLivesItsLifetimeAndEnds) {
    ParticleEffect& fx = addEffect();
    fx.burstCount = 10;
    fx.rate = 0;
    fx.duration = 0.25f;
    fx.lifetime = {0.5f, 0.5f};
    fx.play();
    EXPECT_EQ(fx.particleCount(), 0u);  // the burst comes with the next update
    run(1.0f / 64);
    EXPECT_EQ(fx.particleCount(), 10u);
    EXPECT_TRUE(fx.isPlaying());
    // 17 steps in all, 0.266 s, just past the duration of 0.25. Emission is over but the particles
    // live for 0.5 s, and isPlaying() stays true until the last is gone.
    run(0.25f);
    EXPECT_FALSE(fx.isEmitting());
    EXPECT_EQ(fx.particleCount(), 10u);
    EXPECT_TRUE(fx.isPlaying());  // its particles are still out
    // Now 37 steps, 0.578 s, which is past the lifetime of every particle in the burst.
    run(0.3f);
    EXPECT_EQ(fx.particleCount(), 0u);
    EXPECT_FALSE(fx.isPlaying());
}

TEST_F(ParticleTest, RateEmitsSteadilyAndLoopingBurstsEachCycle) {
    struct Case {
        int burst;
        float rate;
        bool loop;
        float seconds;
        size_t expected;
    };
    const Case cases[] = {
        {0, 20, false, 0.5f, 10},   // half a second of 20 a second
        {0, 20, false, 2.0f, 20},   // emission stops after the one-second cycle
        {5, 0, true, 2.5f, 15},     // a burst at 0, 1 and 2 s
        {5, 10, true, 1.5f, 25},    // bursts at 0 and 1 s plus 15 from the rate
    };
    for (const Case& c : cases) {
        ParticleEffect& fx = addEffect();
        fx.burstCount = c.burst;
        fx.rate = c.rate;
        fx.loop = c.loop;
        fx.duration = 1;
        // Nobody dies within the few seconds of the test, so the particles alive are all those
        // ever emitted.
        fx.lifetime = {100, 100};
        fx.play();
        run(c.seconds);
        // One particle more or less is allowed: whether a step that falls on a cycle's end or on a
        // particle's due time still counts is a matter of rounding.
        EXPECT_NEAR(static_cast<double>(fx.particleCount()), static_cast<double>(c.expected), 1.0)
            << "burst " << c.burst << " rate " << c.rate << " after " << c.seconds << " s";
        scene.destroy(&fx.entity());
        scene.endFrame();
    }
}

TEST_F(ParticleTest, ParticlesFlyAndFallAsDescribed) {
    ParticleEffect& fx = addEffect({1, 2, 0});
    fx.burstCount = 1;
    fx.rate = 0;
    fx.lifetime = {10, 10};
    fx.speed = {2, 2};
    // Angles are in degrees from the x axis, so 90 is straight up. The two ends of each range are
    // equal, which takes chance out of speed, angle and lifetime.
    fx.angle = {90, 90};
    fx.gravity = 4;
    fx.play();
    run(0.5f);
    ASSERT_EQ(fx.particleCount(), 1u);
    // y = 2 + 2 t - 2 t^2 = 2.5 at t = 0.5; frame steps land close to the exact curve.
    Vec3 p = fx.particleWorldPosition(fx.particles()[0]);
    EXPECT_NEAR(p.x, 1, 1e-4f);
    EXPECT_NEAR(p.y, 2.5f, 0.05f);

    // Out of world space, particles ride along with the effect.
    fx.worldSpace = false;
    // Particles already out are dropped, so that particles()[0] below is the new one and not the
    // one from the first half.
    fx.clear();
    fx.gravity = 0;
    fx.speed = {0, 0};
    fx.play();
    run(1.0f / 64);
    // The entity is moved after the particle was emitted. With no speed and no gravity it must be
    // found exactly where the entity now is; in world space it would have stayed behind.
    fx.entity().setPosition({-3, 0, 0});
    EXPECT_EQ(fx.particleWorldPosition(fx.particles()[0]), (Vec3{-3, 0, 0}));
}

TEST_F(ParticleTest, TheSameSeedGivesTheSameParticles) {
    auto positions = [this](uint64_t seed) {
        // The generator is shared by the whole fixture, so it is seeded right before each run.
        // Otherwise the second run would go on from where the first left off.
        random.seed(seed);
        ParticleEffect& fx = addEffect();
        fx.burstCount = 20;
        fx.speed = {1, 5};
        fx.angle = {0, 360};
        fx.lifetime = {5, 5};
        fx.play();
        run(0.25f);
        std::vector<Vec3> out;
        for (const auto& p : fx.particles()) out.push_back(fx.particleWorldPosition(p));
        scene.destroy(&fx.entity());
        scene.endFrame();
        return out;
    };
    // The runs follow each other in this order, a and b from one seed. Equal results also show
    // that nothing but the generator carries over from one effect to the next.
    const auto a = positions(42), b = positions(42), c = positions(43);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST_F(ParticleTest, ParticlesAreDrawnAsTintedSoftDiscs) {
    Camera& cam = addCamera();
    ParticleEffect& fx = addEffect({1, 1, 0});
    fx.burstCount = 1;
    fx.rate = 0;
    fx.speed = {0, 0};
    fx.lifetime = {10, 10};
    fx.sizeOverLife = {1, 1};
    fx.startColor = kBlue;
    fx.endColor = kBlue;
    fx.play();
    // frame() itself moves time on by 1/60 s, and that step brings out the burst play() asked for.
    FrameImage img = frame();
    EXPECT_TRUE(near(at(img, cam, {1, 1}), kBlue, 8));
    // At size 1 the disc has a radius of 0.5, so a point 0.6 from its centre shows the background.
    EXPECT_TRUE(near(at(img, cam, {1.6f, 1}), kBlack));
    fx.entity().setOpacity(0.5f);
    // Half of kBlue over black: 30, 40 and 210 become 15, 20 and 105. An entity's opacity dims its
    // particles as it dims a sprite.
    EXPECT_TRUE(near(at(frame(), cam, {1, 1}), Color::rgba8(15, 20, 105), 8));
}

// ---- animation ----------------------------------------------------------------------------

/// Records the operations animation events call on it.
class Drum : public Behaviour {
public:
    std::vector<std::string> calls;
    void beat() { calls.push_back("Beat"); }
    void hit(int n) { calls.push_back("Hit " + std::to_string(n)); }
    // Four characters are kept: 0.5 is written as 0.500000 and noted as "0.50".
    void shake(float f) { calls.push_back("Shake " + std::to_string(f).substr(0, 4)); }
};

class AnimatorTest : public RenderTest {
protected:
    AnimatorTest() {
        // The names given here are what animation events call. They have to be registered before a
        // scene that uses "Drum" is loaded.
        types.add<Drum>("Drum").op("Beat", &Drum::beat).op("Hit", &Drum::hit).op("Shake", &Drum::shake);
        pictures.addProviderTo(assets);
        services.assets = &assets;
        // Nothing here draws: the null backend animates exactly as the others do.
        renderer = Renderer::makeNull(kW, kH);
        // The assignment above destroyed the fixture's first renderer, so the pointer in
        // `services` must be renewed before anything uses it.
        services.renderer = renderer.get();
    }
    void step(int times = 1) {
        for (int i = 0; i < times; ++i) advanceAnimation(scene, 0.125f, random);  // exact in binary
    }
    AssetLibrary assets{LILYHOP_ASSET_DIR, types};
};

TEST_F(AnimatorTest, ClipsFlipFramesMovePropertiesCallEventsAndChainStates) {
    assets.loadSceneText(scene, R"({"entities": [{"name": "Frog", "position": [0, 1], "components": [
        {"type": "Sprite"},
        {"type": "Drum"},
        {"type": "Animator", "defaultState": "hop", "states": [
            {"name": "hop", "length": 1, "next": "idle",
             "frames": [{"picture": "art/test/disc", "time": 0}, {"picture": "art/test/block", "time": 0.5}],
             "curves": [{"property": "localPosition.y", "keys": [[0, 1], [1, 3]]},
                        {"property": "opacity", "keys": [[0, 1], [1, 0.5]]}],
             "events": [{"time": 0.75, "operation": "Shake", "floatArgument": 0.5},
                        {"time": 0.25, "operation": "Hit", "intArgument": 3}]},
            {"name": "idle", "loop": true, "length": 0.5, "events": [{"time": 0, "operation": "Beat"}]}]}]}]})",
                         "scenes/test.json");
    Entity& frog = must(scene.findByName("Frog"));
    Animator& anim = must(frog.get<Animator>());
    const Sprite& sprite = must(frog.get<Sprite>());
    const Drum& drum = must(frog.get<Drum>());
    const Picture* disc = &pictures.require("art/test/disc");
    const Picture* block = &pictures.require("art/test/block");

    // Enabling played the default state's first pose.
    EXPECT_EQ(anim.currentState(), "hop");
    EXPECT_EQ(sprite.picture, disc);
    // The position runs from 1 to 3 in a second, so a quarter of the way is 1.5. The event at 0.25
    // fires in the step that reaches it. Events are listed out of order in the data, yet "Hit" at
    // 0.25 comes before "Shake" at 0.75.
    step(2);  // 0.25 s
    EXPECT_FLOAT_EQ(frog.localPosition().y, 1.5f);
    EXPECT_EQ(drum.calls, (std::vector<std::string>{"Hit 3"}));
    step(2);  // 0.5 s
    EXPECT_EQ(sprite.picture, block);
    EXPECT_FLOAT_EQ(frog.opacity(), 0.75f);
    step(4);  // 1 s: the clip ends on its last pose and hands over to "idle"
    EXPECT_FLOAT_EQ(frog.localPosition().y, 3);
    EXPECT_EQ(anim.currentState(), "idle");
    EXPECT_EQ(drum.calls, (std::vector<std::string>{"Hit 3", "Shake 0.50"}));
    // One second of a half second loop: the event at 0 fires when the first pass starts, at 0.5
    // and at 1.0, three times in all. It had not fired yet when the state changed, as the list
    // just above shows.
    step(8);  // two whole loops of idle: its event at 0 fires at the start of each pass
    EXPECT_EQ(drum.calls, (std::vector<std::string>{"Hit 3", "Shake 0.50", "Beat", "Beat", "Beat"}));
    EXPECT_TRUE(anim.isPlaying());

    LogCapture log;
    // An unknown state is refused and the current one goes on. A known one starts over at once:
    // picture and position are at its first pose before time has moved.
    EXPECT_FALSE(anim.play("swim"));
    EXPECT_EQ(anim.currentState(), "idle");
    EXPECT_TRUE(anim.play("hop"));
    EXPECT_EQ(sprite.picture, disc);
    EXPECT_FLOAT_EQ(frog.localPosition().y, 1);
}

TEST_F(AnimatorTest, AClipWithoutNextHoldsItsLastPoseAndAnEventMaySwitchStates) {
    class Switcher : public Behaviour {
    public:
        void toRest() { must(entity().get<Animator>()).play("rest"); }
    };
    types.add<Switcher>("Switcher").op("ToRest", &Switcher::toRest);
    Entity& e = scene.createEntity("Thing");
    e.add<Sprite>();
    e.add<Switcher>();
    Animator& anim = e.add<Animator>();
    AnimatorState grow;
    grow.name = "grow";
    AnimationCurve sx;
    sx.property = AnimatedProperty::ScaleX;
    // The curve ends at 0.5 s. Running on for a full second must leave the scale at its last key
    // and not carry the slope further.
    sx.keys = {{0, 1}, {0.5f, 2}};
    grow.curves.push_back(sx);
    AnimatorState spin;
    spin.name = "spin";
    spin.length = 1;
    AnimationCurve rot;
    rot.property = AnimatedProperty::Rotation;
    rot.keys = {{0, 0}, {1, 360}};
    spin.curves.push_back(rot);
    AnimationEvent ev;
    ev.time = 0.25f;
    ev.operation = "ToRest";
    spin.events.push_back(ev);
    AnimatorState rest;
    rest.name = "rest";
    anim.states = {grow, spin, rest};

    ASSERT_TRUE(anim.play("grow"));
    step(8);
    EXPECT_FLOAT_EQ(e.localScale().x, 2);
    // The clip has stopped, but its state is still the current one: not playing does not mean
    // without a state.
    EXPECT_FALSE(anim.isPlaying());
    EXPECT_EQ(anim.currentState(), "grow");

    // A full turn in a second makes 45 degrees a step. The second step reaches 0.25 s, where the
    // event switches to "rest"; that state has no curves, so the 45 degrees of the first step
    // stay.
    ASSERT_TRUE(anim.play("spin"));
    step(2);
    EXPECT_EQ(anim.currentState(), "rest");
    // The old clip's pose of that step (90 degrees) never lands: the switch wins.
    EXPECT_FLOAT_EQ(e.localRotation(), 45);

    LogCapture log;
    // The animator holds its own copies, so the state is changed there and not in the local
    // `rest`. An operation no component offers must be reported by name in the log, and the
    // animation must carry on.
    anim.states[2].events.push_back(ev);
    anim.states[2].events.back().operation = "Nobody";
    anim.states[2].length = 1;
    anim.play("rest");
    step(4);
    EXPECT_FALSE(log.lines().empty());
    bool named = false;
    for (const auto& l : log.lines()) named = named || l.find("Nobody") != std::string::npos;
    EXPECT_TRUE(named);
}

// ---- canvas and lifecycle -----------------------------------------------------------------

TEST_F(RenderTest, CanvasDrawsOnTopInScreenPixels) {
    Camera& cam = addCamera();
    // 500 pixels are 5 units, 160 on screen: x from 10 to 170 and y from 80 to 240. The probe at
    // (35, 15) lies below it and beside the canvas rectangle, so it is black.
    addSprite({0, 0, 0}, solid(kBlue, 500));  // fills the middle of the screen
    // 4 x 4 pixels in quarters, rows from the top: red, white / black, blue.
    std::vector<uint8_t> px;
    // Four bytes a pixel, and the first row in memory is the top one, though the screen counts
    // from the bottom. The four quarters differ, so a picture upside down or turned about would be
    // noticed.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            Color c = y < 2 ? (x < 2 ? kRed : Color::white()) : (x < 2 ? kBlack : kBlue);
            px.insert(px.end(), {c.r8(), c.g8(), c.b8(), 255});
        }
    std::unique_ptr<Texture> tex = renderer->createTexture(4, 4, px.data());
    EXPECT_EQ(tex->width(), 4);
    renderer->setCanvasHook([&](RenderTarget& t) {
        EXPECT_EQ(t.screenSize(), (PixelSize{kW, kH}));
        t.fillRect({10, 10, 20, 20}, kRed);
        // Stretched to 40 pixels, each texel covers 10. The probe at (70, 150) is 10 from the left
        // and 30 up, in the red top left quarter; (90, 130) is in the blue one at the bottom
        // right. In the flipped copy the left side shows the white quarter.
        t.drawTexture(*tex, {60, 120, 40, 40});
        DrawOptions flipped;
        flipped.flipX = true;
        t.drawTexture(*tex, {110, 120, 40, 40}, flipped);
        t.drawPicture(pictures.require("art/test/disc"), {20, 250, 40, 40});
    });
    FrameImage img = frame();
    EXPECT_TRUE(near(img.at(15, 15), kRed));           // origin at the bottom left
    EXPECT_TRUE(near(img.at(35, 15), kBlack));
    EXPECT_TRUE(near(img.at(70, 150), kRed));          // the texture's top row at the top
    EXPECT_TRUE(near(img.at(90, 130), kBlue));
    EXPECT_TRUE(near(img.at(120, 150), Color::white()));  // flipped
    EXPECT_TRUE(near(img.at(40, 270), *pictures.paletteColor("lily")));
    EXPECT_TRUE(near(at(img, cam, {0, 0}), kBlue));    // the world still shows elsewhere

    // 64 bytes are 4 x 4 pixels of 4 bytes, all opaque white. The texture keeps its size and the
    // hook goes on using it, so the next frame shows the change.
    tex->update(std::vector<uint8_t>(64, 255).data());
    EXPECT_TRUE(near(frame().at(70, 150), Color::white()));
    // The hook holds references to locals of this test, so it is taken off before they go.
    renderer->setCanvasHook(nullptr);
    renderer.reset();  // the texture outlives the renderer quietly
    tex.reset();
}

TEST_F(RenderTest, ComponentsStayIdleUntilTheirEntityIsLive) {
    Entity& e = scene.beginEntity("Unfinished");
    ParticleEffect& fx = e.add<ParticleEffect>();
    fx.burstCount = 3;
    Animator& anim = e.add<Animator>();
    // One state and no default named: the animator starts with that state once its entity is live.
    anim.states.resize(1);
    anim.states[0].name = "idle";
    e.add<Sprite>();
    e.add<Camera>();
    EXPECT_FALSE(fx.isPlaying());
    EXPECT_EQ(anim.currentState(), "");
    // Until this call the components exist but do nothing, which leaves time to fill in their
    // fields. Afterwards the effect plays and the animator has its state without another call.
    scene.finishCreation(e);
    EXPECT_TRUE(fx.isPlaying());
    EXPECT_EQ(anim.currentState(), "idle");

    Entity& dropped = scene.beginEntity("Dropped");
    dropped.add<ParticleEffect>();
    dropped.add<Animator>();
    scene.discardUnfinished(dropped);  // never awoken, freed without a handler
    EXPECT_EQ(scene.findByName("Dropped"), nullptr);
}

// ---- the window ---------------------------------------------------------------------------

TEST(WindowTest, LetterboxesPausesAndMapsThePointerWithoutADisplay) {
    // SDL reads the hint when it starts its video part, so it must be set before the window is
    // made. Where the driver is missing, the test is skipped rather than failed.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    std::unique_ptr<Window> window;
    try {
        window = std::make_unique<Window>("test", 400, 400);
    } catch (const std::exception& e) {
        GTEST_SKIP() << "no offscreen video driver: " << e.what();
    }
    // A 400 pixel square leaves room for 225 columns, and half of the remaining 175, rounded down,
    // is the left edge at 87.
    EXPECT_EQ(window->playArea(), (PixelRect{87, 0, 225, 400}));

    bool lastPause = false;
    int pauseCalls = 0;
    window->setPauseHandler([&](bool p) {
        lastPause = p;
        ++pauseCalls;
    });
    Input input;
    // Takes the event by value to have something to point at. SDL copies it into its queue, so it
    // need not outlive the call.
    auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
    auto windowEvent = [&](Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        push(e);
    };
    // Flush whatever the driver queued on opening.
    window->pumpEvents(input);
    pauseCalls = 0;

    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    window->pumpEvents(input);
    EXPECT_TRUE(window->paused());
    EXPECT_TRUE(lastPause);
    // Minimising a window that is already paused adds no call; the focus coming back ends the
    // pause although no event undoes the minimising.
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    window->pumpEvents(input);
    EXPECT_FALSE(window->paused());
    EXPECT_FALSE(lastPause);
    SDL_Event bg{};
    bg.type = SDL_APP_WILLENTERBACKGROUND;
    push(bg);
    window->pumpEvents(input);
    EXPECT_TRUE(window->paused());
    bg.type = SDL_APP_DIDENTERFOREGROUND;
    push(bg);
    window->pumpEvents(input);
    EXPECT_FALSE(window->paused());
    // Lost focus, regained focus, background and foreground: four changes, four calls. The handler
    // is told of changes, not of every event that might mean one.
    EXPECT_EQ(pauseCalls, 4);

    // A click 10 pixels in from the play area's left edge and 10 up from its bottom.
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    // Marks a real mouse. SDL also makes mouse events out of touches, and those carry another
    // number here.
    down.button.which = 0;
    down.button.x = 97;
    down.button.y = 390;
    push(down);
    // The order of a real frame: start the input's frame, then take in the events, then ask. A
    // press is only news in the frame it arrived in.
    input.beginFrame();
    window->pumpEvents(input);
    EXPECT_TRUE(input.pointerWentDown());
    EXPECT_EQ(input.pointerPosition(), (Vec2{10, 10}));

    EXPECT_FALSE(window->closeRequested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    window->pumpEvents(input);
    EXPECT_TRUE(window->closeRequested());

    // The window backend draws the same frame the offscreen one does.
    auto renderer = Renderer::makeForWindow(*window);
    // A window does not keep its picture unless it is told to, and capture() would have nothing to
    // give.
    renderer->setKeepLastFrame(true);
    FrameTime time;
    Services services;
    services.time = &time;
    services.renderer = renderer.get();
    Scene scene(services);
    Camera& cam = scene.createEntity("Camera").add<Camera>();
    cam.backgroundColor = kBlue;
    EXPECT_EQ(renderer->screenSize(), (PixelSize{225, 400}));
    renderer->render(scene);
    std::optional<FrameImage> img = renderer->capture();
    ASSERT_TRUE(img.has_value());
    // The capture covers the play area without the bars, so its middle is at (112, 200) and not at
    // (200, 200).
    EXPECT_EQ(img->size, (PixelSize{225, 400}));
    EXPECT_TRUE(near(img->at(112, 200), kBlue));

    // Asked for one frame only, the window keeps that one and reads none back after it.
    renderer->setKeepLastFrame(false);
    cam.backgroundColor = kRed;
    // Red is kept, the blue frame after it is not. That capture() still returns red shows that the
    // second frame was not read back.
    renderer->keepNextFrame();
    renderer->render(scene);
    cam.backgroundColor = kBlue;
    renderer->render(scene);
    img = renderer->capture();
    ASSERT_TRUE(img.has_value());
    EXPECT_TRUE(near(img->at(112, 200), kRed));
}

// A finger on a window the renderer has drawn must be read where a mouse at the same spot is
// read: in the play area, in the bars beside it, at the corners, whatever the window's shape.
TEST(WindowTest, AFingerIsReadWhereAMouseIsRead) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // A phone upright has no bars at all, a phone on its side has wide ones and a square window
    // narrow ones. An error in the bars' offset or in the scale shows in at least one of them.
    const PixelSize shapes[] = {{390, 844}, {844, 390}, {400, 400}};
    for (const PixelSize shape : shapes) {
        SCOPED_TRACE("window " + std::to_string(shape.width) + "x" + std::to_string(shape.height));
        std::unique_ptr<Window> window;
        try {
            window = std::make_unique<Window>("test", shape.width, shape.height);
        } catch (const std::exception& e) {
            GTEST_SKIP() << "no offscreen video driver: " << e.what();
        }
        auto renderer = Renderer::makeForWindow(*window);
        FrameTime time;
        Services services;
        services.time = &time;
        services.renderer = renderer.get();
        Scene scene(services);
        scene.createEntity("Camera").add<Camera>();
        Input input;
        window->pumpEvents(input);
        // Touches come between frames, after the renderer has drawn into its play area.
        renderer->render(scene);
        const PixelRect area = window->playArea();
        const int w = shape.width, h = shape.height;
        // Some of these spots lie in the bars when there are any. There the position is outside
        // the play area, and finger and mouse still have to agree on it.
        const struct {
            const char* where;
            int x, y;
        } spots[] = {
            {"top-left corner", 0, 0},
            {"top-right corner", w - 1, 0},
            {"bottom-left corner", 0, h - 1},
            {"bottom-right corner", w - 1, h - 1},
            {"centre", w / 2, h / 2},
            {"play area's top-left", area.x + 2, area.y + 2},
            {"play area's bottom-right", area.x + area.w - 3, area.y + area.h - 3},
            {"a quarter in", w / 4, h / 4},
        };
        for (const auto& spot : spots) {
            SCOPED_TRACE(spot.where);
            SDL_Event e{};
            e.type = SDL_MOUSEBUTTONDOWN;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = spot.x;
            e.button.y = spot.y;
            SDL_PushEvent(&e);
            input.beginFrame();
            window->pumpEvents(input);
            ASSERT_TRUE(input.pointerWentDown());
            const Vec2 mouse = input.pointerPosition();
            // The mouse is let go before the finger comes down, so that the finger's press counts
            // as a new one.
            e.type = SDL_MOUSEBUTTONUP;
            SDL_PushEvent(&e);
            input.beginFrame();
            window->pumpEvents(input);

            SDL_Event f{};
            f.type = SDL_FINGERDOWN;
            f.tfinger.touchId = 1;
            f.tfinger.fingerId = 5;
            // SDL gives a finger's place as a fraction of the window: column 211 of 844 is 0.25.
            // It is divided by the full size to match the mouse's whole pixels when multiplied
            // back.
            f.tfinger.x = static_cast<float>(spot.x) / static_cast<float>(w);
            f.tfinger.y = static_cast<float>(spot.y) / static_cast<float>(h);
            SDL_PushEvent(&f);
            input.beginFrame();
            window->pumpEvents(input);
            ASSERT_TRUE(input.pointerWentDown());
            // The tolerance covers float rounding only. An offset of one pixel between the two
            // ways of pointing would fail.
            EXPECT_NEAR(input.pointerPosition().x, mouse.x, 0.01f);
            EXPECT_NEAR(input.pointerPosition().y, mouse.y, 0.01f);
            // Lifted again, so the next spot starts without a finger held down and its mouse press
            // is seen as the first.
            f.type = SDL_FINGERUP;
            SDL_PushEvent(&f);
            input.beginFrame();
            window->pumpEvents(input);
            EXPECT_TRUE(input.pointerWentUp());
        }
    }
}

}  // namespace
}  // namespace lh
