#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Must.h"
#include "platform/PhysicsTypes.h"
#include "platform/assets/AssetLibrary.h"
#include "platform/assets/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/physics/Body.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CircleCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PolygonCollider.h"
#include "platform/physics/SpringJoint.h"
#include "platform/scene/Scene.h"
#include "platform/time/FrameTime.h"

namespace {

using lh::test::must;

using lh::Body;
using lh::BodyType;
using lh::BoxCollider;
using lh::Collider;
using lh::Entity;
using lh::Vec2;
using lh::Vec3;

// Expected values are worked out from the step length, so they hold if it changes. At 50 steps a
// second it is 0.02 s: a speed of 1 moves a body 0.02 units per step.
constexpr float kDt = lh::FrameTime::kFixedStep;

// Lines stay in the order the events arrived, so a test can compare the whole list as well as
// count entries.
struct EventLog {
    std::vector<std::string> lines;
    // Compares whole lines, so both names and the event must match: "area enter crate" does not
    // count "crate enter area".
    int count(const std::string& line) const { return static_cast<int>(std::count(lines.begin(), lines.end(), line)); }
    // Finds the word anywhere in a line, entity names included. Looking for "hit" would also count
    // "unhit", and " exit " with its spaces matches the event word alone.
    int countMentioning(const std::string& word) const {
        return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                              [&](const std::string& l) { return l.find(word) != std::string::npos; }));
    }
};

/// Writes every physics event its entity hears as "<self> <event> <other>".
class Recorder : public lh::Behaviour {
public:
    // May stay null; collisions are then still kept in the two lists below, and only the text
    // lines are dropped.
    EventLog* log = nullptr;
    // Copies, so a test can read normals, points and speeds after the step that delivered them.
    // The pointers inside still refer to live entities and colliders, so read them before those
    // are destroyed.
    std::vector<lh::Collision> hits;
    std::vector<lh::Collision> unhits;

    void onCollisionEnter(const lh::Collision& c) override {
        hits.push_back(c);
        note("hit", *c.other);
    }
    void onCollisionExit(const lh::Collision& c) override {
        unhits.push_back(c);
        note("unhit", *c.other);
    }
    // Trigger events hand over the other collider, so the line names the entity that carries that
    // shape, which may be a child of the entity with the body.
    void onTriggerEnter(Collider& o) override { note("enter", o.entity()); }
    void onTriggerStay(Collider& o) override { note("stay", o.entity()); }
    void onTriggerExit(Collider& o) override { note("exit", o.entity()); }

private:
    // The first name is the entity this recorder sits on. A recorder on a body's entity therefore
    // writes its own name even when the shape that touched belongs to a child, as with "raft enter
    // area".
    void note(const char* what, const Entity& other) {
        if (log) log->lines.push_back(entity().name() + " " + what + " " + other.name());
    }
};

/// A tiny scene with a physics world, driven step by step as the engine does.
struct Rig {
    lh::Services services;
    // Declared before the scene and so destroyed after it: the scene's entities and components go
    // while the world still exists. The last test covers the opposite order.
    lh::PhysicsWorld world;
    lh::FrameTime time;
    lh::Scene scene{services};
    EventLog log;

    Rig() {
        // The scene has been constructed from services by now, but no entity exists yet, so the
        // pointers are in place before the first component is added.
        services.physics = &world;
        services.time = &time;
    }

    // Never ends the frame: an entity passed to destroy stays in the scene, whatever n is, until
    // the test calls scene.endFrame().
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            scene.runFixedUpdate();
            world.step(scene);
        }
    }

    Entity& entity(const std::string& name, Vec2 pos, Entity* parent = nullptr) {
        Entity& e = scene.createEntity(name, parent);
        e.setPosition(Vec3(pos));
        return e;
    }
    // The defaults give a falling body of mass 1. Passing gravityScale 0 keeps a dynamic body in
    // place, so that only the effect under test moves it.
    Body& body(Entity& e, BodyType type = BodyType::Dynamic, float mass = 1, float gravityScale = 1) {
        Body& b = e.add<Body>();
        b.mass = mass;
        b.gravityScale = gravityScale;
        b.setBodyType(type);
        return b;
    }
    // Size and trigger flag are written after the component was added, so the world has to pick
    // them up later; tests step once before they rely on the shape.
    BoxCollider& box(Entity& e, Vec2 size, bool trigger = false) {
        BoxCollider& c = e.add<BoxCollider>();
        c.size = size;
        c.isTrigger = trigger;
        return c;
    }
    // Recorders share the one log, which is what lets a test check the order of events heard by
    // different entities.
    Recorder& record(Entity& e) {
        Recorder& r = e.add<Recorder>();
        r.log = &log;
        return r;
    }
    /// A static floor whose top is at y = 0.5.
    Entity& ground(const std::string& name = "ground") {
        // The box reaches from x = -10 to 10 and has no Body, so it stands alone as a static
        // shape. A 1 by 1 crate resting on it has its centre at 0.5 + 0.5 = 1, the height many
        // checks below expect.
        Entity& g = entity(name, {0, 0});
        box(g, {20, 1});
        return g;
    }
};

// ---- forces, impulses, body types -------------------------------------------------------------

TEST(PhysicsBody, ForceActsAtTheNextStepAndImpulseAtOnce) {
    // At mass 1, dividing by the mass looks the same as ignoring it, so lighter and heavier bodies
    // are tried too.
    for (float mass : {0.5f, 1.0f, 2.5f, 7.0f}) {
        SCOPED_TRACE(mass);
        Rig r;
        Entity& e = r.entity("box", {0, 0});
        Body& b = r.body(e, BodyType::Dynamic, mass, 0);
        r.box(e, {2, 2});  // shapes of density 1 would weigh 4: the mass set must win
        // Brings body and shape into the world and lets the mass settle before the force is given.
        r.step();

        // The force adds 280 * 0.02 = 5.6 of momentum over one step: a speed of 11.2 at mass 0.5
        // and 0.8 at mass 7. Until that step runs the speed must still be 0.
        b.addForce({280, 0});
        EXPECT_FLOAT_EQ(b.velocity().x, 0);
        r.step();
        EXPECT_NEAR(b.velocity().x, 280 / mass * kDt, 1e-4);
        r.step();  // the force was used up by one step
        EXPECT_NEAR(b.velocity().x, 280 / mass * kDt, 1e-4);

        // No step follows, so the change must show right away. At mass 2.5 it is 3 / 2.5 = 1.2,
        // where a mass of 4 taken from the shape would give 0.75. The sideways speed must not
        // change.
        b.addImpulse({0, 3});
        EXPECT_NEAR(b.velocity().y, 3 / mass, 1e-5);
        EXPECT_NEAR(b.velocity().x, 280 / mass * kDt, 1e-4);
    }
}

TEST(PhysicsBody, KinematicIgnoresGravityAndDropsItsSpeedThenFallsAgainWhenDynamic) {
    Rig r;
    Entity& e = r.entity("ball", {0, 10});
    Body& b = r.body(e);
    r.box(e, {1, 1});
    r.step(10);
    // The ball needs a real falling speed first, or finding zero after the switch would prove
    // nothing.
    ASSERT_LT(b.velocity().y, -1.0f);

    b.setBodyType(BodyType::Kinematic);
    EXPECT_TRUE(b.isKinematic());
    EXPECT_EQ(b.velocity(), Vec2(0, 0));
    // Read after the switch to kinematic. Nothing below changes the height until the body is
    // dynamic again, so the last check can still compare with it.
    float y = e.position().y;
    r.step(10);
    EXPECT_FLOAT_EQ(e.position().y, y);

    // Five steps at speed 1 cover 5 * 0.02 = 0.1 units. Reading the entity's position shows that
    // the body's movement is written back to it.
    b.setVelocity({1, 0});  // a kinematic body with a speed moves, and its entity follows
    r.step(5);
    EXPECT_NEAR(e.position().x, 5 * kDt, 1e-4);

    b.setBodyType(BodyType::Dynamic);
    r.step(10);
    EXPECT_LT(e.position().y, y - 0.1f);
}

// ---- entity and body mirror each other ----------------------------------------------------------

TEST(PhysicsBody, WritingTheEntityTeleportsItsBodyKeepingSpeedAndDepth) {
    Rig r;
    Entity& e = r.entity("frog", {0, 0});
    Body& b = r.body(e, BodyType::Dynamic, 1, 0);
    r.box(e, {1, 1});
    // After the next step both body and entity stand at x = 0.02, so the write below overrules a
    // position that came from the simulation.
    b.setVelocity({1, 0});
    r.step();

    // The write must reach the body before it moves in the same step: from x = 5 at speed 1 it
    // ends at 5.02, still with its old speed. The body knows only x and y, so copying its place
    // back must leave z at 3.
    e.setPosition({5, 5, 3});
    r.step();
    EXPECT_NEAR(b.position().x, 5 + kDt, 1e-4);
    EXPECT_NEAR(b.position().y, 5, 1e-4);
    EXPECT_NEAR(e.position().x, 5 + kDt, 1e-4);
    EXPECT_FLOAT_EQ(e.position().z, 3);
    EXPECT_NEAR(b.velocity().x, 1, 1e-5);

    b.setPosition({-2, 1});  // through the body: both move at once
    EXPECT_EQ(b.position(), Vec2(-2, 1));
    EXPECT_EQ(e.position().xy(), Vec2(-2, 1));
}

TEST(PhysicsBody, ACodeMovedParentCarriesItsBodyChildren) {
    Rig r;
    // The platform has neither body nor collider: it is moved purely by code, and its children's
    // bodies have to follow the change in the hierarchy.
    Entity& platform = r.entity("platform", {0, 0});
    Entity& frog = r.entity("frog", {1, 0}, &platform);
    Body& b = r.body(frog, BodyType::Dynamic, 1, 0);
    r.box(frog, {0.5f, 0.5f});
    Entity& hook = r.entity("hook", {0, 1}, &platform);
    Body& hb = r.body(hook, BodyType::Kinematic);
    r.step();

    // Offsets from the parent are kept: (1, 0) puts the frog at (11, 2) and (0, 1) puts the hook
    // at (10, 3). The frog is dynamic and is carried all the same.
    platform.setPosition({10, 2, 0});
    r.step();
    EXPECT_NEAR(b.position().x, 11, 1e-4);
    EXPECT_NEAR(b.position().y, 2, 1e-4);
    EXPECT_NEAR(hb.position().x, 10, 1e-4);
    EXPECT_NEAR(hb.position().y, 3, 1e-4);

    // The turn is about the platform at (10, 2). The frog lands at (10, 3), and the hook's offset
    // (0, 1) becomes (-1, 0), which gives x = 9. The frog's own body turns by 90 degrees as well.
    platform.setRotation(90);  // (1, 0) turned a quarter to the left is (0, 1)
    r.step();
    EXPECT_NEAR(b.position().x, 10, 1e-4);
    EXPECT_NEAR(b.position().y, 3, 1e-4);
    EXPECT_NEAR(b.rotation(), 90, 1e-3);
    EXPECT_NEAR(hb.position().x, 9, 1e-4);
}

// The benchmarks divide this count by the steps: each body or stand-alone solid shape that code
// put somewhere new is one teleport, however many writes put it there; a shape riding on a moved
// body is none of its own, nor is what the simulation moves. A stand-alone trigger is moved in
// the library's world only once it stands still.
TEST(PhysicsBody, CountsEachTeleportByCodeOnceAndNothingTheSimulationMoves) {
    Rig r;
    r.ground();
    Entity& faller = r.entity("faller", {0, 3});
    Body& fallerBody = r.body(faller);
    r.box(faller, {0.5f, 0.5f});
    Entity& raft = r.entity("raft", {5, 1});
    r.body(raft, BodyType::Kinematic);
    r.box(raft, {1, 0.2f});
    Entity& deck = r.entity("deck", {0, 0.3f}, &raft);
    r.box(deck, {1, 0.4f}, true);
    Entity& post = r.entity("post", {-8, 2});
    r.box(post, {0.3f, 1});
    Entity& fly = r.entity("fly", {-5, 2});
    r.box(fly, {0.3f, 0.3f}, true);
    r.step();
    const auto moves = [&] { return r.world.counts().codeMoves; };
    const uint64_t before = moves();

    r.step(10);
    EXPECT_LT(fallerBody.position().y, 3) << "it fell";
    EXPECT_EQ(moves(), before);

    for (int i = 1; i <= 5; ++i) {
        raft.setPosition({5 + 0.1f * static_cast<float>(i), 1, 0});
        r.step();
    }
    EXPECT_EQ(moves(), before + 5);
    post.setPosition({-8, 3, 0});
    post.setPosition({-7, 3, 0});
    r.step();
    EXPECT_EQ(moves(), before + 6);
    fallerBody.setPosition({0, 4});
    EXPECT_EQ(moves(), before + 7);

    for (int i = 1; i <= 5; ++i) {
        fly.setPosition({-5 + 0.1f * static_cast<float>(i), 2, 0});
        r.step();
    }
    EXPECT_EQ(moves(), before + 7);
    r.step(3);
    EXPECT_EQ(moves(), before + 8) << "the fly's body, once, where the fly stopped";
}

// ---- triggers -----------------------------------------------------------------------------------

TEST(PhysicsTrigger, StaysEveryStepWhileOverlappingAlsoWhenTheBodySleeps) {
    Rig r;
    r.ground();
    Entity& area = r.entity("area", {0, 1});
    // The area reaches from y = 0 to 2 and so into the top of the floor. The counts below
    // therefore name the crate instead of counting all lines.
    r.box(area, {4, 2}, true);
    r.record(area);
    // With its centre at y = 1 the crate starts resting exactly on the floor and inside the area,
    // so the pair begins in the very first step and the body soon comes to rest.
    Entity& crate = r.entity("crate", {0, 1});
    Body& b = r.body(crate);
    r.box(crate, {1, 1});
    r.record(crate);

    const int steps = 100;
    int stepsAsleep = 0;
    for (int i = 0; i < steps; ++i) {
        // Read before the step, because the case of interest is a step that begins with the body
        // asleep. Such a step must still bring exactly one stay.
        bool asleep = !b.isAwake();
        int before = r.log.count("area stay crate");
        r.step();
        if (asleep) {
            ++stepsAsleep;
            EXPECT_EQ(r.log.count("area stay crate"), before + 1);
        }
    }
    // Guards the check inside the loop, which would pass without testing anything if the crate
    // never slept.
    EXPECT_GT(stepsAsleep, 20);  // it did fall asleep on the floor
    // Enter in the first step, stay in each one after it, both sides.
    EXPECT_EQ(r.log.count("area enter crate"), 1);
    // Both sides hear the same pair: one enter in step 1 and a stay in each of the other 99 steps.
    EXPECT_EQ(r.log.count("crate enter area"), 1);
    EXPECT_EQ(r.log.count("area stay crate"), steps - 1);
    EXPECT_EQ(r.log.count("crate stay area"), steps - 1);
    EXPECT_EQ(r.log.countMentioning(" exit "), 0);

    // The area now covers x = 28 to 32, far from the crate. The pair ends once for each side, and
    // the stay count stops at 99.
    area.setPosition({30, 1, 0});  // a stand-alone trigger follows its entity
    r.step(3);
    EXPECT_EQ(r.log.count("area exit crate"), 1);
    EXPECT_EQ(r.log.count("crate exit area"), 1);
    EXPECT_EQ(r.log.count("area stay crate"), steps - 1);
}

// Runs one sequence, outside, entering, staying and leaving, for each kind of mover, since a
// static area must notice them all alike.
TEST(PhysicsTrigger, WhateverMovesIntoAStaticAreaEntersIt) {
    struct Case {
        const char* name;
        std::optional<BodyType> body;  // none: a stand-alone collider moved by code
        bool moverIsTrigger;
        bool byVelocity;  // else by writing the entity position
    };
    const Case cases[] = {
        {"kinematic moved by code", BodyType::Kinematic, false, false},
        {"kinematic with a speed", BodyType::Kinematic, false, true},
        {"dynamic without gravity", BodyType::Dynamic, false, true},
        {"static collider moved by code", std::nullopt, false, false},
        {"trigger moved by code", std::nullopt, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        Entity& area = r.entity("area", {0, 0});
        r.box(area, {2, 2}, true);
        r.record(area);
        Entity& mover = r.entity("mover", {-3, 0});
        // Stays null for the stand-alone movers. Only the cases with byVelocity use it, and those
        // must name a body type in the table.
        Body* b = nullptr;
        if (c.body) b = &r.body(mover, *c.body, 1, 0);
        r.box(mover, {1, 1}, c.moverIsTrigger);
        r.record(mover);
        r.step();
        // The mover spans x = -3.5 to -2.5 and the area starts at -1, so nothing may have been
        // reported yet.
        ASSERT_EQ(r.log.lines.size(), 0u);

        if (c.byVelocity) {
            // A speed of 1 / 0.02 = 50 takes the mover to x = -2, still clear of the area, and
            // then to -1, where its right edge at -0.5 is inside. The enter thus falls in the
            // second step, and the single stay expected later is right for both ways of moving.
            b->setVelocity({1 / kDt, 0});  // one unit per step
            r.step(2);
            // Stops the mover inside the area; at this speed it would run on through and the stay
            // check would fail.
            b->setVelocity({0, 0});
        } else {
            mover.setPosition({-0.5f, 0, 0});
            r.step();
        }
        EXPECT_EQ(r.log.count("area enter mover"), 1);
        EXPECT_EQ(r.log.count("mover enter area"), 1);
        r.step();
        EXPECT_EQ(r.log.count("area stay mover"), 1);

        mover.setPosition({-5, 0, 0});
        r.step();
        EXPECT_EQ(r.log.count("area exit mover"), 1);
        EXPECT_EQ(r.log.count("mover exit area"), 1);
    }
}

// A trigger standing on its own that code moves every step (a hovering fly) is not teleported in
// the library's world each time; every query and every pair still finds it where it is, not
// where its body was left, among enough shapes that the searches go through the library's tree.
TEST(PhysicsTrigger, ATriggerMovedEveryStepIsFoundWhereItIs) {
    Rig r;
    for (int i = 0; i < 10; ++i) {
        Entity& far = r.entity("far " + std::to_string(i), {static_cast<float>(i), 20});
        r.box(far, {0.5f, 0.5f}, true);
    }
    Entity& fly = r.entity("fly", {0, 0});
    BoxCollider& box = r.box(fly, {0.5f, 0.5f}, true);
    r.record(fly);
    Entity& frog = r.entity("frog", {3, 0});
    r.body(frog, BodyType::Dynamic, 1, 0);
    r.box(frog, {0.5f, 0.5f});
    r.step();
    const uint64_t teleports = r.world.counts().codeMoves;

    auto has = [](const std::vector<Collider*>& found, const Collider* c) {
        return std::find(found.begin(), found.end(), c) != found.end();
    };
    for (int i = 1; i <= 14; ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        const Vec2 at{0.3f * static_cast<float>(i), 0};
        fly.setPosition(Vec3(at));
        frog.setPosition({3, 0.001f * static_cast<float>(i), 0});  // looked at from its side too
        r.step();
        EXPECT_TRUE(box.overlapsPoint(at + Vec2{0.2f, 0}));
        EXPECT_FALSE(box.overlapsPoint(at - Vec2{0.3f, 0}));
        EXPECT_TRUE(has(r.world.overlapPoint(at), &box));
        EXPECT_FALSE(has(r.world.overlapPoint(at - Vec2{0.4f, 0}), &box));
        EXPECT_TRUE(has(r.world.overlapBox(at + Vec2{0.3f, 0}, {0.2f, 0.2f}), &box));
        EXPECT_FALSE(has(r.world.overlapBox(at + Vec2{0.6f, 0}, {0.2f, 0.2f}), &box));
    }
    EXPECT_EQ(r.log.count("fly enter frog"), 1);
    EXPECT_EQ(r.log.count("fly stay frog"), 2);
    EXPECT_EQ(r.log.count("fly exit frog"), 1);
    EXPECT_EQ(r.world.counts().codeMoves, teleports + 14) << "the frog's only";
}

// Pairs of shapes that cannot move are looked at when they are made, moved or rebuilt, never
// again while they stay where they are; their stays still come every step.
TEST(PhysicsTrigger, ShapesThatDoNotMoveAreNotTestedAgainButStillStay) {
    struct Case {
        const char* name;
        std::optional<BodyType> body;  // of the shape lying in the static area; none: stand-alone
    };
    const Case cases[] = {
        {"static beside static", std::nullopt},
        {"static body", BodyType::Static},
        {"kinematic at rest", BodyType::Kinematic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        Entity& water = r.entity("water", {0, 0});
        r.box(water, {10, 1}, true);
        r.record(water);
        Entity& pad = r.entity("pad", {2, 0.25f});
        if (c.body) r.body(pad, *c.body, 1, 0);
        r.box(pad, {1, 1});
        r.record(pad);
        r.step();
        ASSERT_EQ(r.log.count("water enter pad"), 1);
        ASSERT_EQ(r.log.count("pad enter water"), 1);

        const uint64_t tested = r.world.counts().overlapTests;
        r.step(50);
        EXPECT_EQ(r.world.counts().overlapTests, tested);
        EXPECT_EQ(r.log.count("water stay pad"), 50);
        EXPECT_EQ(r.log.count("pad stay water"), 50);

        // Moved by code, it is looked at again: out of the water it exits, back in it enters.
        pad.setPosition({2, 5, 0});
        r.step();
        EXPECT_EQ(r.log.count("water exit pad"), 1);
        pad.setPosition({3, 0, 0});
        r.step(2);
        EXPECT_GT(r.world.counts().overlapTests, tested);
        EXPECT_EQ(r.log.count("water enter pad"), 2);
        EXPECT_EQ(r.log.count("water stay pad"), 51);
        // A shape grown by code is rebuilt and looked at again as well.
        must(pad.get<BoxCollider>()).size = {1, 12};
        r.step();
        EXPECT_EQ(r.log.count("water stay pad"), 52);
        EXPECT_EQ(r.log.countMentioning("exit"), 2);
    }
}

// Each step the world looks briefly at every collider for changes. A field written after many
// quiet steps, on a shape standing still or on one carried along by its moving body, reaches the
// world at the very next step whatever the kind of shape.
TEST(PhysicsTrigger, AShapeFieldWrittenAfterAQuietStretchReachesTheWorldAtTheNextStep) {
    struct Case {
        const char* name;
        // Adds the shape in its state before the change and hands it back as a plain Collider, so
        // one loop serves every kind of shape.
        std::function<Collider&(Entity&)> make;
        std::function<void(Collider&)> change;
        // With a radius going from 0.5 to 2, for instance, the point 1.5 to the right is outside
        // before and inside after. If the world missed the write, the final check would find the
        // old shape.
        Vec2 reached;  // from the entity: inside the shape only after the change
    };
    const Case cases[] = {
        {"box size", [](Entity& e) -> Collider& { return e.add<BoxCollider>(); },
         [](Collider& c) { static_cast<BoxCollider&>(c).size = {4, 1}; }, {1.5f, 0}},
        {"box offset", [](Entity& e) -> Collider& { return e.add<BoxCollider>(); },
         [](Collider& c) { static_cast<BoxCollider&>(c).offset = {3, 0}; }, {3, 0}},
        {"circle radius",
         [](Entity& e) -> Collider& {
             auto& c = e.add<lh::CircleCollider>();
             c.radius = 0.5f;
             return c;
         },
         [](Collider& c) { static_cast<lh::CircleCollider&>(c).radius = 2; }, {1.5f, 0}},
        {"circle offset",
         [](Entity& e) -> Collider& {
             auto& c = e.add<lh::CircleCollider>();
             c.radius = 0.5f;
             return c;
         },
         [](Collider& c) { static_cast<lh::CircleCollider&>(c).offset = {0, 3}; }, {0, 3}},
        {"polygon points",
         [](Entity& e) -> Collider& {
             auto& c = e.add<lh::PolygonCollider>();
             c.points = {{0, 0}, {1, 0}, {0, 1}};
             return c;
         },
         [](Collider& c) { static_cast<lh::PolygonCollider&>(c).points = {{0, 0}, {4, 0}, {0, 4}}; }, {1.5f, 1.5f}},
        // One point written in place: the list keeps its size and its storage.
        {"polygon one point",
         [](Entity& e) -> Collider& {
             // The world cannot notice this change by comparing the number of points. Moving the
             // second corner from (1, 0) to (4, 0) makes the triangle reach (2.5, 0.2), since 2.5
             // / 4 + 0.2 = 0.825 is below 1.
             auto& c = e.add<lh::PolygonCollider>();
             c.points = {{0, 0}, {1, 0}, {0, 1}};
             return c;
         },
         [](Collider& c) { static_cast<lh::PolygonCollider&>(c).points[1] = {4, 0}; }, {2.5f, 0.2f}},
        {"polygon point added",
         [](Entity& e) -> Collider& {
             // Before the change (1.2, 1.2) is outside, as 1.2 + 1.2 is more than 1. The corner
             // (2, 2) added later stretches the hull of the points over it.
             auto& c = e.add<lh::PolygonCollider>();
             c.points = {{0, 0}, {1, 0}, {0, 1}};
             return c;
         },
         [](Collider& c) { static_cast<lh::PolygonCollider&>(c).points.push_back({2, 2}); }, {1.2f, 1.2f}},
        {"polygon offset",
         [](Entity& e) -> Collider& {
             auto& c = e.add<lh::PolygonCollider>();
             c.points = {{0, 0}, {1, 0}, {0, 1}};
             return c;
         },
         [](Collider& c) { static_cast<lh::PolygonCollider&>(c).offset = {3, 0}; }, {3.2f, 0.2f}},
    };
    for (const Case& c : cases) {
        // A carried shape changes place in every step anyway, so the changed field must not be
        // lost among the ordinary movement.
        for (bool carried : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (carried ? ", carried by a moving body" : ", standing still"));
            Rig r;
            Entity& host = r.entity("host", {0, 0});
            Body* body = carried ? &r.body(host, BodyType::Kinematic, 1, 0) : nullptr;
            Collider& shape = c.make(host);
            // The host's place after a given step: 0.01 units further per step when carried, so x
            // = 0.4 at step 40. The tested point moves with the host, which leaves the shape as
            // the only difference.
            auto hostAt = [&](int step) { return Vec2{carried ? 0.01f * static_cast<float>(step) : 0.0f, 0}; };
            // The long quiet run matters: a world that looks closely only at shapes changed lately
            // would pass with just a few steps.
            for (int i = 1; i <= 40; ++i) {
                if (body) body->setPosition(hostAt(i));
                r.step();
            }
            ASSERT_TRUE(shape.isInWorld());
            // Makes sure the point is outside first; otherwise the check after the change could
            // pass without any change.
            ASSERT_FALSE(shape.overlapsPoint(hostAt(40) + c.reached));

            c.change(shape);
            // The body moves in the same step as the field changes, so both must take effect
            // together.
            if (body) body->setPosition(hostAt(41));
            r.step();
            EXPECT_TRUE(shape.overlapsPoint(hostAt(41) + c.reached));
        }
    }
}

// A solid shape that moves looks among the triggers of the layers it meets, however many solid
// shapes stand around it. Triggers that leave the world, or stop being triggers, leave that
// list too, and those that stay are all still found.
TEST(PhysicsTrigger, AMovedSolidShapeAmongManyPlatformsMeetsExactlyTheTriggersInTheWorld) {
    struct Case {
        const char* name;
        std::function<void(Rig&, Entity&)> takeOut;
    };
    const Case cases[] = {
        {"switched off", [](Rig&, Entity& e) { must(e.get<BoxCollider>()).setEnabled(false); }},
        {"made solid", [](Rig&, Entity& e) { must(e.get<BoxCollider>()).isTrigger = false; }},
        {"deactivated", [](Rig&, Entity& e) { e.setActive(false); }},
        {"destroyed", [](Rig& r, Entity& e) { r.scene.destroy(&e); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        for (int i = 0; i < 12; ++i)
            r.box(r.entity("platform " + std::to_string(i), {3.0f * static_cast<float>(i), -3}), {2, 1});
        std::vector<Entity*> areas;
        for (int i = 0; i < 5; ++i) {
            areas.push_back(&r.entity("area " + std::to_string(i), {3.0f * static_cast<float>(i), 0}));
            r.box(*areas.back(), {1, 1}, true);
        }
        Entity& frog = r.entity("frog", {-3, 0});
        r.body(frog, BodyType::Kinematic);
        r.box(frog, {0.5f, 0.5f});
        r.record(frog);
        r.step(2);

        // The first leaves a gap the last one fills; that one then leaves from its new place.
        c.takeOut(r, *areas[0]);
        c.takeOut(r, *areas[4]);
        r.step();
        r.scene.endFrame();
        for (int i = 0; i < 5; ++i) {
            frog.setPosition({3.0f * static_cast<float>(i), 0, 0});
            r.step();
            const bool gone = i == 0 || i == 4;
            EXPECT_EQ(r.log.count("frog enter area " + std::to_string(i)), gone ? 0 : 1) << "area " << i;
        }
        // Put back, a trigger switched off is met again.
        if (std::string(c.name) == "switched off") {
            must(areas[4]->get<BoxCollider>()).setEnabled(true);
            frog.setPosition({12, 0, 0});
            r.step();
            EXPECT_EQ(r.log.count("frog enter area 4"), 1);
        }
    }
}

// Listeners of a collider's events are found once and kept; a behaviour added later, and the
// behaviours of a body that takes the collider over, still hear the next event.
TEST(PhysicsTrigger, BehavioursAddedLaterAndNewBodiesHearTheNextEvents) {
    Rig r;
    Entity& area = r.entity("area", {0, 0});
    r.box(area, {4, 4}, true);
    Entity& frog = r.entity("frog", {0, 0});
    // The foot carries the shape while its parent has no body yet, so at first the collider stands
    // on its own.
    Entity& foot = r.entity("foot", {0, 0}, &frog);
    r.box(foot, {0.5f, 0.5f});
    r.record(foot);
    r.step();
    ASSERT_EQ(r.log.count("foot enter area"), 1);

    // Added while the pair is already running: this recorder missed the enter and must start with
    // a stay.
    r.record(area);
    r.step();
    EXPECT_EQ(r.log.count("area stay foot"), 1);

    // A body on the parent takes the foot's shape over; its entity now hears of it too.
    r.body(frog, BodyType::Kinematic);
    // The overlap goes on through the change of owner, so the frog's first line is a stay, not an
    // enter.
    r.record(frog);
    r.step();
    EXPECT_EQ(r.log.count("frog stay area"), 1);
    EXPECT_EQ(r.log.count("foot stay area"), 2);

    // A behaviour that handles only enter still gets every enter, however many stays came first.
    struct EnterOnly : lh::Behaviour {
        int enters = 0;
        void onTriggerEnter(Collider&) override { ++enters; }
    };
    // Also added during the overlap, so its count starts at 0, and the three steps that follow
    // send only stays it does not handle.
    auto& enterOnly = area.add<EnterOnly>();
    r.step(3);
    // Moving the parent takes the foot along, out of the area and back in, which makes one exit
    // and one new enter.
    frog.setPosition({10, 0, 0});
    r.step();
    frog.setPosition({0, 0, 0});
    r.step();
    EXPECT_EQ(enterOnly.enters, 1);
    // The area's recorder came after the first enter, so this one is from the return. A count of 2
    // would mean that the change of owner had wrongly ended and restarted the pair.
    EXPECT_EQ(r.log.count("area enter foot"), 1);
}

TEST(PhysicsTrigger, DestroyingAnEntityMidOverlapSendsExitToTheOtherSideOnly) {
    Rig r;
    Entity& area = r.entity("area", {0, 0});
    r.box(area, {2, 2}, true);
    r.record(area);
    Entity& fly = r.entity("fly", {0, 0});
    r.body(fly, BodyType::Dynamic, 1, 0);
    r.box(fly, {0.5f, 0.5f});
    r.record(fly);
    r.step();
    ASSERT_EQ(r.log.count("area enter fly"), 1);

    // Only marks the fly for removal here. The exit for the area is checked after endFrame, and
    // the destroyed side must not hear one at all.
    r.scene.destroy(&fly);
    r.step();  // still in the scene until the end of the frame, but its events are skipped
    EXPECT_EQ(r.log.countMentioning("stay"), 0);
    r.scene.endFrame();
    EXPECT_EQ(r.log.count("area exit fly"), 1);
    EXPECT_EQ(r.log.count("fly exit area"), 0);

    // Nothing of the pair may be left behind: three more steps must add no line of any kind.
    size_t seen = r.log.lines.size();
    r.step(3);
    EXPECT_EQ(r.log.lines.size(), seen);
}

TEST(PhysicsTrigger, DeactivatingEndsThePairAndActivatingEntersAgain) {
    Rig r;
    Entity& area = r.entity("area", {0, 0});
    r.box(area, {2, 2}, true);
    r.record(area);
    Entity& snail = r.entity("snail", {0, 0});
    r.body(snail, BodyType::Kinematic);
    r.box(snail, {0.5f, 0.5f});
    r.record(snail);
    // The first step gives the enter and the second one stay; that single stay is still the total
    // after the area is switched off.
    r.step(2);

    // The side being switched off hears nothing, and only the snail gets the exit. The same rule
    // holds below when a handler switches the frog off.
    area.setActive(false);
    EXPECT_EQ(r.log.count("snail exit area"), 1);  // at once, not at the next step
    EXPECT_EQ(r.log.count("area exit snail"), 0);
    r.step(3);
    EXPECT_EQ(r.log.count("snail stay area"), 1);

    // Neither entity has moved. Coming back is enough to start a new pair, with an enter for both
    // sides.
    area.setActive(true);
    r.step();
    EXPECT_EQ(r.log.count("snail enter area"), 2);
    EXPECT_EQ(r.log.count("area enter snail"), 2);
}

/// Switches off whatever enters its area, as a death trigger does with the frog.
class SwitchOff : public lh::Behaviour {
public:
    // Changes the scene while the world is still handing out the events of a step, so the pair
    // being reported ends in the middle of its own delivery.
    void onTriggerEnter(Collider& other) override { other.entity().setActive(false); }
};

TEST(PhysicsTrigger, AHandlerSwitchingTheOtherSideOffEndsThePairAtOnce) {
    Rig r;
    Entity& water = r.entity("water", {0, 0});
    r.box(water, {4, 1}, true);
    water.add<SwitchOff>();
    // The recorder sits beside SwitchOff on the same entity and must hear the enter even though
    // the frog is switched off during that event.
    r.record(water);
    Entity& frog = r.entity("frog", {0, 3});
    Body& b = r.body(frog);
    r.box(frog, {0.5f, 0.5f});
    r.record(frog);

    // The frog's lower edge is at 2.75 and the water's top at 0.5. Falling 2.25 units takes about
    // 0.68 s, or 34 of the 40 steps.
    r.step(40);  // falls into the water
    EXPECT_FALSE(frog.activeInHierarchy());
    // Compares the complete log: enter before exit, no stay in between, and nothing from the frog,
    // which was already off when its turn came.
    EXPECT_EQ(r.log.lines, (std::vector<std::string>{"water enter frog", "water exit frog"}));

    // Written while the frog is switched off, so the body must keep the place and come back there,
    // not where it was stopped.
    b.setPosition({0, 0});  // respawned inside the water
    frog.setActive(true);
    r.step();
    EXPECT_EQ(r.log.count("water enter frog"), 2);
    EXPECT_EQ(r.log.count("water exit frog"), 2);
    EXPECT_EQ(r.log.countMentioning("frog enter"), 0);
}

// ---- collisions -----------------------------------------------------------------------------------

TEST(PhysicsCollision, BeginAndEndReachBothSidesOnce) {
    Rig r;
    Entity& g = r.ground();
    Recorder& gr = r.record(g);
    Entity& crate = r.entity("crate", {0, 3});
    Body& b = r.body(crate);
    r.box(crate, {1, 1});
    Recorder& cr = r.record(crate);

    // A drop of 2 units takes about 0.64 s; the rest of the 2.4 s lets the crate settle and sleep.
    // The single hit on each side shows that lasting contact is not reported again.
    r.step(120);  // falls, lands, comes to rest, sleeps
    ASSERT_EQ(cr.hits.size(), 1u);
    ASSERT_EQ(gr.hits.size(), 1u);
    EXPECT_NEAR(crate.position().y, 1.0f, 0.02f);
    EXPECT_FALSE(b.isAwake());

    // Each side gets the collision from its own point of view: other is the partner, and the
    // normal and relative velocity have opposite signs in the ground's copy. After a fall of 2
    // units the speed is about 6, well over the limit of 3.
    const lh::Collision& c = cr.hits[0];
    EXPECT_EQ(c.other, &g);
    EXPECT_EQ(c.collider, crate.get<Collider>());
    EXPECT_EQ(c.otherCollider, g.get<Collider>());
    EXPECT_NEAR(c.normal.x, 0, 1e-3);
    EXPECT_NEAR(c.normal.y, 1, 1e-3);       // pushes the crate up, out of the floor
    EXPECT_GT(c.relativeVelocity.y, 3.0f);  // the floor comes up at the falling crate
    EXPECT_NEAR(c.point.y, 0.5f, 0.05f);
    EXPECT_NEAR(gr.hits[0].normal.y, -1, 1e-3);
    EXPECT_LT(gr.hits[0].relativeVelocity.y, -3.0f);

    // The crate is asleep when it is lifted away, yet the end of the contact must be reported in
    // the next step.
    b.setPosition({0, 5});
    r.step();
    EXPECT_EQ(r.log.count("crate unhit ground"), 1);
    EXPECT_EQ(r.log.count("ground unhit crate"), 1);
    r.step(3);
    // One line for each side in total, so the end is not repeated in later steps.
    EXPECT_EQ(r.log.countMentioning("unhit"), 2);
}

TEST(PhysicsCollision, ASleepingBodyFallsWhenTheFloorIsMovedAwayByCode) {
    Rig r;
    Entity& g = r.ground();  // no Body: a stand-alone static shape following its entity
    Entity& crate = r.entity("crate", {0, 2});
    Body& b = r.body(crate);
    r.box(crate, {1, 1});
    r.step(120);
    // The crate must really be asleep, as an awake one would fall without being woken by the
    // floor's move.
    ASSERT_FALSE(b.isAwake());

    g.setPosition({0, -10, 0});
    r.step(10);
    EXPECT_TRUE(b.isAwake());
    EXPECT_LT(crate.position().y, 0.85f);  // 0.2 s of free fall is about 0.2
}

TEST(PhysicsCollision, TheLayerTableDecidesWhichLayersCollide) {
    struct Case {
        // The same pair of layers is tried with the roles swapped, because an excluded pair must
        // work in both directions although it is listed once.
        const char* crateLayer;
        const char* groundLayer;
        bool collide;
    };
    const Case cases[] =
        {
            {"Player", "Block", true},  {"Player", "Water", false},  {"Water", "Player", false},
            {"Default", "Water", true}, {"Player", "Default", true}, {"Ghost", "Default", true},
            {"Ghost", "Water", true},  // unknown layers are treated as Default
        };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.crateLayer) + " on " + c.groundLayer);
        // Created before the Rig, so it is already listening when the world meets the layer names.
        lh::LogCapture logCapture;
        Rig r;
        // The second list names the pairs that do not collide; pairs left out of it do. Default is
        // not in the first list and still works as a known layer.
        r.world.setLayers({"Player", "Block", "Water"}, {{"Player", "Water"}});
        Entity& g = r.entity("ground", {0, 0});
        g.setLayer(c.groundLayer);
        r.box(g, {20, 1});
        Entity& crate = r.entity("crate", {0, 2});
        crate.setLayer(c.crateLayer);
        r.body(crate);
        r.box(crate, {1, 1});
        // A second body on the same layer, far enough away not to touch the crate. It is there to
        // show that an unknown name is logged once and not once per entity.
        Entity& twin = r.entity("twin", {5, 2});
        twin.setLayer(c.crateLayer);
        r.body(twin);
        r.box(twin, {1, 1});

        // In 1.2 s the crate either lands and rests at y = 1 or, without contact, falls about 7
        // units, far below the limit of -1.
        r.step(60);
        if (c.collide)
            EXPECT_NEAR(crate.position().y, 1.0f, 0.02f);
        else
            EXPECT_LT(crate.position().y, -1.0f);
        int ghostLines =
            static_cast<int>(std::count_if(logCapture.lines().begin(), logCapture.lines().end(), [](auto& l) {
                return l.find("unknown layer \"Ghost\"") != std::string::npos;
            }));
        EXPECT_EQ(ghostLines, std::string(c.crateLayer) == "Ghost" ? 1 : 0);
    }
}

TEST(PhysicsCollision, ALayerChangedLaterReachesTheWorldAtTheNextStepEachTime) {
    // The world only compares layer names after some entity's layer changed: each change,
    // including one made while other changes went before, must still be noticed.
    Rig r;
    // Block and Ghost pass through each other. The two crates keep the Default layer at first and
    // so both land.
    r.world.setLayers({"Block", "Ghost"}, {{"Block", "Ghost"}});
    Entity& g = r.entity("ground", {0, 0});
    g.setLayer("Block");
    r.box(g, {20, 1});
    Entity& crate = r.entity("crate", {0, 2});
    r.body(crate);
    r.box(crate, {1, 1});
    Entity& other = r.entity("other", {5, 2});
    r.body(other);
    r.box(other, {1, 1});
    r.step(60);
    ASSERT_NEAR(crate.position().y, 1.0f, 0.02f);

    other.setLayer("Block");  // a change elsewhere first
    r.step(5);
    // The crate has been at rest for a while, so the change must also end a settled contact. In
    // 0.6 s of falling it drops about 1.8 units from y = 1, below the floor's centre.
    crate.setLayer("Ghost");
    r.step(30);
    EXPECT_LT(crate.position().y, 0.0f) << "the ghost still stands on the block";
    // The other crate is now on Block like the floor and must stay where it is: the change
    // concerns only the entity whose layer was written.
    EXPECT_NEAR(other.position().y, 1.0f, 0.02f);

    // Lifts the crate above the floor again; writing the position keeps its falling speed, so it
    // comes down faster than from rest.
    crate.setPosition({0, 3, 0});
    crate.setLayer("Block");
    r.step(90);
    EXPECT_NEAR(crate.position().y, 1.0f, 0.02f) << "back on the block's own layer, it lands again";
}

TEST(PhysicsCollision, ADeactivatedEntitysBodyStopsColliding) {
    Rig r;
    Entity& g = r.ground();
    Recorder& gr = r.record(g);
    Entity& crate = r.entity("crate", {0, 2});
    r.body(crate);
    r.box(crate, {1, 1});
    r.record(crate);
    r.step(60);
    ASSERT_NEAR(crate.position().y, 1.0f, 0.02f);

    // The crate hears the end at once, before any step. The floor's own recorder must stay silent
    // because its entity is switched off.
    g.setActive(false);
    EXPECT_EQ(r.log.count("crate unhit ground"), 1);
    r.step(30);
    EXPECT_LT(crate.position().y, -0.5f);
    EXPECT_TRUE(gr.unhits.empty());
    // The point was inside the floor and the crate is far from x = 5, so an empty result shows
    // that queries skip the switched-off shape too.
    EXPECT_TRUE(r.world.overlapPoint({5, 0}).empty());

    // Switched off itself: the crate hangs where it is and nothing finds it.
    Vec3 at = crate.position();
    crate.setActive(false);
    r.step(10);
    // Compared exactly, without a margin, since nothing may write to the position while the entity
    // is off.
    EXPECT_EQ(crate.position(), at);
    EXPECT_TRUE(r.world.overlapPoint(at.xy()).empty());
}

// ---- queries -------------------------------------------------------------------------------------

TEST(PhysicsQuery, ARayHitsTheNearestSolidColliderOfItsLayerOnly) {
    Rig r;
    r.world.setLayers({"Block"}, {});
    // Boxes are 1 wide, so their faces lie 0.5 either side of x: other starts at 1, sensor at 1.5,
    // near at 2.5 and far at 5.5.
    auto place = [&](const char* name, float x, const char* layer, bool trigger) {
        Entity& e = r.entity(name, {x, 0});
        e.setLayer(layer);
        r.box(e, {1, 1}, trigger);
    };
    place("other", 1.5f, "Default", false);
    place("sensor", 2, "Block", true);
    place("near", 3, "Block", false);
    place("far", 6, "Block", false);
    place("behind", -3, "Block", false);
    // Shapes, trigger flags and layers were written after the components were added; one step
    // brings them into the world before the rays are cast.
    r.step();

    struct Case {
        Vec2 origin;
        Vec2 direction;
        float length;
        const char* layer;
        const char* hit;  // nullptr: no hit
        float distance;
    };
    // The ray of length 2 ends inside the sensor and short of near at 2.5, so it hits nothing. The
    // direction (2, 0) is not of length 1, yet the distance must be 5.5 - 4.5 = 1 in world units.
    // Water names no known layer and finds nothing.
    const Case cases[] = {
        {{0, 0}, {1, 0}, 10, "Block", "near", 2.5f}, {{0, 0}, {1, 0}, 2, "Block", nullptr, 0},
        {{0, 0}, {1, 0}, 10, "Default", "other", 1}, {{0, 0}, {-1, 0}, 10, "Block", "behind", 2.5f},
        {{4.5f, 0}, {2, 0}, 10, "Block", "far", 1},  {{0, 0}, {1, 0}, 10, "Water", nullptr, 0},
        {{0, 0}, {0, 1}, 10, "Block", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layer) + " from x=" + std::to_string(c.origin.x) +
                     " dx=" + std::to_string(c.direction.x) + " length " + std::to_string(c.length));
        std::optional<lh::RayHit> h = r.world.raycast(c.origin, c.direction, c.length, c.layer);
        if (!c.hit) {
            EXPECT_FALSE(h.has_value());
            continue;
        }
        ASSERT_TRUE(h.has_value());
        EXPECT_EQ(h->entity->name(), c.hit);
        EXPECT_EQ(h->collider, h->entity->get<Collider>());
        EXPECT_NEAR(h->distance, c.distance, 1e-3);
        // The expected point and normal use the unit direction: the hit lies the given distance
        // along it, and the face looks back at the ray's origin.
        Vec2 dir = c.direction.normalized();
        EXPECT_NEAR(h->point.x, c.origin.x + dir.x * c.distance, 1e-3);
        EXPECT_NEAR(h->normal.x, -dir.x, 1e-3);
    }
}

TEST(PhysicsQuery, OverlapPointFindsCompoundShapesTriggersAndScaledShapes) {
    Rig r;
    Entity& raft = r.entity("raft", {0, 0});
    // The child's circle is added before its parent has a body, so both this shape and the deck
    // first stand alone and have to be handed over.
    lh::CircleCollider& lamp = r.entity("lamp", {2, 0}, &raft).add<lh::CircleCollider>();
    lamp.radius = 0.5f;
    BoxCollider& deck = r.box(raft, {1, 1}, true);
    Body& body = r.body(raft, BodyType::Dynamic, 1, 0);  // added after its shapes: they move onto it
    r.record(raft);
    Entity& area = r.entity("area", {2, 5});
    BoxCollider& areaBox = r.box(area, {0.5f, 0.5f}, true);
    r.record(area);
    Entity& sign = r.entity("sign", {-3, 0});
    // Scaling turns the 1 by 1 board into 2 by 2, from x = -4 to -2 and y = -1 to 1. So (-3.9,
    // 0.9) is inside and (-4.1, 0) outside.
    sign.setLocalScale({2, 2, 1});
    BoxCollider& board = r.box(sign, {1, 1});
    r.step();

    EXPECT_EQ(lamp.attachedBody(), &body);
    EXPECT_EQ(deck.attachedBody(), &body);
    EXPECT_EQ(board.attachedBody(), nullptr);
    EXPECT_EQ(r.world.overlapPoint({2.3f, 0}), std::vector<Collider*>{&lamp});
    EXPECT_EQ(r.world.overlapPoint({0, 0}), std::vector<Collider*>{&deck});
    EXPECT_EQ(r.world.overlapPoint({-3.9f, 0.9f}), std::vector<Collider*>{&board});
    EXPECT_TRUE(r.world.overlapPoint({-4.1f, 0}).empty());

    // Carries the lamp to (2, 5), into the area, while the deck at (0, 5) stays clear of it.
    body.setPosition({0, 5});
    r.step();
    // The lamp's pair is heard on the body's entity too.
    EXPECT_EQ(r.log.count("area enter lamp"), 1);
    EXPECT_EQ(r.log.count("raft enter area"), 1);
    EXPECT_TRUE(lamp.overlapsPoint({2, 5}));
    EXPECT_FALSE(lamp.overlapsPoint({2, 0}));
    // The box reaches from the deck over the lamp and the area. The expected list follows the
    // order in which the colliders were added, and triggers are part of it.
    EXPECT_EQ(r.world.overlapBox({1, 5}, {3, 0.2f}), (std::vector<Collider*>{&lamp, &deck, &areaBox}));
    EXPECT_EQ(r.world.overlapBox({1, 5}, {3, 0.2f}, 0, "Default").size(), 3u);
    // A query for an unknown layer finds nothing, whereas an entity on an unknown layer counts as
    // Default.
    EXPECT_TRUE(r.world.overlapBox({1, 5}, {3, 0.2f}, 0, "Nowhere").empty());

    lamp.entity().setLocalPosition({0, 2, 0});  // a shape moved on its body follows
    // The body is at (0, 5), so the local offset (0, 2) puts the lamp at (0, 7), and its old place
    // must be empty.
    r.step();
    EXPECT_TRUE(lamp.overlapsPoint({0, 7}));
    EXPECT_FALSE(lamp.overlapsPoint({2, 5}));
}

TEST(PhysicsQuery, PolygonShapesAreCheckedAndReported) {
    struct Case {
        const char* name;
        std::vector<Vec2> points;
        // Polygons with too many points or without area must stay out of the world, while a dented
        // one is reported and still gets a shape.
        bool inWorld;
        const char* logged;  // part of the one expected debug-log line, or nullptr
        Vec2 inside;
        Vec2 outside;
    };
    const Case cases[] = {
        {"triangle", {{0, 0}, {2, 0}, {0, 2}}, true, nullptr, {0.5f, 0.5f}, {1.5f, 1.5f}},
        {"dented", {{0, 0}, {2, 0}, {0.5f, 0.5f}, {2, 2}, {0, 2}}, true, "not convex", {0.6f, 0.3f}, {3, 3}},
        {"too many",
         {{0, 0}, {1, 0}, {2, 0.2f}, {3, 0.6f}, {3.5f, 1.5f}, {3, 2.5f}, {2, 3}, {1, 3}, {0, 2}},
         false,
         "needs 3 to 8 points",
         {1, 1},
         {9, 9}},
        {"a line", {{0, 0}, {1, 1}, {2, 2}}, false, "no area", {1, 1}, {9, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lh::LogCapture logCapture;
        Rig r;
        Entity& e = r.entity(c.name, {0, 0});
        auto& poly = e.add<lh::PolygonCollider>();
        poly.points = c.points;  // filled in after adding, as code does
        // Two steps, so that a warning repeated every step would show up as a second line.
        r.step(2);
        EXPECT_EQ(poly.isInWorld(), c.inWorld);
        // For a rejected polygon this point lies within its outline or on its line, so finding it
        // would mean that a shape had been made after all.
        EXPECT_EQ(poly.overlapsPoint(c.inside), c.inWorld);
        EXPECT_FALSE(poly.overlapsPoint(c.outside));
        if (c.logged) {
            ASSERT_EQ(logCapture.lines().size(), 1u);
            EXPECT_NE(logCapture.lines()[0].find(c.logged), std::string::npos) << logCapture.lines()[0];
        } else {
            // The collider was added before its points were set, so that short moment must not be
            // logged either.
            EXPECT_TRUE(logCapture.lines().empty());
        }
    }
}

// ---- the spring --------------------------------------------------------------------------------------

TEST(PhysicsSpring, ReleasedBallPassesTheRestPointAQuarterPeriodLaterAndFliesOnWhenSwitchedOff) {
    Rig r;
    Entity& hook = r.entity("hook", {0, 0});
    Body& hookBody = r.body(hook, BodyType::Kinematic);
    // Starts 2 from the hook with a rest length of 1: the spring is stretched by 1 and the ball's
    // rest point is x = -1.
    Entity& ball = r.entity("ball", {-2, 0});
    Body& b = r.body(ball, BodyType::Kinematic, 1, 0);  // held
    r.box(ball, {0.2f, 0.2f});
    auto& spring = ball.add<lh::SpringJoint>();
    spring.setFrequency(2);
    spring.distance = 1;
    spring.connectedBody = &hookBody;
    EXPECT_FLOAT_EQ(spring.frequency(), 2);

    r.step(5);  // held: nothing moves, whatever the spring
    EXPECT_TRUE(spring.isConnected());
    EXPECT_FLOAT_EQ(b.position().x, -2);

    b.setBodyType(BodyType::Dynamic);  // let go
    int steps = 0;
    // Runs until the ball passes the rest point. The limit of 50 steps ends the loop if the spring
    // does not pull, and the check of the time then fails.
    while (b.position().x < -1 && steps < 50) {
        r.step();
        ++steps;
    }
    // At 2 swings a second a period is 0.5 s and a quarter of it 0.125 s, about 6 steps. The
    // margin of 0.03 s is one and a half steps, because only whole steps can be counted.
    float quarterPeriod = 1 / (4 * spring.frequency());
    EXPECT_NEAR(steps * kDt, quarterPeriod, 0.03f);
    // Pull length × angular frequency for an ideal spring; the solver's soft constraint loses
    // part of it at 50 steps a second (ω·dt = 0.25), hence the margin.
    float peak = 1 * 2 * lh::kPi * spring.frequency();
    // The peak is about 12.57 here, so the speed must lie between about 8.8 and 13.2.
    EXPECT_GT(b.velocity().x, 0.7f * peak);
    EXPECT_LT(b.velocity().x, 1.05f * peak);

    // The connection must end without a step. From here no force acts, so the ball keeps its speed
    // and covers 10 * 0.02 = 0.2 times that speed.
    spring.setEnabled(false);
    EXPECT_FALSE(spring.isConnected());
    Vec2 v = b.velocity();
    float x = b.position().x;
    r.step(10);
    EXPECT_NEAR(b.velocity().x, v.x, 1e-4);
    EXPECT_NEAR(b.position().x, x + 10 * kDt * v.x, 1e-3);

    // In the meantime the ball has flown through the hook, which has no shape, to somewhere near x
    // = 1. Moving on, it stretches the spring on that side and is slowed down.
    spring.setEnabled(true);
    EXPECT_TRUE(spring.isConnected());
    r.step(3);
    EXPECT_LT(b.velocity().x, v.x - 1);  // pulled back toward its rest length
}

TEST(PhysicsSpring, AutoDistanceTakesTheRestLengthFromTheBodies) {
    Rig r;
    Entity& hook = r.entity("hook", {0, 0});
    Body& hookBody = r.body(hook, BodyType::Static);
    Entity& ball = r.entity("ball", {0, -3});
    // Without gravity the ball hangs still only if the rest length equals its present distance; a
    // wrong length would pull or push it away within the 20 steps.
    Body& b = r.body(ball, BodyType::Dynamic, 1, 0);
    r.box(ball, {0.2f, 0.2f});
    auto& spring = ball.add<lh::SpringJoint>();
    spring.autoDistance = true;
    spring.connectedAnchor = {0.5f, 0};
    spring.connectedBody = &hookBody;
    r.step(20);
    // The length runs from the ball at (0, -3) to the anchor at (0.5, 0), so it is the root of
    // 0.25 + 9, about 3.04, and not the plain 3 between the centres.
    EXPECT_NEAR(spring.distance, std::sqrt(0.25f + 9), 1e-4);
    EXPECT_NEAR(b.position().y, -3, 1e-4);
    EXPECT_NEAR(spring.currentLength(), spring.distance, 1e-4);
}

// ---- data ------------------------------------------------------------------------------------------

TEST(PhysicsData, ASceneFromDataGetsWorkingBodiesShapesAndSpring) {
    Rig r;
    lh::TypeRegistry types;
    lh::registerPhysicsTypes(types);
    lh::AssetLibrary assets{"", types};
    r.services.types = &types;
    r.services.assets = &assets;
    r.world.setLayers({"Block"}, {});
    assets.loadSceneText(r.scene, R"({"entities": [
        {"name": "Hook", "components": [{"type": "Body", "bodyType": "kinematic"}]},
        {"name": "Ball", "position": [0, -3], "components": [
            {"type": "Body", "mass": 2, "gravityScale": 0, "fixedRotation": true, "linearDamping": 0},
            {"type": "CircleCollider", "radius": 0.25, "offset": [0, 0]},
            {"type": "SpringJoint", "connectedBody": "Hook", "frequency": 2, "dampingRatio": 0.5,
             "autoDistance": true, "anchor": [0, 0], "connectedAnchor": [0.5, 0]}]},
        {"name": "Wall", "layer": "Block", "position": [3, -3],
         "components": [{"type": "BoxCollider", "size": [1, 4], "offset": [0.5, 0], "isTrigger": false}]},
        {"name": "Area", "position": [0, -3],
         "components": [{"type": "PolygonCollider", "isTrigger": true, "points": [[-1, -1], [1, -1], [0, 1]]}]}
    ]})",
                         "scenes/test.json");
    r.step();

    Entity* ball = r.scene.findByName("Ball");
    Entity* hook = r.scene.findByName("Hook");
    ASSERT_TRUE(ball && hook);
    auto* spring = ball->get<lh::SpringJoint>();
    ASSERT_NE(spring, nullptr);
    EXPECT_TRUE(must(hook->get<Body>()).isKinematic());
    EXPECT_TRUE(spring->isConnected());
    EXPECT_FLOAT_EQ(spring->frequency(), 2);
    EXPECT_NEAR(spring->distance, std::sqrt(0.25f + 9), 1e-4);

    Body& b = must(ball->get<Body>());
    b.addImpulse({2, 0});
    EXPECT_NEAR(b.velocity().x, 1, 1e-5);  // mass 2

    std::optional<lh::RayHit> h = r.world.raycast({0, -3}, {1, 0}, 10, "Block");
    ASSERT_TRUE(h.has_value());
    EXPECT_EQ(h->entity->name(), "Wall");
    EXPECT_NEAR(h->distance, 3, 1e-3);

    std::vector<Collider*> under = r.world.overlapPoint({0, -3});
    ASSERT_EQ(under.size(), 2u);
    EXPECT_EQ(&under[0]->entity(), ball);
    EXPECT_TRUE(under[1]->isTrigger);

    try {
        assets.loadSceneText(
            r.scene, R"({"entities": [{"name": "X", "components": [{"type": "Body", "bodyType": "floating"}]}]})",
            "scenes/bad.json");
        ADD_FAILURE() << "an unknown body type must stop loading";
    } catch (const lh::LoadError& e) {
        EXPECT_NE(std::string(e.what()).find("unknown value \"floating\" (one of: dynamic, kinematic, static)"),
                  std::string::npos)
            << e.what();
    }
}

// ---- lifetime -------------------------------------------------------------------------------------

// Entities switched off leave what a step walks and their bodies leave the Box2D world; switched
// on again, their bodies come back with their speed and their spring. Destroyed ones leave every
// list, so a long run of made and destroyed chunks keeps the lists as short as what is alive.
TEST(PhysicsLifetime, SwitchedOffBodiesLeaveTheWorldAndComeBackAsTheyWere) {
    Rig r;
    // A chunk's platforms, each with a point marker lying on it: two static shapes that overlap.
    auto platform = [&r](const char* name, Vec2 at) -> Entity& {
        Entity& e = r.entity(name, at);
        r.box(e, {2, 1});
        // As a child, the marker is switched off and destroyed together with its platform. It
        // spans y = 0.25 to 0.75 and so overlaps the platform's top at 0.5.
        Entity& marker = r.scene.createEntity("marker", &e);
        marker.setLocalPosition({0, 0.5f, 0});
        r.box(marker, {0.5f, 0.5f}, true);
        return e;
    };
    std::vector<Entity*> chunk;
    for (int i = 0; i < 20; ++i)
        chunk.push_back(&platform("platform", {static_cast<float>(i) * 3, 0}));
    Entity& hook = r.entity("hook", {0, 10});
    r.body(hook, BodyType::Kinematic);
    Entity& ball = r.entity("ball", {0, 8});
    Body& ballBody = r.body(ball, BodyType::Dynamic, 1, 0);
    r.box(ball, {0.5f, 0.5f});
    // The spring sits on the hook, which stays on, while the ball at its other end is switched
    // off: the joint must cope with losing its partner.
    lh::SpringJoint& spring = hook.add<lh::SpringJoint>();
    spring.connectedBody = &ballBody;
    spring.setFrequency(2);
    r.step();
    ASSERT_TRUE(spring.isConnected());
    // The 41 colliders are 20 platforms, 20 markers and the ball's box. The box shares the ball's
    // body, while the other 40 each need a Box2D body of their own. Platforms are 3 apart and 2
    // wide, so the only trigger pairs are each platform with its own marker.
    const lh::PhysicsWorld::Counts full = r.world.counts();
    EXPECT_EQ(full.liveBodies, 2u);
    EXPECT_EQ(full.liveColliders, 41u);
    EXPECT_EQ(full.box2dBodies, 42u);  // the two bodies and the 40 shapes standing on their own
    EXPECT_EQ(full.triggerPairs, 20u);

    for (Entity* e : chunk)
        e->setActive(false);
    // Set just before the ball is switched off, so the speed has to be kept outside the simulation
    // until the ball returns.
    ballBody.setVelocity({0.5f, 0});
    ball.setActive(false);
    r.step();
    const lh::PhysicsWorld::Counts off = r.world.counts();
    EXPECT_EQ(off.liveBodies, 1u);
    EXPECT_EQ(off.liveColliders, 0u);
    EXPECT_EQ(off.box2dBodies, 1u);
    // The plain count still includes shapes that are switched off, as they may come back; only the
    // live counts and the Box2D bodies go down.
    EXPECT_EQ(off.colliders, 41u);
    EXPECT_EQ(off.triggerPairs, 0u);
    EXPECT_FALSE(spring.isConnected());

    ball.setActive(true);
    chunk[0]->setActive(true);
    r.step();
    EXPECT_TRUE(spring.isConnected());
    EXPECT_GT(ballBody.velocity().x, 0.4f);  // its speed came back with it; the spring barely pulled yet
    // The hook, the ball, and the first platform with its marker.
    EXPECT_EQ(r.world.counts().box2dBodies, 4u);
    EXPECT_EQ(r.world.counts().triggerPairs, 1u);

    // Each round makes and destroys a platform with its marker; every second one is switched off
    // first, so removal is tried from both states. Anything left behind would add up over 200
    // rounds and show in the counts below.
    for (int round = 0; round < 200; ++round) {
        Entity& e = platform("spawned", {0, -5});
        r.step();
        if (round % 2) e.setActive(false);
        r.step();
        r.scene.destroy(&e);
        r.scene.endFrame();
    }
    for (size_t i = 1; i < chunk.size(); ++i)
        r.scene.destroy(chunk[i]);
    r.scene.endFrame();
    r.step();
    const lh::PhysicsWorld::Counts after = r.world.counts();
    // What remains is the first platform, its marker and the ball's box. The other 19 platforms
    // were destroyed while switched off and must have taken their markers with them.
    EXPECT_EQ(after.colliders, 3u);
    EXPECT_EQ(after.liveColliders, 3u);
    EXPECT_EQ(after.liveBodies, 2u);
    EXPECT_EQ(after.box2dBodies, 4u);
    EXPECT_EQ(after.triggerPairs, 1u);
}

TEST(PhysicsLifetime, ComponentsSurviveMissingOrVanishedWorlds) {
    {  // never awoken
        // Plain objects without an entity: asking for their state and destroying them at the end
        // of the block must work with no world behind them.
        Body b;
        BoxCollider c;
        lh::SpringJoint j;
        EXPECT_FALSE(c.isInWorld());
        EXPECT_FALSE(b.isAwake());
    }
    {  // a scene without a physics world
        lh::LogCapture logCapture;
        lh::Services s;
        lh::Scene scene(s);
        Entity& e = scene.createEntity("lonely");
        e.add<Body>();
        auto& c = e.add<BoxCollider>();
        EXPECT_FALSE(c.isInWorld());
        // One line from each of the two components, which shows that the missing world is reported
        // and does not stop the scene.
        EXPECT_EQ(logCapture.lines().size(), 2u);
    }
    {  // the world goes first
        lh::Services s;
        // Held by a pointer so that the world can be destroyed in the middle of the test, while
        // the scene and its components live on.
        auto world = std::make_unique<lh::PhysicsWorld>();
        s.physics = world.get();
        lh::Scene scene(s);
        Entity& e = scene.createEntity("crate");
        Body& b = e.add<Body>();
        auto& c = e.add<BoxCollider>();
        e.add<lh::SpringJoint>().connectedBody = &b;
        EXPECT_TRUE(c.isInWorld());
        // The components have to notice that the world is gone, since the questions below and
        // their own removal would otherwise reach into destroyed memory.
        world.reset();
        EXPECT_FALSE(c.isInWorld());
        EXPECT_FALSE(b.isAwake());
        scene.destroy(&e);
        scene.endFrame();
        EXPECT_EQ(scene.entityCount(), 0u);
    }
}

}  // namespace
