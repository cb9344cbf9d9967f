#pragma once
// Private to the physics implementation files: the open pairs of colliders and their events.
#include <box2d/box2d.h>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/physics/PhysicsWorld.h"

namespace lh {

/// Tracks which solid colliders touch and which pairs with a trigger overlap, step by step,
/// and raises collision enter and exit and trigger enter, stay and exit from the changes.
/// Box2D's callbacks only record; the game's handlers run in `dispatch`, after the step.
struct PhysicsWorld::ContactTracker : b2ContactListener {
    explicit ContactTracker(const PhysicsWorld& owner);

    /// Set by the world around Box2D's step: only contacts begun there describe a collision.
    bool inStep = false;
    void BeginContact(b2Contact* c) override;

    /// After the step: new touching pairs raise enter, pairs that no longer touch raise exit.
    void collectContacts(b2World& world);
    /// After the step: every trigger's overlaps by query, whatever the bodies' speed or sleep.
    void collectTriggers(b2World& world, const std::vector<Collider*>& colliders);
    /// Delivers the events collected, kind by kind in the documented order.
    void dispatch();

    // Ends every open pair of `c`; returns the far sides with the kind of pair.
    struct Survivor {
        Collider* other;
        bool trigger;
        Vec2 velOther;
    };
    std::vector<Survivor> dropPairs(Collider& c);
    /// The far sides of the pairs `gone` ended hear their exit: now, or from inside an event
    /// handler once the current event has reached all of its listeners.
    void reportRemoval(Collider& gone, const std::vector<Survivor>& survivors, Vec2 velGone);

    static Vec2 velocityOf(const Collider& c);

private:
    // Open pairs by key; `a` has the smaller id. Ordered maps keep the order of exit events
    // the same from run to run.
    struct Pair {
        Collider* a;
        Collider* b;
        uint64_t seen;
    };
    // How each contact of this step began, seen from `a` (the smaller id).
    struct Contact {
        Vec2 point;
        Vec2 normal;  // from a toward b
        Vec2 velA;
        Vec2 velB;
    };
    enum Kind { CollisionEnter, CollisionExit, TriggerEnter, TriggerStay, TriggerExit, kKinds };
    struct Event {
        uint64_t key;
        Collider* a;
        Collider* b;
        Contact contact;
    };
    // Exits of pairs ended by a collider leaving the world.
    struct RemovalExit {
        Collider* survivor;
        Collider* gone;
        bool trigger;
        Vec2 velSurvivor;
        Vec2 velGone;
    };

    static Contact describe(b2Contact* c);
    template <class F>
    static void deliver(Collider& self, F&& fn);
    bool stillOpen(const std::map<uint64_t, Pair>& pairs, const Event& ev) const;
    void deliverEvent(int kind, const Event& ev);
    void flushRemovalExits();

    const PhysicsWorld& owner;
    std::map<uint64_t, Pair> triggerPairs;
    std::map<uint64_t, Pair> touchingPairs;
    uint64_t stamp = 0;
    std::map<uint64_t, Contact> starts;
    std::array<std::vector<Event>, kKinds> events;
    std::vector<RemovalExit> removalExits;
    int dispatchDepth = 0;
};

}  // namespace lh
