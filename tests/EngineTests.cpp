// The frame as a whole: what runs in which order, and what survives what.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Must.h"
#include "TempDir.h"
#include "platform/Engine.h"
#include "platform/ads/AdService.h"
#include "platform/assets/AssetLibrary.h"
#include "platform/input/Input.h"
#include "platform/physics/Body.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/PictureLibrary.h"
#include "platform/scene/RoutineScheduler.h"
#include "platform/scene/Scene.h"
#include "platform/time/FrameSamples.h"
#include "platform/time/FrameTime.h"
#include "platform/tween/TweenManager.h"

namespace lh {
namespace {

using lh::test::must;

std::vector<std::string>* gOrder = nullptr;

class FrameProbe : public Behaviour {
public:
    void start() override {
        note("start");
        startRoutine(tick());
        services().tweens->value(entity(), 0, 1, 0.0f, [](float) {}).onComplete([this] { note("tween"); });
    }
    void fixedUpdate() override { note("fixedUpdate"); }
    void update() override { note("update"); }
    void lateUpdate() override { note("lateUpdate"); }
    void onPointerDown() override { note("pointerDown"); }
    void onPointerUp() override { note("pointerUp"); }
    Routine tick() {
        co_await nextFrame();
        note("routine");
    }
    void note(const char* what) {
        if (gOrder) gOrder->push_back(what);
    }
};

class EngineTest : public ::testing::Test {
protected:
    EngineTest() {
        EngineOptions o;
        o.headless = true;
        o.dataDir = dataDir.string();
        o.adPlacements = {"Rewarded_Android"};
        engine = std::make_unique<Engine>(o);
        gOrder = &order;
    }
    ~EngineTest() override {
        gOrder = nullptr;
        engine.reset();
    }
    Scene& scene() { return engine->scene(); }
    /// A camera at the origin and a probe with a collider under the middle of the screen.
    void cameraAndPressableProbe() {
        Entity& cam = scene().createEntity("Camera");
        cam.setPosition({0, 0, -10});
        cam.add<Camera>();
        Entity& e = scene().createEntity("probe");
        e.add<Body>().bodyType = BodyType::Static;
        e.add<BoxCollider>().size = {1, 1};
        e.add<FrameProbe>();
    }

    lh::test::TempDir dataDir{"engine"};
    std::unique_ptr<Engine> engine;
    std::vector<std::string> order;
};

TEST_F(EngineTest, HandlersRunInFrameOrder) {
    cameraAndPressableProbe();

    // Frame 1 (1/60 s): no fixed step is due yet; the zero-length tween completes this frame.
    engine->frame();
    EXPECT_EQ(order, (std::vector<std::string>{"start", "update", "tween", "lateUpdate"}));
    order.clear();

    // Frame 2: one fixed step is due; the pointer goes down and up on the collider.
    Input& in = *engine->services().input;
    engine->setInputHook([&](uint64_t frame) {
        if (frame != 2) return;
        Vec2 centre{270, 480};  // the middle of the 540 x 960 headless screen
        in.pointerDown(centre);
        in.pointerUp(centre);
    });
    engine->frame();
    EXPECT_EQ(order, (std::vector<std::string>{"fixedUpdate", "pointerDown", "pointerUp", "update", "routine",
                                               "lateUpdate"}));
}

TEST_F(EngineTest, AShowingAdvertisementTakesThePointer) {
    cameraAndPressableProbe();
    AdService& ads = *engine->services().ads;
    ads.initialize(AdService::buildGameId(), true);
    for (int i = 0; i < 60 && !ads.isReady("Rewarded_Android"); ++i) engine->frame();
    ASSERT_TRUE(ads.isReady("Rewarded_Android"));
    ads.show("Rewarded_Android");
    engine->frame();
    ASSERT_TRUE(ads.isShowing());
    order.clear();
    Input& in = *engine->services().input;
    engine->setInputHook([&](uint64_t) {
        in.pointerDown({270, 480});
        in.pointerUp({270, 480});
    });
    engine->frame();
    EXPECT_EQ(std::count(order.begin(), order.end(), std::string("pointerDown")), 0);
}

TEST_F(EngineTest, HeadlessFramesAreExactAndFixedStepsKeepPace) {
    Entity& e = scene().createEntity("probe");
    e.add<FrameProbe>();
    for (int i = 0; i < 600; ++i) engine->frame();
    const FrameTime& t = *engine->services().time;
    EXPECT_EQ(t.frameCount, 600u);
    EXPECT_NEAR(t.time, 10.0, 1e-4);
    long steps = std::count(order.begin(), order.end(), std::string("fixedUpdate"));
    EXPECT_EQ(steps, 500) << "ten seconds of 0.02 s steps";
}

TEST_F(EngineTest, DeactivationStopsRoutinesButNotTweens) {
    Entity& e = scene().createEntity("fader");
    auto& probe = e.add<FrameProbe>();
    engine->frame();
    probe.startRoutine(probe.tick());
    engine->services().tweens->opacity(e, 0.0f, 0.25f);
    e.setActive(false);
    order.clear();
    for (int i = 0; i < 30; ++i) engine->frame();
    EXPECT_EQ(std::count(order.begin(), order.end(), std::string("routine")), 0);
    EXPECT_FLOAT_EQ(e.opacity(), 0.0f) << "the tween ran to its end on the inactive entity";
}

TEST(FrameSamples, StayBoundedAndEvenlySpreadOverTheWholeRun) {
    // Each sample is its frame's index, so what is kept shows which frames were kept: one from
    // each window of `stride()` frames, in order.
    for (uint64_t frames : {5u, 8u, 9u, 100u, 1000u, 100000u}) {
        SCOPED_TRACE(testing::Message() << frames << " frames");
        FrameSamples s(8);
        for (uint64_t f = 0; f < frames; ++f) s.add(static_cast<float>(f));
        const auto& kept = s.samples();
        ASSERT_LE(kept.size(), 8u);
        ASSERT_GE(kept.size(), std::min<uint64_t>(frames, 4));
        for (size_t i = 0; i < kept.size(); ++i) {
            EXPECT_GE(kept[i], static_cast<float>(i * s.stride())) << "sample " << i;
            EXPECT_LT(kept[i], static_cast<float>((i + 1) * s.stride())) << "sample " << i;
        }
        EXPECT_GT(static_cast<double>(kept.back()), 0.7 * static_cast<double>(frames - 1)) << "the late frames are there";
    }
}

TEST(FrameSamples, KeepEveryPhaseOfAPeriodicCostBeforeAndAfterItShifts) {
    // Five physics steps in six frames: one frame in six is cheap. Halfway, one frame has no
    // step of its own (a pause, a slow frame), which moves the cheap frame by one. Both tenths
    // must still hold one cheap sample in six: taking every stride-th frame kept a third of
    // them before the shift and none after, and the late median looked dearer by a sixth.
    constexpr uint64_t kFrames = 1'000'000;
    FrameSamples s(4096);
    uint64_t phase = 0;
    for (uint64_t f = 0; f < kFrames; ++f) {
        if (f == kFrames / 2) ++phase;
        s.add((f + phase) % 6 == 0 ? 1.0f : 3.0f);
    }
    const auto& kept = s.samples();
    const size_t tenth = kept.size() / 10;
    ASSERT_GT(tenth, 100u);
    auto cheapShare = [&](size_t begin) {
        return static_cast<double>(std::count(kept.begin() + static_cast<std::ptrdiff_t>(begin),
                                              kept.begin() + static_cast<std::ptrdiff_t>(begin + tenth), 1.0f)) /
               static_cast<double>(tenth);
    };
    EXPECT_NEAR(cheapShare(0), 1.0 / 6, 0.06) << "first tenth";
    EXPECT_NEAR(cheapShare(kept.size() - tenth), 1.0 / 6, 0.06) << "last tenth";
}

/// Starts one wait of 0.4 s from the handler it is told, and notes the frame times at which it
/// started and resumed.
class WaitProbe : public Behaviour {
public:
    enum class From { FixedUpdate, PointerDown, Update };
    From from = From::Update;
    double startedAt = -1, resumedAt = -1;

    void fixedUpdate() override { maybeStart(From::FixedUpdate); }
    void onPointerDown() override { maybeStart(From::PointerDown); }
    void update() override { maybeStart(From::Update); }

private:
    void maybeStart(From where) {
        if (where != from || startedAt >= 0) return;
        startedAt = services().time->time;
        startRoutine(waitThenNote());
    }
    Routine waitThenNote() {
        co_await wait(0.4f);
        resumedAt = services().time->time;
    }
};

TEST_F(EngineTest, AWaitLastsItsFullTimeFromWhicheverHandlerStartsIt) {
    // The handlers before the routine stage run in the same frame as it: a wait started there
    // must count from this frame's clock, not from the previous frame's.
    const struct {
        WaitProbe::From from;
        const char* name;
    } cases[] = {{WaitProbe::From::FixedUpdate, "fixedUpdate"},
                 {WaitProbe::From::PointerDown, "pointer press"},
                 {WaitProbe::From::Update, "update"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine.reset();
        EngineOptions o;
        o.dataDir = dataDir.string();
        engine = std::make_unique<Engine>(o);
        engine->frame();
        cameraAndPressableProbe();
        auto& probe = must(scene().findByName("probe")).add<WaitProbe>();
        probe.from = c.from;
        Input& in = *engine->services().input;
        engine->setInputHook([&](uint64_t) {
            if (probe.startedAt < 0) in.pointerDown({270, 480});
        });
        for (int i = 0; i < 60 && probe.resumedAt < 0; ++i) engine->frame();
        engine->setInputHook(nullptr);
        ASSERT_GE(probe.startedAt, 0);
        ASSERT_GE(probe.resumedAt, 0) << "the wait never ended";
        EXPECT_GE(probe.resumedAt - probe.startedAt, 0.4 - 1e-6);
        EXPECT_LT(probe.resumedAt - probe.startedAt, 0.4 + 1.0 / 60);
    }
}

}  // namespace
}  // namespace lh

namespace lh {
namespace {

// A window opened by SDL's offscreen video driver, which needs no display.
std::unique_ptr<Engine> windowedEngine(const std::string& dataDir, EngineOptions o) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    struct Unset {
        ~Unset() { unsetenv("SDL_VIDEODRIVER"); }
    } unset;
    o.headless = false;
    o.dataDir = dataDir;
    o.windowAtScreenSize = true;
    return std::make_unique<Engine>(std::move(o));
}

TEST(EnginePictures, AWindowedEngineMakesTheGamesPicturesBesideItsWindowAndAHeadlessOneLeavesThem) {
    const std::string kSvg = "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'/>";
    const std::thread::id self = std::this_thread::get_id();
    std::thread::id madeOn;
    int calls = 0;
    EngineOptions o;
    o.makePictures = [&](PictureLibrary& pictures, const std::string& assetDir) {
        ++calls;
        madeOn = std::this_thread::get_id();
        EXPECT_EQ(assetDir, LILYHOP_ASSET_DIR);
        pictures.fromSvgText("test/made-beside-the-window", kSvg);
    };
    {
        test::TempDir data("headless-pictures");
        Engine headless(o);
        EXPECT_FALSE(headless.picturesMade());
        EXPECT_EQ(calls, 0) << "headless, the game makes its pictures at load";
    }
    test::TempDir data("windowed-pictures");
    std::unique_ptr<Engine> windowed;
    try {
        windowed = windowedEngine(data.string(), o);
    } catch (const std::runtime_error& e) {
        GTEST_SKIP() << "no offscreen window here: " << e.what();
    }
    EXPECT_TRUE(windowed->picturesMade());
    EXPECT_EQ(calls, 1);
    EXPECT_NE(madeOn, self) << "made on a thread of their own";
    std::string error;
    EXPECT_NE(windowed->services().pictures->find("test/made-beside-the-window", error), nullptr) << error;
}

TEST(EnginePictures, APictureThatFailsBesideTheWindowFailsTheEngine) {
    EngineOptions o;
    o.makePictures = [](PictureLibrary&, const std::string&) { throw LoadError("art/frog/skins.json: no skins"); };
    test::TempDir data("failing-pictures");
    try {
        windowedEngine(data.string(), o);
        ADD_FAILURE() << "the engine was made without its pictures";
    } catch (const LoadError& e) {
        EXPECT_STREQ(e.what(), "art/frog/skins.json: no skins");
    } catch (const std::runtime_error& e) {
        GTEST_SKIP() << "no offscreen window here: " << e.what();
    }
}

}  // namespace
}  // namespace lh
