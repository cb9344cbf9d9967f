// The scene's lifecycle rules that every behaviour relies on.
#include <gtest/gtest.h>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

#include <string>
#include <typeinfo>
#include <vector>

#include "Must.h"
#include "platform/scene/ProgramState.h"
#include "platform/scene/RoutineScheduler.h"
#include "platform/scene/Scene.h"
#include "platform/time/FrameTime.h"

namespace lh {
namespace {

using lh::test::must;

// Shared sink for every Tracer. The fixture points it at its own trace in SetUp and clears it in
// TearDown, so a handler that runs while the fixture's members are being destroyed finds null and
// writes nothing.
std::vector<std::string>* gTrace = nullptr;

/// Writes every handler call to the trace as "<name>.<handler>".
class Tracer : public Behaviour {
public:
    std::string label;
    // The default label serves tests that need some component to look up and never read the trace.
    explicit Tracer(std::string l = "t") : label(std::move(l)) {}
    void awake() override { note("awake"); }
    void onEnable() override { note("onEnable"); }
    void onDisable() override { note("onDisable"); }
    void start() override { note("start"); }
    void update() override { note("update"); }
    void lateUpdate() override { note("lateUpdate"); }
    void onDestroy() override { note("onDestroy"); }

private:
    void note(const char* h) {
        if (gTrace) gTrace->push_back(label + "." + h);
    }
};

class SceneFixture : public ::testing::Test {
protected:
    // Runs before each test body, so the service pointers are in place before a test creates its
    // first entity. The objects pointed to are members of this fixture, which lets a behaviour
    // read the same clock that frame() advances.
    void SetUp() override {
        services.time = &time;
        services.routines = &routines;
        services.state = &state;
        gTrace = &trace;
    }
    void TearDown() override { gTrace = nullptr; }

    /// The parts of a frame that the scene owns, in frame order.
    void frame(float dt = 1.0f / 60) {
        // The clock moves before any scene step, so starts, updates and routines in one frame all
        // see the new time.
        time.deltaTime = dt;
        time.time += dt;
        ++time.frameCount;
        // Starts come first so that a component enabled since the last frame gets its start and
        // its first update in the same frame. Routines resume between update and lateUpdate, and
        // endFrame comes last because that is where pending destroys take effect.
        scene.runStarts();
        scene.runUpdate();
        routines.tick(time.time);
        scene.runLateUpdate();
        scene.endFrame();
    }

    FrameTime time;
    RoutineScheduler routines;
    ProgramState state;
    Services services;
    // Members are built in this order and destroyed in reverse: the scene comes after the services
    // it is built from, and the clock, scheduler and state outlive it.
    Scene scene{services};
    std::vector<std::string> trace;
};

TEST_F(SceneFixture, CreationRunsAwakeThenEnableAndStartWaitsForTheFrame) {
    Entity& root = scene.beginEntity("root");
    root.add<Tracer>("a");
    Entity& child = scene.beginEntity("child", &root);
    child.add<Tracer>("b");
    Entity& off = scene.beginEntity("off", &root);
    // Switched off before its component is added and before finishCreation, so "c" goes through
    // creation without ever having been enabled.
    off.setActive(false);
    off.add<Tracer>("c");
    // One call on the root covers the whole tree begun under it; the handlers wait for it, which
    // is what lets all the awakes run ahead of the first onEnable.
    scene.finishCreation(root);

    // Every awake before any onEnable; the inactive one is awoken but not enabled.
    EXPECT_EQ(trace, (std::vector<std::string>{"a.awake", "b.awake", "c.awake", "a.onEnable", "b.onEnable"}));
    trace.clear();
    frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"a.start", "b.start", "a.update", "b.update", "a.lateUpdate",
                                               "b.lateUpdate"}));
    trace.clear();
    off.setActive(true);
    frame();
    // "a" and "b" show no second start, since start runs once per component, while "c" is enabled,
    // started and updated within this one frame.
    EXPECT_EQ(trace, (std::vector<std::string>{"c.onEnable", "c.start", "a.update", "b.update", "c.update",
                                               "a.lateUpdate", "b.lateUpdate", "c.lateUpdate"}));
}

TEST_F(SceneFixture, DestroyTakesEffectAtTheEndOfTheFrame) {
    Entity& e = scene.createEntity("doomed");
    e.setTag("Slingshot");
    e.add<Tracer>("d");
    Entity& kid = scene.createEntity("kid", &e);
    // Both handles are taken while the entities are alive, so the later null results come from the
    // destroy and not from a handle that was empty to begin with.
    EntityRef ref = e.ref(), kidRef = kid.ref();

    scene.destroy(&e);
    EXPECT_EQ(scene.findWithTag("Slingshot"), &e) << "still found until the frame ends";
    EXPECT_EQ(ref.get(), &e);
    scene.endFrame();
    EXPECT_EQ(scene.findWithTag("Slingshot"), nullptr);
    EXPECT_EQ(ref.get(), nullptr) << "a weak handle resolves to nothing after destroy";
    EXPECT_EQ(kidRef.get(), nullptr) << "children go with their parent";
    EXPECT_EQ(scene.entityCount(), 0u);
    EXPECT_EQ(trace.back(), "d.onDestroy");

    // A new entity may reuse the slot: the old handle must not resolve to it.
    Entity& fresh = scene.createEntity("fresh");
    EXPECT_EQ(ref.get(), nullptr);
    // Checks the other side of slot reuse: the new entity's own handle does resolve, even if it
    // shares a slot with the stale one.
    EXPECT_EQ(fresh.ref().get(), &fresh);
}

TEST_F(SceneFixture, DelayedDestroyWaitsItsSeconds) {
    Entity& e = scene.createEntity("effect");
    EntityRef ref = e.ref();
    // At 1/60 s a frame, 30 frames make 0.5 s, so the entity must survive 29 frames and be gone by
    // the end of the very frame that reaches the delay.
    scene.destroy(&e, 0.5f);
    for (int i = 0; i < 29; ++i) frame();  // 0.483 s
    EXPECT_TRUE(ref.get());
    frame();  // 0.5 s
    EXPECT_FALSE(ref.get());
}

TEST_F(SceneFixture, LookupsFindActiveEntitiesOnly) {
    Entity& a = scene.createEntity("Frog");
    a.setTag("Player");
    a.add<Tracer>();
    Entity& child = scene.createEntity("Pivot", &a);

    EXPECT_EQ(scene.find<Tracer>(), a.get<Tracer>());
    EXPECT_EQ(scene.findWithTag("Player"), &a);
    EXPECT_EQ(scene.findByName("Frog"), &a);
    EXPECT_EQ(a.child("Pivot"), &child);

    a.setActive(false);
    EXPECT_EQ(scene.find<Tracer>(), nullptr);
    EXPECT_EQ(scene.findWithTag("Player"), nullptr);
    EXPECT_EQ(scene.findByName("Frog"), nullptr);
    EXPECT_EQ(scene.findByName("Pivot"), nullptr) << "a child of an inactive parent is inactive too";
    EXPECT_EQ(scene.activeEntityCount(), 0u);

    a.setActive(true);
    child.setActive(false);
    // Here the parent is on and the child's own flag is off: child() skips it, while childAny()
    // ignores the active state.
    EXPECT_EQ(a.child("Pivot"), nullptr);
    EXPECT_EQ(a.childAny("Pivot"), &child);
    // Tags changed while active move between indexes.
    a.setTag("Body");
    EXPECT_EQ(scene.findWithTag("Player"), nullptr);
    EXPECT_EQ(scene.findWithTag("Body"), &a);
}

// Two classes of one family and one alone, for lookups by class that must see components added
// after they were last asked.
class Marker : public Behaviour {};
class SubMarker : public Marker {};
class Loner : public Component {};

TEST_F(SceneFixture, LookupsByClassSeeComponentsAddedAfterTheyWereAsked) {
    EXPECT_EQ(scene.find<Loner>(), nullptr) << "asked before any was made";
    Entity& e = scene.createEntity("Holder");
    Entity& child = scene.createEntity("Child", &e);
    EXPECT_EQ(e.get<Marker>(), nullptr);
    EXPECT_TRUE(e.getAllInChildren<Marker>().empty());

    // The child gets its component before the parent does, so the list expected below, parent's
    // first, proves that the order follows the tree and not the order of adding.
    SubMarker& sub = child.add<SubMarker>();
    Marker& own = e.add<Marker>();
    Loner& loner = e.add<Loner>();
    EXPECT_EQ(e.get<Marker>(), &own) << "the entity was asked before it had one";
    EXPECT_EQ(child.get<Marker>(), &sub) << "a derived class answers for its base";
    EXPECT_EQ(e.getAllInChildren<Marker>(), (std::vector<Marker*>{&own, &sub}));
    EXPECT_EQ(scene.find<Loner>(), &loner);
    EXPECT_EQ(scene.find<SubMarker>(), &sub);
    // SubMarker was added earlier and derives from Marker, yet it is passed over here, unlike in
    // the entity's own get(), which accepts derived classes.
    EXPECT_EQ(scene.find<Marker>(), &own) << "the scene's lookup is by the exact class";

    Marker& second = child.add<Marker>();
    EXPECT_EQ(child.get<Marker>(), &sub) << "the first of them, as ever";
    EXPECT_EQ(e.getAllInChildren<Marker>(), (std::vector<Marker*>{&own, &sub, &second}));
    EXPECT_EQ(scene.findAll<Marker>(), (std::vector<Marker*>{&own, &second}));

    e.setActive(false);
    EXPECT_EQ(scene.find<Loner>(), nullptr);
    EXPECT_TRUE(scene.findAll<Marker>().empty());
    EXPECT_EQ(e.get<Loner>(), &loner) << "an entity's own components stay found while it is off";
    e.setActive(true);
    EXPECT_EQ(scene.find<Loner>(), &loner);
}

// An interface a lower floor declares, and a class above that implements it.
class Gate : public Behaviour {
public:
    virtual int opened() const = 0;
    // Scene lookups go by exact class, and no component can be exactly a Gate because it is
    // abstract. Naming Gate here makes each implementing component findable under the interface as
    // well as under its own class.
    const std::type_info* alsoFoundAs() const override { return &typeid(Gate); }
};
class CastleGate : public Gate {
public:
    int opened() const override { return 7; }
};

TEST_F(SceneFixture, AComponentIsFoundAsTheInterfaceItImplementsWhileItIsActive) {
    EXPECT_EQ(scene.find<Gate>(), nullptr) << "asked before any was made";
    Entity& e = scene.createEntity("Holder");
    CastleGate& gate = e.add<CastleGate>();
    // An ASSERT, so that a failed lookup ends the test before the next line calls through the
    // result.
    ASSERT_EQ(scene.find<Gate>(), &gate);
    EXPECT_EQ(must(scene.find<Gate>()).opened(), 7);
    EXPECT_EQ(scene.find<CastleGate>(), &gate) << "still found as its own class";
    Entity& other = scene.createEntity("Other");
    CastleGate& second = other.add<CastleGate>();
    EXPECT_EQ(scene.findAll<Gate>(), (std::vector<Gate*>{&gate, &second}));

    e.setActive(false);
    EXPECT_EQ(scene.findAll<Gate>(), (std::vector<Gate*>{&second})) << "an inactive one is not found";
    e.setActive(true);
    scene.destroy(&other);
    scene.endFrame();
    EXPECT_EQ(scene.findAll<Gate>(), (std::vector<Gate*>{&gate})) << "a destroyed one is gone";
}

TEST(Rotate, ANoTurnGivesTheBitsTheTurningSumGives) {
    // Replays and the chunk proof repeat a run to the bit: skipping the trig for an unturned
    // point must not so much as flip the sign of a zero.
    auto turned = [](Vec2 v, float degrees) {
        const float r = degToRad(degrees);
        // For an angle of zero the cosine is 1 and the sine is a zero, yet the sum can still
        // change a sign. Take (-0, -1) at 0 degrees: x is -0 * 1 - (-1 * 0), that is -0 + 0, which
        // gives +0. Returning the point untouched would give -0 and differ in one bit.
        const float c = std::cos(r), s = std::sin(r);
        return Vec2{v.x * c - v.y * s, v.x * s + v.y * c};
    };
    // Compares bit patterns because -0.0f == 0.0f holds for floats and would hide the difference
    // this test looks for.
    auto bits = [](Vec2 v) { return std::pair{std::bit_cast<uint32_t>(v.x), std::bit_cast<uint32_t>(v.y)}; };
    // Both zeros are tried because the sine keeps the sign of its argument, which can turn the
    // sign of a zero in the result.
    for (float degrees : {0.0f, -0.0f})
        for (Vec2 v : {Vec2{-0.0f, -1}, Vec2{0, -0.0f}, Vec2{-0.0f, 1}, Vec2{1.5f, -2.25f}, Vec2{-3e-39f, 7}}) {
            // All ten combinations share one EXPECT, so the trace tells which angle and point
            // failed.
            SCOPED_TRACE(testing::Message() << degrees << " (" << v.x << ", " << v.y << ")");
            EXPECT_EQ(bits(rotate(v, degrees)), bits(turned(v, degrees)));
        }
}

TEST_F(SceneFixture, WorldTransformFollowsParents) {
    Entity& p = scene.createEntity("p");
    p.setPosition({10, 0, 0});
    p.setRotation(90);
    p.setLocalScale({2, 2, 1});
    Entity& c = scene.createEntity("c", &p);
    c.setLocalPosition({1, 0, 0.5f});
    // Scale, then rotation, then offset: (1, 0) doubles to (2, 0), turns by 90 degrees to (0, 2)
    // and moves by the parent's 10 to (10, 2). The checks allow a tolerance because the cosine of
    // 90 degrees is not exactly zero in floats.
    Vec3 w = c.position();
    EXPECT_NEAR(w.x, 10, 1e-5);
    EXPECT_NEAR(w.y, 2, 1e-5);
    EXPECT_NEAR(w.z, 0.5, 1e-5);
    // Sets a world position, so the parent's transform has to be undone: world (0, 0) corresponds
    // to local (0, 5) under this parent.
    c.setPosition({0, 0, 0});
    EXPECT_NEAR(c.position().x, 0, 1e-5);
    EXPECT_NEAR(c.position().y, 0, 1e-5);
    // Re-parenting keeps the world position.
    c.setPosition({3, 4, 0});
    c.setParent(nullptr);
    EXPECT_NEAR(c.position().x, 3, 1e-5);
    EXPECT_NEAR(c.position().y, 4, 1e-5);
    // Without a parent, "c" counts as a root beside "p".
    EXPECT_EQ(scene.roots().size(), 2u);
}

TEST_F(SceneFixture, ParentOpacityCarriesDown) {
    Entity& p = scene.createEntity("p");
    Entity& c = scene.createEntity("c", &p);
    c.setOpacity(0.5f);
    p.setOpacity(0.5f);
    // Opacities multiply down the tree, 0.5 * 0.5 = 0.25, and the parent's value counts although
    // it was set after the child's.
    EXPECT_FLOAT_EQ(c.effectiveOpacity(), 0.25f);
}

// ---- routines -------------------------------------------------------------------------------

class Waiter : public Behaviour {
public:
    std::vector<double> stamps;
    // Records the shared clock each time a wait ends, giving n stamps if nothing stops the routine
    // first.
    Routine ticks(float every, int n) {
        for (int i = 0; i < n; ++i) {
            co_await wait(every);
            stamps.push_back(services().time->time);
        }
    }
};

TEST_F(SceneFixture, RoutinesResumeAfterTheirWait) {
    Entity& e = scene.createEntity("w");
    auto& w = e.add<Waiter>();
    w.startRoutine(w.ticks(0.1f, 3));
    // Thirty frames cover 0.5 s, well past the last wait at 0.3 s, so exactly three stamps also
    // shows that the routine ended.
    for (int i = 0; i < 30; ++i) frame();
    ASSERT_EQ(w.stamps.size(), 3u);
    // At 60 fps a 0.1 s wait ends on the 6th frame after it began.
    EXPECT_NEAR(w.stamps[0], 0.1, 1e-6);
    EXPECT_NEAR(w.stamps[2], 0.3, 1e-6);
}

TEST_F(SceneFixture, DeactivationAndDestroyStopRoutines) {
    Entity& e = scene.createEntity("w");
    auto& w = e.add<Waiter>();
    w.startRoutine(w.ticks(0.05f, 100));
    // A 0.05 s wait spans about three frames, so after four the routine has stamped once and is
    // suspended in its second wait. The ten frames further down would be enough for more stamps if
    // it were still alive.
    for (int i = 0; i < 4; ++i) frame();
    size_t before = w.stamps.size();
    e.setActive(false);
    // Checked before another frame runs: deactivation drops the routine at once, not at the next
    // tick.
    EXPECT_EQ(routines.countOf(w), 0u);
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(w.stamps.size(), before) << "a deactivated entity's routines never resume";

    // Starting one on an inactive entity does nothing; once active again it runs.
    w.startRoutine(w.ticks(0.05f, 1));
    EXPECT_EQ(routines.count(), 0u);
    e.setActive(true);
    w.startRoutine(w.ticks(0.05f, 100));
    // A count of one shows that neither the routine stopped earlier nor the one refused while
    // inactive came back with the activation.
    EXPECT_EQ(routines.count(), 1u);
    scene.destroy(&e);
    scene.endFrame();
    EXPECT_EQ(routines.count(), 0u);
}

class SelfStopper : public Behaviour {
public:
    int after = 0;
    // Deactivates its own entity halfway through a step. The coroutine must stay valid until it
    // next suspends, because the code after setActive still runs inside it.
    Routine run() {
        co_await wait(0.02f);
        entity().setActive(false);  // stops this very routine while it runs
        ++after;                     // the current step still finishes...
        co_await wait(0.02f);
        ++after;                     // ...but nothing after its next wait runs
    }
};

TEST_F(SceneFixture, ARoutineMayStopItselfWhileRunning) {
    Entity& e = scene.createEntity("s");
    auto& s = e.add<SelfStopper>();
    s.startRoutine(s.run());
    // Ten frames last about 0.167 s, far beyond both waits, so a second increment would have shown
    // up by now.
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(s.after, 1);
    EXPECT_EQ(routines.count(), 0u);
}

// ---- reload and program state ---------------------------------------------------------------

struct Statics {
    int score = 0;
};

TEST_F(SceneFixture, ReloadKeepsSurvivorsAndProgramState) {
    int builds = 0;
    // Runs once for load() and again for the reload; the counter is captured by reference so the
    // test can see both.
    scene.setBuilder([&](Scene& s) {
        ++builds;
        s.createEntity("level").setTag("Chunk");
    });
    scene.load();
    Entity& keeper = scene.createEntity("audio");
    // Marks this entity to survive, in contrast to the "level" entity from the builder, which the
    // reload replaces.
    keeper.keepAcrossReload();
    EntityRef keepRef = keeper.ref();
    EntityRef levelRef = must(scene.findWithTag("Chunk")).ref();
    state.get<Statics>().score = 41;

    // The request is carried out within the next frame, hence the frame() call before anything is
    // checked.
    scene.requestReload();
    frame();
    EXPECT_EQ(builds, 2);
    EXPECT_TRUE(keepRef.get());
    // The old handle is dead although the tag is found again below, so the tagged entity is a new
    // one and not a survivor.
    EXPECT_FALSE(levelRef.get());
    EXPECT_NE(scene.findWithTag("Chunk"), nullptr) << "the builder ran again";
    EXPECT_EQ(state.get<Statics>().score, 41) << "program state outlives a reload";
    state.reset();
    // After the reset, get() yields a fresh Statics with its default score.
    EXPECT_EQ(state.get<Statics>().score, 0) << "tests can reset it";
}

}  // namespace
}  // namespace lh
