// The advertising service: events only on the frame's update, listeners that come and go, the
// scripted service tests play with, and the house advertisement a player watches.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frog/FrogArt.h"
#include "platform/ads/AdService.h"
#include "platform/ads/LocalAdService.h"
#include "platform/ads/ScriptedAdService.h"
#include "platform/assets/TypeRegistry.h"
#include "platform/core/Random.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/PictureLibrary.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Entity.h"
#include "platform/scene/Scene.h"
#include "platform/time/FrameTime.h"

namespace lh {
namespace {

// Sixty of these steps make one second, so the frame counts below can be read as times.
constexpr float kFrame = 1.0f / 60.0f;
// The same texts as AdsManager's placement constants. The expected log lines spell them out, so a
// change here has to be made there too.
constexpr const char* kContinue = "Rewarded_Android";
constexpr const char* kAssist = "Assist_Android";

/// Every event a service delivers, as one line each: "start Rewarded_Android",
/// "finish Rewarded_Android skipped", "error Assist_Android: ...", "ready Assist_Android".
struct EventLog {
    std::vector<std::string> lines;

    // The handlers hold a pointer to this log, so the log must outlive the subscription they are
    // given to. The prefix is copied into each handler and tells several listeners on one log
    // apart.
    AdListener listener(std::string prefix = "") {
        AdListener l;
        l.onReady = [this, prefix](const std::string& p) { lines.push_back(prefix + "ready " + p); };
        l.onError = [this, prefix](const std::string& p, const std::string& m) {
            lines.push_back(prefix + "error " + p + ": " + m);
        };
        l.onStart = [this, prefix](const std::string& p) { lines.push_back(prefix + "start " + p); };
        l.onFinish = [this, prefix](const std::string& p, ShowResult r) {
            lines.push_back(prefix + "finish " + p + " " + std::string(showResultName(r)));
        };
        return l;
    }
    // Empties the log as it returns it, so each expectation covers just the events since the
    // previous take.
    std::vector<std::string> take() { return std::exchange(lines, {}); }
};

using Lines = std::vector<std::string>;

// ---- the listener registry (shared by every implementation) ----------------------------

class AdListeners : public ::testing::Test {
protected:
    // Readiness is announced by the first update, not by initialize, so a test that subscribes in
    // its body still hears the ready event.
    AdListeners() {
        ads.script(kContinue, {});
        ads.initialize("1234", true);
    }
    ScriptedAdService ads;
    EventLog log;
};

// Two listeners share one log under different prefixes, which also pins the order of delivery: the
// one added first is called first.
TEST_F(AdListeners, EveryListenerHearsEveryEventUntilRemoved) {
    AdSubscription a = ads.addListener(log.listener("a:"));
    AdSubscription b = ads.addListener(log.listener("b:"));
    ads.update(kFrame);
    EXPECT_EQ(log.take(), (Lines{"a:ready Rewarded_Android", "b:ready Rewarded_Android"}));

    // Explicit removal is the first way for a listener to leave; the scope below covers the
    // second, a subscription that is destroyed.
    a.remove();
    EXPECT_FALSE(a.active());
    EXPECT_TRUE(b.active());
    ads.show(kContinue);
    ads.update(kFrame);
    EXPECT_EQ(log.take(), (Lines{"b:start Rewarded_Android", "b:finish Rewarded_Android finished"}));

    {
        AdSubscription c = ads.addListener(log.listener("c:"));
        // Listener a is already gone, so b and c make two.
        EXPECT_EQ(ads.listenerCount(), 2u);
    }  // a behaviour destroyed with its subscription
    ads.show(kContinue);
    ads.update(kFrame);
    EXPECT_EQ(log.take(), (Lines{"b:start Rewarded_Android", "b:finish Rewarded_Android finished"}));
    EXPECT_EQ(ads.listenerCount(), 1u);
}

TEST_F(AdListeners, RemovalsAndAdditionsDuringADeliveryAreSafe) {
    AdSubscription first, second, late;
    // The first listener removes itself and the second on the start event, and adds a third;
    // the second must not hear that start, the third hears only what comes later.
    AdListener remover = log.listener("1:");
    // Replaces the logging handler, so it has to write its own start line. It changes the list of
    // listeners while the service is in the middle of delivering to it.
    remover.onStart = [&](const std::string& p) {
        log.lines.push_back("1:start " + p);
        first.remove();
        second.remove();
        late = ads.addListener(log.listener("3:"));
    };
    first = ads.addListener(remover);
    second = ads.addListener(log.listener("2:"));
    ads.update(kFrame);  // the ready event
    log.take();

    // Two updates put the start and the finish in separate deliveries. With both in one update the
    // test could not tell what the third listener heard from what it missed.
    ads.script(kContinue, {.updates = 2});
    ads.show(kContinue);
    ads.update(kFrame);
    // Neither "2:" nor "3:" appears: one was removed and the other added during this very
    // delivery.
    EXPECT_EQ(log.take(), (Lines{"1:start Rewarded_Android"}));
    ads.update(kFrame);
    // The first two are gone by now, so the finish reaches just the listener added during the
    // start.
    EXPECT_EQ(log.take(), (Lines{"3:finish Rewarded_Android finished"}));
}

TEST_F(AdListeners, AFinishHandlerThatShowsAgainHearsThatShowingOnTheNextUpdate) {
    int finishes = 0;
    AdListener l = log.listener();
    l.onFinish = [&](const std::string& p, ShowResult) {
        log.lines.push_back("finish " + p);
        // The counter limits this to one repeat; without it each finish would start another
        // showing.
        if (++finishes == 1) ads.show(kContinue);
    };
    AdSubscription sub = ads.addListener(l);
    ads.update(kFrame);
    log.take();
    ads.show(kContinue);
    ads.update(kFrame);
    // The second showing was requested inside this update, yet its start isn't here. It arrives
    // with the next update, so a handler that shows again can't trap the service in a loop.
    EXPECT_EQ(log.take(), (Lines{"start Rewarded_Android", "finish Rewarded_Android"}));
    ads.update(kFrame);
    EXPECT_EQ(log.take(), (Lines{"start Rewarded_Android", "finish Rewarded_Android"}));
}

// The subscription is declared outside the service's scope, so the service dies first. The
// subscription must then report itself inactive, and remove must cope with a service that no
// longer exists.
TEST(AdSubscription, OutlivingItsServiceIsHarmless) {
    AdSubscription sub;
    {
        ScriptedAdService ads;
        sub = ads.addListener({});
        EXPECT_TRUE(sub.active());
    }
    EXPECT_FALSE(sub.active());
    sub.remove();
}

// ---- the scripted service ----------------------------------------------------------------

struct ScriptedCase {
    const char* name;
    ScriptedAdService::Outcome outcome;
    // The update after show() on which the finish arrives, counting from 1. An Error outcome
    // doesn't wait for it: its case below gives 3 and still ends on the first update.
    int updates;
    Lines expected;  // one entry per update after show(), events joined by " | "
};

// Test names and their printed parameter are made from these, so they stay the same from run to run.
void PrintTo(const ScriptedCase& c, std::ostream* os) { *os << c.name; }

class ScriptedOutcomes : public ::testing::TestWithParam<ScriptedCase> {};

// Puts one update's events on one line: a start and a finish become "start X | finish X", and a
// quiet update becomes an empty string.
std::string joined(const Lines& lines) {
    std::string s;
    for (const auto& l : lines)
        s += (s.empty() ? "" : " | ") + l;
    return s;
}

// Each case runs the same script and compares the events update by update, so an event that comes
// too early or too late fails just as a wrong one does.
TEST_P(ScriptedOutcomes, ShowDeliversNothingItselfThenPlaysItsScript) {
    const ScriptedCase& c = GetParam();
    ScriptedAdService ads;
    EventLog log;
    AdSubscription sub = ads.addListener(log.listener());
    ads.script(kAssist, {.outcome = c.outcome, .updates = c.updates, .errorMessage = "no fill"});
    ads.initialize("1234", false);
    ads.update(kFrame);
    ASSERT_EQ(log.take(), (Lines{"ready Assist_Android"}));

    ASSERT_TRUE(ads.isReady(kAssist));
    ads.show(kAssist);
    EXPECT_TRUE(log.lines.empty()) << "show() called a listener";
    Lines perUpdate;
    // Runs one update more than the case lists, to catch events that trail after the finish.
    for (size_t i = 0; i < c.expected.size() + 1; ++i) {
        ads.update(kFrame);
        perUpdate.push_back(joined(log.take()));
    }
    Lines want = c.expected;
    want.push_back("");  // and nothing after the finish
    EXPECT_EQ(perUpdate, want);
    EXPECT_FALSE(ads.isShowing());
}

// Read the lists by position: FinishAfterThree starts on the first update, is quiet on the second
// and finishes on the third. Error has no start line at all, and its error and failed finish come
// together.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, ScriptedOutcomes,
    ::testing::Values(
        ScriptedCase{"FinishAtOnce",
                     ScriptedAdService::Outcome::Finish,
                     1,
                     {"start Assist_Android | finish Assist_Android finished"}},
        ScriptedCase{"FinishAfterThree",
                     ScriptedAdService::Outcome::Finish,
                     3,
                     {"start Assist_Android", "", "finish Assist_Android finished"}},
        ScriptedCase{
            "Skip", ScriptedAdService::Outcome::Skip, 2, {"start Assist_Android", "finish Assist_Android skipped"}},
        ScriptedCase{
            "Fail", ScriptedAdService::Outcome::Fail, 2, {"start Assist_Android", "finish Assist_Android failed"}},
        ScriptedCase{"Error",
                     ScriptedAdService::Outcome::Error,
                     3,
                     {"error Assist_Android: no fill | finish Assist_Android failed"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A refused show must still end in a failed finish, so that a caller waiting for one isn't left
// hanging.
TEST(ScriptedAdService, RecordsCallsAndRefusesWhatIsNotReady) {
    ScriptedAdService ads;
    EventLog log;
    AdSubscription sub = ads.addListener(log.listener());
    ads.script(kContinue, {.ready = false});

    EXPECT_FALSE(ads.isReady(kContinue));  // before initialize nothing is ready
    ads.show(kAssist);                     // never scripted, not initialised
    ads.initialize("4411987", true);
    ads.initialize("4411987", true);
    EXPECT_FALSE(ads.isReady(kContinue));
    ads.show(kContinue);  // scripted not ready
    ads.update(kFrame);
    // Two lines for each of the two refused shows, with the finishes at 1 and 3. The wording of
    // the other two is left open.
    ASSERT_EQ(log.lines.size(), 4u);
    EXPECT_EQ(log.lines[1], "finish Assist_Android failed");
    EXPECT_EQ(log.lines[3], "finish Rewarded_Android failed");
    log.take();

    // Becoming ready later is announced on the following update, in the same way as readiness
    // after initialize.
    ads.setReady(kContinue, true);
    ads.update(kFrame);
    EXPECT_EQ(log.take(), (Lines{"ready Rewarded_Android"}));
    EXPECT_TRUE(ads.isReady(kContinue));

    // Repeated initialize calls are both recorded, so a test can see how often the game made them.
    ASSERT_EQ(ads.initializeCalls().size(), 2u);
    EXPECT_EQ(ads.initializeCalls()[0].gameId, "4411987");
    EXPECT_TRUE(ads.initializeCalls()[0].testMode);
    // Refused shows are recorded as well, in the order of the calls.
    EXPECT_EQ(ads.shows(), (Lines{kAssist, kContinue}));
    // The three queries are the ones this test made itself; show() adds none of its own.
    EXPECT_EQ(ads.readyQueries(), (Lines{kContinue, kContinue, kContinue}));
}

// The pointer is taken by show() itself, before any update, and given back by the update that
// delivers the finish, here the second.
TEST(ScriptedAdService, TakesThePointerOnlyWhileShowing) {
    ScriptedAdService ads;
    ads.script(kContinue, {.updates = 2});
    ads.initialize("1", false);
    EXPECT_FALSE(ads.wantsPointer());
    ads.show(kContinue);
    EXPECT_TRUE(ads.wantsPointer());
    EXPECT_FALSE(ads.isReady(kContinue)) << "one showing at a time";
    ads.update(kFrame);
    EXPECT_TRUE(ads.wantsPointer());
    ads.update(kFrame);
    EXPECT_FALSE(ads.wantsPointer());
}

// ---- the house advertisement, by time and by input ----------------------------------------

/// The local service on a 540 x 960 play area with no renderer, fed frames of 1/60 s and taps.
class HouseAd : public ::testing::Test {
protected:
    // The null picture library stands for the missing renderer; timing and buttons work without
    // it.
    HouseAd() : ads(nullptr, {540, 960}, options()) { sub = ads.addListener(log.listener()); }

    static LocalAdOptions options() {
        LocalAdOptions o;
        o.placements = {kContinue, kAssist};
        return o;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i)
            ads.update(kFrame);
    }

    /// A tap (down and up in one frame) at a screen point, then the frame's update.
    void tapAt(Vec2 at) {
        // A fresh Input for each tap, so no press is carried over from an earlier one.
        Input input;
        input.beginFrame();
        input.pointerDown(at);
        input.pointerUp(at);
        // The service gets the input just while it asks for the pointer, so a tap with no
        // advertisement showing merely passes a frame.
        if (ads.wantsPointer()) ads.handlePointer(input);
        ads.update(kFrame);
    }

    static Vec2 centre(const ScreenRect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

    void becomeReadyAndShow() {
        ads.initialize(std::string(AdService::buildGameId()), false);
        // Thirty frames are the half second the service needs to become ready.
        frames(30);
        // A failed ASSERT leaves this helper but not the test that called it, so the checks after
        // the call still run and may fail too.
        ASSERT_TRUE(ads.isReady(kContinue));
        ads.show(kContinue);
        // Drops the ready lines, so that tests start from an empty log with the showing requested
        // but not yet started.
        log.take();
    }

    // Order matters here: sub is declared last and so destroyed first, before the log its handlers
    // write to and the service it is registered with.
    LocalAdService ads;
    EventLog log;
    AdSubscription sub;
};

TEST_F(HouseAd, BecomesReadyAMomentAfterInitialiseAndAgainAfterEachShowing) {
    EXPECT_FALSE(ads.isReady(kContinue));
    ads.initialize(std::string(AdService::buildGameId()), true);
    EXPECT_EQ(ads.gameId(), AdService::buildGameId());
    EXPECT_FALSE(AdService::buildGameId().empty());
    // One frame short of the half second, so together with the single frame below this pins the
    // moment of readiness to the thirtieth update.
    frames(29);
    EXPECT_FALSE(ads.isReady(kContinue));
    EXPECT_TRUE(log.lines.empty());
    frames(1);
    EXPECT_TRUE(ads.isReady(kContinue));
    EXPECT_TRUE(ads.isReady(kAssist));
    EXPECT_EQ(log.take(), (Lines{"ready Rewarded_Android", "ready Assist_Android"}));

    ads.show(kAssist);
    EXPECT_FALSE(ads.isReady(kAssist));
    // Five seconds, the whole countdown, after which the close button answers.
    frames(300);
    tapAt(centre(ads.closeButtonRect()));
    EXPECT_FALSE(ads.isShowing());
    // The assist placement was shown, yet the continue placement is unready too: after a showing
    // both load again, for the same thirty frames.
    EXPECT_FALSE(ads.isReady(kContinue));
    log.take();
    frames(30);
    EXPECT_TRUE(ads.isReady(kContinue));
    EXPECT_EQ(log.take(), (Lines{"ready Rewarded_Android", "ready Assist_Android"}));
}

// Both refusals, before initialize and while loading, give an error and a failed finish on the
// next update. No start line may appear, since nothing was shown.
TEST_F(HouseAd, ShowingBeforeItIsReadyFailsWithoutStarting) {
    ads.show(kContinue);  // not even initialised
    EXPECT_FALSE(ads.isShowing());
    frames(1);
    EXPECT_EQ(log.take(), (Lines{"error Rewarded_Android: the advertising service is not initialised",
                                 "finish Rewarded_Android failed"}));
    ads.initialize("1", false);
    ads.show(kContinue);  // still loading
    frames(1);
    EXPECT_EQ(log.take(),
              (Lines{"error Rewarded_Android: no advertisement is ready yet", "finish Rewarded_Android failed"}));
}

TEST_F(HouseAd, WatchingToTheEndAndClosingFinishes) {
    becomeReadyAndShow();
    EXPECT_EQ(ads.placement(), kContinue);
    EXPECT_TRUE(log.lines.empty()) << "show() called a listener";
    frames(1);
    EXPECT_EQ(log.take(), (Lines{"start Rewarded_Android"}));

    // The countdown in whole seconds, and no way out before its end but the skip.
    std::vector<int> shown;
    // The value is read before each block of sixty frames, so the list begins at 5, and 0 is
    // reached after the fifth block.
    for (int second = 0; second < 5; ++second) {
        shown.push_back(ads.secondsLeft());
        frames(60);
    }
    EXPECT_EQ(shown, (std::vector<int>{5, 4, 3, 2, 1}));
    EXPECT_EQ(ads.secondsLeft(), 0);
    EXPECT_TRUE(ads.canClose());
    EXPECT_FALSE(ads.canSkip());
    EXPECT_TRUE(log.lines.empty());

    // Two seconds past the end: the advertisement doesn't close by itself, and the finish waits
    // for the tap.
    frames(120);  // nobody is in a hurry to close
    EXPECT_TRUE(ads.isShowing());
    tapAt({270, 480});  // the middle of the panel is no button
    EXPECT_TRUE(ads.isShowing());
    tapAt(centre(ads.closeButtonRect()));
    EXPECT_EQ(log.take(), (Lines{"finish Rewarded_Android finished"}));
    EXPECT_FALSE(ads.isShowing());
    EXPECT_FALSE(ads.wantsPointer());
}

// One tap on the skip button's place at a given time and the result it should bring.
struct SkipCase {
    float tapAfterSeconds;
    std::optional<const char*> result;  // nothing: still showing
};

void PrintTo(const SkipCase& c, std::ostream* os) {
    *os << "tap after " << c.tapAfterSeconds << " s: " << (c.result ? *c.result : "still showing");
}

// HouseAd is already a test fixture, so the parameter comes from the interface class and not from
// TestWithParam, which would bring in a second Test base.
class HouseAdSkip : public HouseAd, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(HouseAdSkip, TheTopRightButtonEndsTheShowingOnlyWhenItIsOffered) {
    becomeReadyAndShow();
    // Rounded rather than cut off, so 2.9 seconds gives 174 frames even if the float product falls
    // just below that.
    frames(static_cast<int>(std::lround(GetParam().tapAfterSeconds * 60)));
    log.take();
    // The spot is the same in each case. From five seconds on it gives "finished" because the
    // close button answers there in place of the skip.
    tapAt(centre(ads.skipButtonRect()));
    if (GetParam().result) {
        EXPECT_EQ(log.take(), (Lines{std::string("finish Rewarded_Android ") + *GetParam().result}));
        EXPECT_FALSE(ads.isShowing());
    } else {
        EXPECT_TRUE(log.lines.empty());
        EXPECT_TRUE(ads.isShowing());
    }
}

// The pairs 2.9 and 3.0, and 4.5 and 5.0, stand on either side of the two changes: the skip is
// offered from three seconds, the close from five.
INSTANTIATE_TEST_SUITE_P(Times, HouseAdSkip,
                         ::testing::Values(SkipCase{0.5f, std::nullopt}, SkipCase{2.9f, std::nullopt},
                                           SkipCase{3.0f, "skipped"}, SkipCase{4.5f, "skipped"},
                                           SkipCase{5.0f, "finished"}, SkipCase{8.0f, "finished"}),
                         [](const ::testing::TestParamInfo<SkipCase>& info) {
                             // "TapAfter2_9s": tenths of a second, which every case is given in
                             long tenths = std::lround(info.param.tapAfterSeconds * 10);
                             // Test names may hold just letters, digits and underscores, so the
                             // decimal point becomes an underscore: 2.9 is 29 tenths, split into 2
                             // and 9.
                             return "TapAfter" + std::to_string(tenths / 10) + "_" + std::to_string(tenths % 10) + "s";
                         });

TEST_F(HouseAd, APressMustStartOnAnOfferedButtonAndEndOverIt) {
    becomeReadyAndShow();
    Vec2 skip = centre(ads.skipButtonRect());
    // One Input is kept for the whole test, unlike in tapAt, because a press has to be followed
    // over several frames.
    Input input;
    auto feed = [&](auto&& event) {
        input.beginFrame();
        event();
        ads.handlePointer(input);
        ads.update(kFrame);
    };
    // The press lands about 2.8 seconds in, before the three-second mark, and the release comes
    // twenty frames later, after it. The button was not on offer when the press began, so the
    // release counts for nothing.
    frames(170);
    feed([&] { input.pointerDown(skip); });  // before the skip is offered
    frames(20);
    feed([&] { input.pointerUp(skip); });  // released once it is
    EXPECT_TRUE(ads.isShowing());

    feed([&] { input.pointerDown(skip); });
    // Keeps x and moves y to 100, so the pointer leaves the button while still held. The release
    // there must not count as a tap.
    feed([&] { input.pointerMove({skip.x, 100}); });
    feed([&] { input.pointerUp({skip.x, 100}); });  // slid off the button
    EXPECT_TRUE(ads.isShowing());

    // A complete press on the offered button still works, which shows that the two abandoned ones
    // left nothing behind.
    feed([&] { input.pointerDown(skip); });
    feed([&] { input.pointerUp(skip); });
    EXPECT_FALSE(ads.isShowing());
    EXPECT_EQ(log.lines.back(), "finish Rewarded_Android skipped");
}

TEST_F(HouseAd, TakesThePointerFromShowUntilItsFinish) {
    ads.initialize("1", false);
    EXPECT_FALSE(ads.wantsPointer());
    frames(30);
    EXPECT_FALSE(ads.wantsPointer());
    ads.show(kContinue);
    EXPECT_TRUE(ads.wantsPointer()) << "the very next frame's press must not reach the game";
    // A hundred frames past the end of the countdown the pointer is still held; it is the closing
    // tap that returns it, not the clock.
    frames(400);
    EXPECT_TRUE(ads.wantsPointer());
    tapAt(centre(ads.closeButtonRect()));
    EXPECT_FALSE(ads.wantsPointer());
}

// ---- what the player sees -------------------------------------------------------------------

/// The house advertisement drawn by the offscreen renderer over a world of one loud colour.
class HouseAdPicture : public ::testing::Test {
protected:
    static constexpr int kW = 540, kH = 960;

    // Brings the service to the point where it can be shown and sets up a world that is one flat
    // colour. The picture area has the size of the offscreen renderer, so button rectangles can be
    // used directly as pixel areas.
    HouseAdPicture() : pictures(LILYHOP_ASSET_DIR), ads(&pictures, {kW, kH}) {
        registerFrogArt(pictures, LILYHOP_ASSET_DIR);
        services.time = &time;
        services.random = &random;
        services.types = &types;
        services.renderer = renderer.get();
        registerRenderTypes(types);
        Entity& cam = scene.createEntity("Camera");
        cam.setPosition({0, 0, -10});
        cam.add<Camera>().backgroundColor = kWorld;
        // The advertisement is drawn through the renderer's canvas hook, so the captured frames
        // hold the world and the advertisement together.
        renderer->setCanvasHook([this](RenderTarget& target) { ads.draw(target); });
        ads.initialize("1", false);
        for (int i = 0; i < 30; ++i)
            ads.update(kFrame);
    }

    // EXPECT is used because ASSERT can't stand in a function that returns a value. If the capture
    // fails the test is marked failed and goes on with an empty image.
    FrameImage frame() {
        renderer->render(scene);
        auto image = renderer->capture();
        EXPECT_TRUE(image.has_value());
        return image ? *image : FrameImage{};
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i)
            ads.update(kFrame);
    }

    // Counts pixels that aren't exactly equal, with the edges of the rectangle cut to whole
    // pixels. Both images must cover the rectangle. y grows upwards, which is why the badge at the
    // top starts at 0.88 of the height.
    static int differingPixels(const FrameImage& a, const FrameImage& b, const ScreenRect& r) {
        int n = 0;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x)
                if (!(a.at(x, y) == b.at(x, y))) ++n;
        return n;
    }

    void keep(const std::string& name) {
        // Set LILYHOP_SHOT_DIR to look at the frames.
        if (const char* dir = std::getenv("LILYHOP_SHOT_DIR")) renderer->screenshot(std::string(dir) + "/" + name);
    }

    const Color kWorld = Color::rgba8(255, 0, 255);
    FrameTime time;
    Random random;
    TypeRegistry types;
    // The order of these members matters: services comes before the scene that is built from it,
    // and pictures before ads, which is given its address.
    Services services;
    std::unique_ptr<Renderer> renderer = Renderer::makeOffscreen(kW, kH);
    Scene scene{services};
    PictureLibrary pictures;
    LocalAdService ads;
};

TEST_F(HouseAdPicture, CoversTheWholeScreenAndCountsDownOnItsBadge) {
    // Taken before show(), it proves that the hook leaves the world visible, so that the count of
    // world pixels below means something.
    FrameImage idle = frame();
    EXPECT_EQ(idle.at(kW / 2, kH / 2), kWorld) << "nothing is drawn while no advertisement shows";

    ads.show(kContinue);
    frames(30);  // the panel has popped in
    FrameImage five = frame();
    keep("ad_five.png");
    // The world's colour serves as a marker: one pixel of it left on the screen would be a gap in
    // the cover.
    int world = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (five.at(x, y) == kWorld) ++world;
    EXPECT_EQ(world, 0) << "the game shows through";

    // The badge in the top left corner: the same within a second, another number the next.
    const ScreenRect badge{0, kH * 0.88f, kW * 0.2f, kH * 0.12f};
    // Fifty frames in, about 4.2 seconds remain, which still reads 5, so the badge must match
    // pixel for pixel.
    frames(20);
    EXPECT_EQ(differingPixels(five, frame(), badge), 0);
    // Seventy frames in, about 3.8 seconds remain. The number is rounded up, so the badge now
    // reads 4.
    frames(20);
    FrameImage four = frame();
    EXPECT_EQ(ads.secondsLeft(), 4);
    EXPECT_GT(differingPixels(five, four, badge), 100) << "the countdown did not change";

    // The skip button brightens when it is offered, and the close button replaces it.
    const ScreenRect button = ads.skipButtonRect();
    // Two hundred frames in, about 3.3 seconds, the skip is on offer.
    frames(130);
    FrameImage skippable = frame();
    keep("ad_skip.png");
    // A quarter of the button's area has to change, so a few differing edge pixels would not pass
    // for a brighter button.
    EXPECT_GT(differingPixels(four, skippable, button), static_cast<int>(button.w * button.h / 4));
    // At 320 frames the five seconds are over and the close button stands in the same area.
    frames(120);
    FrameImage closable = frame();
    keep("ad_close.png");
    EXPECT_GT(differingPixels(skippable, closable, button), static_cast<int>(button.w * button.h / 4));
}

}  // namespace
}  // namespace lh
