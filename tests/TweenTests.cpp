// Tweens, sequences and easing curves as the game's animations rely on them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TweenManager.h"

namespace lh {
namespace {

// ---- easing curves ----------------------------------------------------------------------

const double kPiD = std::acos(-1.0);

// One sample of a curve. The expected value is kept in double, so the formulas in the table add
// next to no rounding of their own to the comparison.
struct EasePoint {
    Ease ease;
    float t;
    double expected;
};

TEST(Ease, KnownValues) {
    const double back = 1.70158;
    // The in-out form of Back overshoots by a larger constant than the plain forms, so its
    // expected value cannot be taken as half of InBack. At t = 0.25 the formula gives about -0.1.
    const double backInOut = back * 1.525;
    // In-out curves are sampled away from the middle, where they would all give 0.5. At 0.25 the
    // first half is at its own middle, so InOutQuad gives InQuad(0.5) / 2 = 0.125. At 0.75 the
    // second half is, which gives 1 - 0.125 = 0.875.
    const EasePoint cases[] = {
        {Ease::Linear, 0.3f, 0.3},
        {Ease::InSine, 0.5f, 1 - std::cos(kPiD / 4)},
        {Ease::OutSine, 0.5f, std::sin(kPiD / 4)},
        {Ease::InOutSine, 0.25f, (1 - std::cos(kPiD / 4)) / 2},
        {Ease::InQuad, 0.5f, 0.25},
        {Ease::OutQuad, 0.5f, 0.75},
        {Ease::InOutQuad, 0.25f, 0.125},
        {Ease::InOutQuad, 0.75f, 0.875},
        {Ease::InCubic, 0.5f, 0.125},
        {Ease::OutCubic, 0.5f, 0.875},
        {Ease::InOutCubic, 0.75f, 0.9375},
        {Ease::InQuart, 0.5f, 0.0625},
        {Ease::OutQuart, 0.5f, 0.9375},
        {Ease::InOutQuart, 0.25f, 0.03125},
        {Ease::InQuint, 0.5f, 0.03125},
        {Ease::OutQuint, 0.5f, 0.96875},
        {Ease::InOutQuint, 0.25f, 0.015625},
        {Ease::InExpo, 0.5f, 0.03125},
        {Ease::OutExpo, 0.5f, 0.96875},
        {Ease::InOutExpo, 0.25f, 0.015625},
        {Ease::InCirc, 0.5f, 1 - std::sqrt(0.75)},
        {Ease::OutCirc, 0.5f, std::sqrt(0.75)},
        {Ease::InOutCirc, 0.25f, (1 - std::sqrt(0.75)) / 2},
        {Ease::InBack, 0.5f, (back + 1) * 0.125 - back * 0.25},
        {Ease::OutBack, 0.5f, 1 - (back + 1) * 0.125 + back * 0.25},
        {Ease::InOutBack, 0.25f, 0.25 * ((backInOut + 1) * 0.5 - backInOut) / 2},
        // 2^-1 · sin(π/6) + 1 and its mirror: the first swing past the end is a quarter.
        {Ease::OutElastic, 0.1f, 1.25},
        {Ease::InElastic, 0.9f, -0.25},
        {Ease::InOutElastic, 0.5f, 0.5},
        {Ease::OutBounce, 0.5f, 0.765625},
        {Ease::OutBounce, 1 / 2.75f, 1.0},  // the first arc lands exactly on the ground
        {Ease::InBounce, 0.5f, 0.234375},
        {Ease::InOutBounce, 0.25f, 0.1171875},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(evaluate(c.ease, c.t), c.expected, 1e-6) << easeName(c.ease) << " at " << c.t;
}

TEST(Ease, EveryCurveStartsAndEndsExactlyAndClamps) {
    // The cast relies on the enumerators running from 0 to kEaseCount - 1 without gaps. A curve
    // added within that range is tested here without any change.
    for (int i = 0; i < kEaseCount; ++i) {
        auto e = static_cast<Ease>(i);
        SCOPED_TRACE(std::string(easeName(e)));
        // Exact equality is meant: tweens are expected to land on their end value to the last bit,
        // which a curve ending at 0.999999 would spoil. Times outside 0 to 1 give the value of the
        // nearer end.
        EXPECT_EQ(evaluate(e, 0.0f), 0.0f);
        EXPECT_EQ(evaluate(e, 1.0f), 1.0f);
        EXPECT_EQ(evaluate(e, -0.5f), 0.0f);
        EXPECT_EQ(evaluate(e, 2.0f), 1.0f);
        // The pinned ends must agree with the curve next to them (Circ is vertical there,
        // hence the very short step).
        EXPECT_NEAR(evaluate(e, 1e-6f), 0.0f, 2e-3);
        // The tolerance leaves room for the steepest curves: a millionth from its vertical end
        // Circ is still about 1.4e-3 away, and 2^(10t - 10) for InExpo starts from 2^-10, about
        // 0.98e-3, before the end is pinned to 0.
        EXPECT_NEAR(evaluate(e, 1 - 1e-6f), 1.0f, 2e-3);
    }
}

struct EaseFamily {
    Ease in, out, inOut;
    bool inOutIsHalvedIn;  // Back and Elastic retune their constant for the in-out form
};

TEST(Ease, InIsOutMirroredAndInOutJoinsTheHalves) {
    const EaseFamily families[] = {
        {Ease::InSine, Ease::OutSine, Ease::InOutSine, true},
        {Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, true},
        {Ease::InCubic, Ease::OutCubic, Ease::InOutCubic, true},
        {Ease::InQuart, Ease::OutQuart, Ease::InOutQuart, true},
        {Ease::InQuint, Ease::OutQuint, Ease::InOutQuint, true},
        {Ease::InExpo, Ease::OutExpo, Ease::InOutExpo, true},
        {Ease::InCirc, Ease::OutCirc, Ease::InOutCirc, true},
        {Ease::InBack, Ease::OutBack, Ease::InOutBack, false},
        {Ease::InElastic, Ease::OutElastic, Ease::InOutElastic, false},
        {Ease::InBounce, Ease::OutBounce, Ease::InOutBounce, true},
    };
    for (const auto& f : families) {
        SCOPED_TRACE(std::string(easeName(f.in)));
        EXPECT_NEAR(evaluate(f.inOut, 0.5f), 0.5f, 1e-6);
        // The times stay below 0.5 so that 2 * t, at most 0.9, is still a time inside the in
        // curve.
        for (float t : {0.1f, 0.2f, 0.35f, 0.45f}) {
            // Mirrored in both time and value: InQuad(0.2) = 0.04 and OutQuad(0.8) = 0.96.
            EXPECT_NEAR(evaluate(f.in, t), 1 - evaluate(f.out, 1 - t), 1e-5) << t;
            // In-out curves are point-symmetric about the middle.
            EXPECT_NEAR(evaluate(f.inOut, t), 1 - evaluate(f.inOut, 1 - t), 1e-5) << t;
            // For these families the first half is the in curve at double speed and half height:
            // InOutQuad(0.2) = 0.08 is InQuad(0.4) / 2 = 0.16 / 2.
            if (f.inOutIsHalvedIn) {
                EXPECT_NEAR(evaluate(f.inOut, t), evaluate(f.in, 2 * t) / 2, 1e-5) << t;
            }
        }
    }
}

TEST(Ease, ParsesNamesInBothSpellings) {
    // The prefix is taken off once and must leave a whole name, so "ease" alone and "easeeOutSine"
    // both fail. Spaces are not skipped, and a failed parse gives nullopt rather than some default
    // curve.
    const std::pair<const char*, std::optional<Ease>> cases[] = {
        {"OutSine", Ease::OutSine},      {"easeOutSine", Ease::OutSine},   {"InOutQuad", Ease::InOutQuad},
        {"Linear", Ease::Linear},        {"linear", Ease::Linear},         {"EaseInBounce", Ease::InBounce},
        {"easeInOutElastic", Ease::InOutElastic},
        {"", std::nullopt},              {"ease", std::nullopt},           {"OutSideways", std::nullopt},
        {"Out Sine", std::nullopt},      {"easeeOutSine", std::nullopt},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(parseEase(name), expected) << '"' << name << '"';
    // The round trip ties the names given out to the names read in, so the two have to be changed
    // together when a curve is added.
    for (int i = 0; i < kEaseCount; ++i) {
        auto e = static_cast<Ease>(i);
        EXPECT_EQ(parseEase(easeName(e)), e) << easeName(e);
    }
}

// ---- tweens -----------------------------------------------------------------------------

class TweenFixture : public ::testing::Test {
protected:
    // The order of these members matters: the scene is built on the services, and since members go
    // in reverse order, the tweens that refer to entities are gone before the scene is.
    Services services;
    Scene scene{services};
    TweenManager tweens;

    /// Whole frames of `dt` (exactly representable steps keep sample times exact).
    void run(int frames, float dt = 0.125f) {
        // Eight steps of 0.125 add up to exactly 1, so a tween of one second ends on the eighth
        // frame and not, through rounding, on the ninth.
        for (int i = 0; i < frames; ++i) tweens.update(dt);
    }
    // Ending the scene's frame right after destroy() makes the entity go without a tween update in
    // between. The reference passed in must not be used afterwards.
    void remove(Entity& e) {
        scene.destroy(&e);
        scene.endFrame();
    }
};

TEST_F(TweenFixture, MoveLandsExactlyOnItsEndAndCompletesOnce) {
    Entity& e = scene.createEntity("x");
    e.setPosition({1, 2, 3});
    // Values that have no exact binary form: start + (end - start) may miss them by a rounding
    // error, so the exact comparison below asks for the end value itself to be written.
    const Vec3 to{4.1f, -2.3f, 0.7f};
    int completions = 0;
    tweens.move(e, to, 0.5f).ease(Ease::OutQuad).onComplete([&] { ++completions; });

    run(2);  // 0.25 s: half-way in time
    // OutQuad(0.5) is 0.75, so x should be 1 + 3.1 × 0.75 = 3.325.
    float k = evaluate(Ease::OutQuad, 0.5f);
    EXPECT_NEAR(e.position().x, 1 + (to.x - 1) * k, 1e-5);
    EXPECT_NEAR(e.position().y, 2 + (to.y - 2) * k, 1e-5);
    EXPECT_NEAR(e.position().z, 3 + (to.z - 3) * k, 1e-5);
    EXPECT_EQ(completions, 0);

    // This takes the time to 0.55 s of 0.5. The surplus must neither carry the entity beyond the
    // end nor complete the tween twice.
    tweens.update(0.3f);  // past the end
    EXPECT_EQ(e.position(), to);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(tweens.count(), 0);

    e.setPosition({0, 0, 0});
    run(4);
    EXPECT_EQ(e.position(), (Vec3{0, 0, 0}));  // an ended tween never writes again
    EXPECT_EQ(completions, 1);
}

// One property seen through three functions, so a single test body serves them all. The set and
// get of a case must speak of the same value, world or local, as the tween that make builds.
struct PropertyCase {
    const char* name;
    std::function<Tween&(TweenManager&, Entity&, float end)> make;
    std::function<float(const Entity&)> get;
    std::function<void(Entity&, float)> set;
};

TEST_F(TweenFixture, EachPropertyTweenStartsFromTheValueAtItsFirstStep) {
    const PropertyCase cases[] = {
        {"moveX", [](TweenManager& m, Entity& e, float v) -> Tween& { return m.moveX(e, v, 1); },
         [](const Entity& e) { return e.position().x; },
         [](Entity& e, float v) { e.setPosition({v, e.position().y, e.position().z}); }},
        {"moveY", [](TweenManager& m, Entity& e, float v) -> Tween& { return m.moveY(e, v, 1); },
         [](const Entity& e) { return e.position().y; },
         [](Entity& e, float v) { e.setPosition({e.position().x, v, e.position().z}); }},
        {"moveLocalY", [](TweenManager& m, Entity& e, float v) -> Tween& { return m.moveLocalY(e, v, 1); },
         [](const Entity& e) { return e.localPosition().y; },
         [](Entity& e, float v) { e.setLocalPosition({e.localPosition().x, v, 0}); }},
        {"rotateZ", [](TweenManager& m, Entity& e, float v) -> Tween& { return m.rotateZ(e, v, 1); },
         [](const Entity& e) { return e.rotation(); }, [](Entity& e, float v) { e.setRotation(v); }},
        {"scale", [](TweenManager& m, Entity& e, float v) -> Tween& { return m.scale(e, v, 1); },
         [](const Entity& e) { return e.localScale().y; },
         [](Entity& e, float v) { e.setLocalScale({v, v, v}); }},
        {"opacity", [](TweenManager& m, Entity& e, float v) -> Tween& { return m.opacity(e, v, 1); },
         [](const Entity& e) { return e.opacity(); }, [](Entity& e, float v) { e.setOpacity(v); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Under a moved, turned parent, so world and local values differ.
        Entity& parent = scene.createEntity("parent");
        // Turned by 30 degrees, the parent makes a change of world x alone need a change of both
        // local x and local y. A tween that wrote world values as local ones would fail.
        parent.setPosition({2, 3, 0});
        parent.setRotation(30);
        Entity& e = scene.createEntity("x", &parent);
        e.setLocalPosition({0.5f, 1, 0});
        Vec3 worldBefore = e.position();

        c.make(tweens, e, 10.0f);
        // From 4 to 10 the half-way value is 7. A start read at creation would give another
        // number. Opacity goes through the same values, so the test also relies on setOpacity
        // keeping numbers above 1.
        c.set(e, 4.0f);  // after creation, before the first step: this is the start
        run(4);          // 0.5 s of 1 s, linear
        EXPECT_NEAR(c.get(e), 7.0f, 1e-4);
        run(4);
        EXPECT_EQ(c.get(e), 10.0f);

        // Only the named property moved.
        std::string name = c.name;
        // Moves in world space are compared with a tolerance because the position passes through
        // the parent's turn and back. The local values and those left untouched are compared
        // exactly.
        if (name == "moveX") {
            EXPECT_NEAR(e.position().y, worldBefore.y, 1e-4);
        } else if (name == "moveY") {
            EXPECT_NEAR(e.position().x, worldBefore.x, 1e-4);
        } else if (name == "moveLocalY") {
            EXPECT_EQ(e.localPosition().x, 0.5f);
        } else if (name == "scale") {
            EXPECT_EQ(e.localScale(), (Vec3{10, 10, 10}));
        } else if (name == "opacity") {
            EXPECT_EQ(e.position(), worldBefore);
        }
        EXPECT_EQ(tweens.count(), 0);
    }
}

TEST_F(TweenFixture, FreeValuesAndColoursRunFromGivenStartThroughTheirAction) {
    Entity& owner = scene.createEntity("owner");
    owner.setOpacity(0.3f);
    std::vector<float> values;
    Color last = Color::clear();
    const Color from{1, 0, 0, 1}, to{0, 1, 1, 0.5f};
    // No entity property is behind this tween, but it still needs an owner, by which it can be
    // killed and with which it ends.
    tweens.value(owner, 2, -2, 1, [&](float v) { values.push_back(v); });
    tweens.colour(owner, from, to, 1, [&](Color c) { last = c; }).ease(Ease::InQuad);

    run(4);
    // One call for each update, the first after a step and not with the start value: 2 - 4 × 0.125
    // = 1.5. For the colour InQuad(0.5) = 0.25, so alpha is 1 - 0.5 × 0.25 = 0.875.
    ASSERT_EQ(values.size(), 4u);
    EXPECT_NEAR(values[0], 1.5f, 1e-6);
    EXPECT_NEAR(values[3], 0.0f, 1e-6);
    EXPECT_NEAR(last.g, 0.25f, 1e-6);
    EXPECT_NEAR(last.r, 0.75f, 1e-6);
    EXPECT_NEAR(last.a, 0.875f, 1e-6);
    run(4);
    EXPECT_EQ(values.back(), -2.0f);
    EXPECT_EQ(last, to);
    EXPECT_EQ(owner.opacity(), 0.3f);  // the owner itself is not animated
}

TEST_F(TweenFixture, DelayWaitsBeforeReadingTheStart) {
    Entity& e = scene.createEntity("x");
    tweens.moveX(e, 10, 1).delay(0.5f);
    run(2);
    EXPECT_EQ(e.position().x, 0.0f);
    e.setPosition({6, 0, 0});  // still waiting: the tween will start here
    run(2);                    // 0.5 s: starts now
    run(4);                    // half-way
    // Half-way from 6 to 10. Had the start been read when the tween was made, x would be 5.
    EXPECT_NEAR(e.position().x, 8.0f, 1e-5);
}

// One look at a looping tween at a given time. A count of -1 stands for endless loops, which are
// never finished.
struct LoopCase {
    int count;
    LoopType type;
    float at;         // seconds
    float expectedX;  // 0 → 10 in 1 s, linear
    bool finished;
};

// In a yoyo every second pass runs backwards: at 1.25 s the second pass is a quarter done, so x is
// 10 - 2.5 = 7.5. The resting place therefore depends on the count: three passes end at 10, two at
// 0. Restart ends at 10 with either count.
TEST_F(TweenFixture, LoopsRestartOrYoyoAndEndOnTheRightSide) {
    const LoopCase cases[] = {
        {2, LoopType::Restart, 1.25f, 2.5f, false}, {2, LoopType::Restart, 3.0f, 10.0f, true},
        {3, LoopType::Yoyo, 1.25f, 7.5f, false},    {3, LoopType::Yoyo, 2.25f, 2.5f, false},
        {3, LoopType::Yoyo, 3.5f, 10.0f, true},     {2, LoopType::Yoyo, 2.5f, 0.0f, true},
        {-1, LoopType::Yoyo, 51.25f, 7.5f, false},  {-1, LoopType::Restart, 50.5f, 5.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << (c.type == LoopType::Yoyo ? " yoyo" : " restart") << " at "
                                        << c.at);
        Entity& e = scene.createEntity("x");
        int completions = 0;
        tweens.moveX(e, 10, 1).loops(c.count, c.type).onComplete([&] { ++completions; });
        // Every time in the table is a multiple of 0.125, so the cast cuts nothing off: 51.25 s is
        // exactly 410 frames.
        run(static_cast<int>(c.at / 0.125f));
        EXPECT_NEAR(e.position().x, c.expectedX, 1e-4);
        EXPECT_EQ(completions, c.finished ? 1 : 0);
        // Endless and unfinished tweens would otherwise run on through the cases that follow.
        tweens.killAll();
        run(1);
    }
}

TEST_F(TweenFixture, ZeroDurationCompletesAtTheFirstUpdate) {
    Entity& e = scene.createEntity("x");
    int completions = 0;
    // With no duration there is no fraction elapsed / duration to work out, so this case has to go
    // straight to its end instead of dividing 0 by 0.
    tweens.moveY(e, 3, 0).onComplete([&] { ++completions; });
    EXPECT_EQ(e.position().y, 0.0f);  // nothing happens before an update
    tweens.update(1.0f / 60);
    EXPECT_EQ(e.position().y, 3.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(tweens.count(), 0);
}

// ---- cancelling -------------------------------------------------------------------------

TEST_F(TweenFixture, KillByTargetStopsOnlyThatEntitysTweensWithoutCompletion) {
    Entity& a = scene.createEntity("a");
    Entity& b = scene.createEntity("b");
    int completions = 0;
    tweens.moveX(a, 10, 1).onComplete([&] { ++completions; });
    tweens.opacity(a, 0, 1).onComplete([&] { ++completions; });
    tweens.moveX(b, 10, 1).onComplete([&] { ++completions; });
    run(4);
    EXPECT_EQ(tweens.countFor(a), 2);

    // kill() returns how many tweens it ended, and the counts drop at once, without waiting for
    // the next update. A second call finds nothing and returns 0.
    EXPECT_EQ(tweens.kill(a), 2);
    EXPECT_EQ(tweens.countFor(a), 0);
    EXPECT_EQ(tweens.count(), 1);
    run(8);
    EXPECT_NEAR(a.position().x, 5.0f, 1e-5);  // frozen where the kill found it
    EXPECT_NEAR(a.opacity(), 0.5f, 1e-5);
    EXPECT_EQ(b.position().x, 10.0f);
    EXPECT_EQ(completions, 1);  // b's only
    EXPECT_EQ(tweens.kill(a), 0);
}

TEST_F(TweenFixture, KillWithCompleteJumpsToEndValuesAndRunsCompletionsOnce) {
    Entity& e = scene.createEntity("x");
    e.setPosition({1, 1, 0});
    std::vector<std::string> done;
    tweens.moveX(e, 5, 1).ease(Ease::OutBack).onComplete([&] { done.push_back("x"); });
    // Completing a tween that is still in its delay must put the end value in place all the same,
    // although its start was never read.
    tweens.moveY(e, 7, 2).delay(3).onComplete([&] { done.push_back("y"); });  // never started
    // An endless yoyo has no last pass to finish, so completing it goes to the end of a forward
    // pass, 90, and not back to the start.
    tweens.rotateZ(e, 90, 1).loops(-1, LoopType::Yoyo).onComplete([&] { done.push_back("r"); });
    run(2);

    EXPECT_EQ(tweens.kill(e, true), 3);
    EXPECT_EQ(e.position(), (Vec3{5, 7, 0}));
    EXPECT_EQ(e.rotation(), 90.0f);
    EXPECT_EQ(done, (std::vector<std::string>{"x", "y", "r"}));
    // Forty frames are 5 s, the delay of 3 and the duration of 2 together, so a moveY left alive
    // would have reached its completion by now and shown in the list.
    run(40);
    EXPECT_EQ(done.size(), 3u);
    EXPECT_EQ(tweens.count(), 0);
}

TEST_F(TweenFixture, KillByIdEndsOneTween) {
    Entity& e = scene.createEntity("x");
    // The id can still be asked about once its tween has ended, whether killed or run out: kill()
    // and isActive() then both answer false.
    TweenId x = tweens.moveX(e, 10, 1).id();
    TweenId y = tweens.moveY(e, 10, 1).id();
    EXPECT_NE(x, y);
    EXPECT_TRUE(tweens.kill(x));
    EXPECT_FALSE(tweens.kill(x));
    EXPECT_FALSE(tweens.isActive(x));
    EXPECT_TRUE(tweens.isActive(y));
    run(8);
    EXPECT_EQ(e.position(), (Vec3{0, 10, 0}));
    EXPECT_FALSE(tweens.isActive(y));
}

TEST_F(TweenFixture, GoneTargetEndsQuietly) {
    Entity& e = scene.createEntity("x");
    Entity& host = scene.createEntity("host");
    int steps = 0, completions = 0;
    tweens.value(e, 0, 1, 1, [&](float) { ++steps; }).onComplete([&] { ++completions; });
    tweens.moveX(e, 10, 1).onComplete([&] { ++completions; });
    // The four completions that count belong to tweens and a sequence on the entity that goes, so
    // a single call of any of them shows in the total.
    tweens.sequence(e).append(tweens.moveY(e, 5, 1)).onComplete([&] { ++completions; });
    // A sequence on another entity carries on without the lost entity's tween.
    Tween& inner = tweens.value(e, 0, 1, 0.5f, [&](float) { ++steps; });
    inner.onComplete([&] { ++completions; });
    bool hostDone = false;
    tweens.sequence(host).append(inner).append(tweens.moveX(host, 3, 0.5f)).onComplete([&] { hostDone = true; });

    run(2);
    int stepsBefore = steps;
    // Everything on this entity is part-way, at 0.25 s, when it goes. Calling an action afterwards
    // could reach into an object that no longer exists, so neither steps nor completions may
    // follow.
    remove(e);
    run(16);
    EXPECT_EQ(steps, stepsBefore);
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(hostDone);
    EXPECT_EQ(host.position().x, 3.0f);
    EXPECT_EQ(tweens.count(), 0);
}

// ---- actions that change the tweens while they run ------------------------------------

TEST_F(TweenFixture, CompletionStartsTheNextTweenOfTheSameTarget) {
    Entity& e = scene.createEntity("x");
    int backs = 0;
    // The end value is written before the completion runs, so the action can read it. The action
    // also changes the manager's tweens in the middle of its update, which the manager has to
    // bear.
    tweens.moveX(e, 5, 0.5f).onComplete([&] {
        EXPECT_EQ(e.position().x, 5.0f);
        tweens.kill(e);  // the usual "cancel everything, then animate" of a behaviour
        // Were a tween made during an update stepped in that same update, x would already be 4
        // when it is checked: a quarter of the way from 5 to 1.
        tweens.moveX(e, 1, 0.5f).onComplete([&] { ++backs; });
    });
    run(4);
    EXPECT_EQ(e.position().x, 5.0f);  // the new tween waits for the next update
    EXPECT_EQ(tweens.countFor(e), 1);
    run(2);
    EXPECT_NEAR(e.position().x, 3.0f, 1e-5);  // it started from where the first one ended
    run(2);
    EXPECT_EQ(e.position().x, 1.0f);
    EXPECT_EQ(backs, 1);
}

TEST_F(TweenFixture, CompletionKillingOtherTweensStopsThemInTheSameFrame) {
    Entity& e = scene.createEntity("x");
    int laterCompletions = 0;
    // The result is 1 because the tween whose completion is running has ended and no longer
    // counts. Only moveY is left to kill.
    tweens.moveX(e, 1, 0.25f).onComplete([&] { EXPECT_EQ(tweens.kill(e), 1); });
    tweens.moveY(e, 8, 1).onComplete([&] { ++laterCompletions; });
    run(1);
    // After one frame y is 1. The two tweens step in the order they were made, so the kill comes
    // before moveY's second step and y stays there.
    float yBefore = e.position().y;
    run(1);  // the first completes and kills the second before it steps
    EXPECT_EQ(e.position().y, yBefore);
    run(8);
    EXPECT_EQ(laterCompletions, 0);
    EXPECT_EQ(tweens.count(), 0);
}

TEST_F(TweenFixture, CompletionMayKillAllAndStartOver) {
    Entity& e = scene.createEntity("x");
    int rounds = 0;
    // A std::function, because a lambda cannot name itself and this one hands itself on to the
    // next tween. It is captured by reference, so it has to outlive the updates below.
    std::function<void()> again = [&] {
        tweens.killAll();
        // A value tween without an action is allowed and serves as a plain timer. Rounds come at
        // frames 1, 2 and 3, and the third starts nothing new.
        if (++rounds < 3) tweens.value(e, 0, 1, 0.125f, nullptr).onComplete(again);
    };
    tweens.value(e, 0, 1, 0.125f, nullptr).onComplete(again);
    // Six frames are 0.75 s, short of this callback at 1 s, so it is the final count of 0 that
    // shows killAll() took the sequence too.
    tweens.sequence(e).appendInterval(1).appendCallback([&] { rounds += 100; });
    run(6);
    EXPECT_EQ(rounds, 3);
    EXPECT_EQ(tweens.count(), 0);
}

// ---- sequences --------------------------------------------------------------------------

TEST_F(TweenFixture, SequencePlacesAppendIntervalJoinAndInsert) {
    Entity& e = scene.createEntity("x");
    std::vector<std::string> events;
    // append() places a tween at the present end and moves that end. join() starts together with
    // the tween appended last. insert() takes a time from the start of the sequence. The last two
    // fit inside the length already there, so the duration is 1 + 0.5 + 1.
    Sequence& s = tweens.sequence(e);
    s.append(tweens.moveX(e, 10, 1))            // 0 .. 1
        .appendInterval(0.5f)                   // 1 .. 1.5
        .append(tweens.moveY(e, 4, 1))          // 1.5 .. 2.5
        .join(tweens.scale(e, 3, 0.5f))         // 1.5 .. 2
        .insert(0.25f, tweens.opacity(e, 0, 0.5f))  // 0.25 .. 0.75
        .appendCallback([&] { events.push_back("callback"); })
        .onComplete([&] { events.push_back("done"); });
    EXPECT_EQ(s.duration(), 2.5f);
    EXPECT_EQ(tweens.count(), 1);  // the tweens run inside it, not on their own

    struct Sample {
        int frame;  // of 0.125 s
        float x, y, scale, opacity;
    };
    // At frame 14, 1.75 s, moveY is a quarter done, 4 × 0.25 = 1, and the scale half-way from 1 to
    // 3. At frame 4 the opacity is 0.25 s into its 0.5.
    const Sample samples[] = {
        {2, 2.5f, 0, 1, 1},    {4, 5, 0, 1, 0.5f},      {6, 7.5f, 0, 1, 0},   {8, 10, 0, 1, 0},
        {12, 10, 0, 1, 0},     {14, 10, 1, 2, 0},       {16, 10, 2, 3, 0},    {20, 10, 4, 3, 0},
    };
    int frame = 0;
    for (const auto& sample : samples) {
        run(sample.frame - frame);
        frame = sample.frame;
        SCOPED_TRACE(testing::Message() << "at " << frame * 0.125f << " s");
        EXPECT_NEAR(e.position().x, sample.x, 1e-5);
        EXPECT_NEAR(e.position().y, sample.y, 1e-5);
        EXPECT_NEAR(e.localScale().x, sample.scale, 1e-5);
        EXPECT_NEAR(e.opacity(), sample.opacity, 1e-5);
        // The callback sits at the very end, 2.5 s or frame 20, and runs before the sequence's own
        // completion.
        EXPECT_EQ(events.empty(), frame < 20);
    }
    EXPECT_EQ(events, (std::vector<std::string>{"callback", "done"}));
    EXPECT_EQ(tweens.count(), 0);
}

TEST_F(TweenFixture, SequenceKeepsTimeOrderWithinOneLongFrame) {
    Entity& e = scene.createEntity("x");
    std::vector<std::string> events;
    Sequence& s = tweens.sequence(e);
    // A callback inserted inside the present length does not move the end, so the second move
    // still begins at 1 s. The calls are made out of time order on purpose: the events must come
    // by time, not by the order of adding.
    s.append(tweens.moveX(e, 5, 1).onComplete([&] { events.push_back("first"); }))
        .insertCallback(0.5f, [&] { events.push_back("half"); })
        .append(tweens.moveX(e, 8, 1).onComplete([&] {
            events.push_back("second");
        }))
        .insertCallback(1.5f, [&] { events.push_back("x=" + std::to_string(static_cast<int>(e.position().x * 10))); })
        .onComplete([&] { events.push_back("done"); });

    // One step over the whole sequence. It has to stop at each event on the way, or the callback
    // at 1.5 s would see x at 8 instead of 5 + 3 / 2 = 6.5.
    tweens.update(10);
    EXPECT_EQ(e.position().x, 8.0f);
    // 1.5 s is half-way through the second move, which started from 5.
    EXPECT_EQ(events, (std::vector<std::string>{"half", "first", "x=65", "second", "done"}));
}

TEST_F(TweenFixture, SequenceLoopsReplayAndKillOfAnInnerTargetSparesTheRest) {
    Entity& host = scene.createEntity("host");
    Entity& other = scene.createEntity("other");
    int callbacks = 0, done = 0;
    tweens.sequence(host)
        .append(tweens.moveX(host, 2, 0.5f))
        .join(tweens.moveX(other, 9, 0.5f))
        .appendCallback([&] { ++callbacks; })
        .loops(3)
        .onComplete([&] { ++done; });
    // Frame 6 is half-way through the second pass. A start read anew for each pass would be 2, and
    // host would stand still at 2 instead of being at 1.
    run(6);  // 1.5 passes
    EXPECT_EQ(callbacks, 1);
    EXPECT_NEAR(host.position().x, 1.0f, 1e-5);  // replays from its first start, 0
    EXPECT_EQ(tweens.countFor(other), 1);

    // The inner tween is counted and killed by its own target, while the sequence belongs to host.
    // Its time and its callbacks go on as before.
    EXPECT_EQ(tweens.kill(other), 1);
    float otherX = other.position().x;
    run(6);
    EXPECT_EQ(other.position().x, otherX);
    EXPECT_EQ(host.position().x, 2.0f);
    EXPECT_EQ(callbacks, 3);
    EXPECT_EQ(done, 1);
}

TEST_F(TweenFixture, KillSequenceWithCompletePlaysItToTheEnd) {
    Entity& e = scene.createEntity("x");
    std::vector<std::string> events;
    tweens.sequence(e)
        .append(tweens.moveX(e, 3, 1))
        .appendCallback([&] { events.push_back("callback"); })
        .append(tweens.moveY(e, 4, 1).onComplete([&] { events.push_back("y"); }))
        .onComplete([&] { events.push_back("done"); });
    run(2);
    // The sequence counts as one, whatever it holds. Completing it plays what is left in time
    // order, including moveY, which had not started, with its completion and the callback.
    EXPECT_EQ(tweens.kill(e, true), 1);
    EXPECT_EQ(e.position(), (Vec3{3, 4, 0}));
    EXPECT_EQ(events, (std::vector<std::string>{"callback", "y", "done"}));
    run(20);
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(TweenFixture, ATweenJoinsOneSequenceOnly) {
    Entity& e = scene.createEntity("x");
    Tween& t = tweens.moveX(e, 4, 0.5f);
    Sequence& first = tweens.sequence(e);
    first.append(t);
    Sequence& second = tweens.sequence(e);
    LogCapture log;
    // The tween already belongs to the first sequence, so this call is refused: one line is
    // logged, the second sequence stays empty at length 0, and the first still plays the move to
    // 4.
    second.append(t);
    EXPECT_EQ(log.lines().size(), 1u);  // a mistake in the calling code, so it is told
    EXPECT_EQ(first.duration(), 0.5f);
    EXPECT_EQ(second.duration(), 0.0f);
    run(8);
    EXPECT_EQ(e.position().x, 4.0f);
}

}  // namespace
}  // namespace lh
