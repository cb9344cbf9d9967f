#pragma once
// Private to the physics implementation files: the open pairs of colliders and their events.
#include <box2d/box2d.h>

#include <array>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/detail/Box2dSupport.h"

namespace lh {

/// Tracks which solid colliders touch and which pairs with a trigger overlap, step by step,
/// and raises collision enter and exit and trigger enter, stay and exit from the changes.
/// Box2D's callbacks only record; the game's handlers run in `dispatch`, after the step.
///
/// Touching pairs come from Box2D's contacts. Trigger pairs are kept by the tracker itself,
/// since Box2D makes no contact between two bodies that are not dynamic: a pair's overlap can
/// only change when one of its colliders moved, was rebuilt or changed layer (it is "dirty"),
/// so each step only the dirty colliders look for what they overlap, and every other open pair
/// simply stays.
struct PhysicsWorld::ContactTracker : b2ContactListener {
    /// `masks`: the world's layer table, bit b of masks[a] set when layers a and b meet.
    explicit ContactTracker(const std::array<uint16_t, PhysicsWorld::kMaxLayers>& masks);

    /// Set by the world around Box2D's step: only contacts begun there describe a collision.
    bool inStep = false;
    void BeginContact(b2Contact* c) override;

    /// The collider's shape may now overlap other things than before: it looks again after
    /// the next step.
    void markDirty(Collider& c);
    /// Keeps the count of shapes and of trigger shapes per layer in step with `c` as it now
    /// stands in the world. Call after its shape is built, destroyed or moved to another layer.
    /// A shape the library destroyed behind our back stays counted until then, which only
    /// costs a query.
    void countShape(Collider& c);
    /// True if some shape in the world (with `sensorsOnly`, some trigger) is on a layer that
    /// meets `layer`.
    bool meetsAny(int layer, bool sensorsOnly) const;
    /// The collider leaves the world's lists.
    void forget(Collider& c);

    /// After the step: new touching pairs raise enter, pairs that no longer touch raise exit.
    void collectContacts(b2World& world);
    /// After the step: the trigger overlaps of the dirty colliders, stays for the rest.
    void collectTriggers(b2World& world);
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

    /// Where the collider's shape is and its box there: where code last put it when it is adrift,
    /// else where the library has it.
    static b2Transform placementOf(const Collider& c);
    static b2AABB boxOf(const Collider& c);
    /// The trigger on a body of its own is now where its entity is, its body left behind.
    void setAdrift(Collider& c);
    /// Its body is where the shape is again (or gone): it leaves the list.
    void endAdrift(Collider& c);
    /// The triggers adrift: the library's tree does not know where they are, so every search of
    /// it also looks through these.
    std::vector<Collider*> adrift;
    /// Takes the triggers adrift out of what a search of the tree over `box` found, and adds
    /// those whose box, where they are, meets it.
    void searchAdrift(const b2AABB& box, std::vector<b2Fixture*>& found) const;

    size_t openTriggerPairs() const { return triggerSlots.size(); }
    uint64_t overlapTests = 0;
    /// Shapes and trigger shapes in the world on each layer, and the layers that have any.
    struct LayerCount {
        std::array<int, PhysicsWorld::kMaxLayers> onLayer{};
        uint32_t layers = 0;
        void move(int layer, int by);
    };
    LayerCount shapesByLayer, sensorsByLayer;
    /// The colliders counted on each layer: where only a few shapes could pair with a moved
    /// one (the frog, a dead body), they are tested directly instead of through the tree.
    std::array<std::vector<Collider*>, PhysicsWorld::kMaxLayers> collidersOnLayer;
    /// The trigger shapes among them: all a moved solid shape can pair with, so the frog among
    /// many platforms still tests the few course triggers directly.
    std::array<std::vector<Collider*>, PhysicsWorld::kMaxLayers> sensorsOnLayer;

private:
    // An open touching pair; `a` has the smaller id. An ordered map keeps the order of exit
    // events the same from run to run.
    struct Pair {
        Collider* a;
        Collider* b;
        uint64_t seen;
    };
    // An open trigger pair, in a pool with stable slots; `serial` changes when the slot is
    // freed, so an event of a pair that ended meanwhile is recognised without a lookup.
    struct TriggerPair {
        Collider* a = nullptr;
        Collider* b = nullptr;
        uint64_t key = 0;
        // Events of one kind go out in this order: by the trigger side's id, then the other's.
        uint64_t order = 0;
        uint64_t seen = 0;
        uint64_t lookedAt = 0;  // the step a dirty side looked for it
        uint32_t serial = 0;
        bool open = false;
    };
    // How each contact of this step began, seen from `a` (the smaller id).
    struct Contact {
        Vec2 point;
        Vec2 normal;  // from a toward b
        Vec2 velA;
        Vec2 velB;
    };
    // In the order of dispatch; kind k is Behaviour::PhysicsEvent 1 << k.
    enum Kind { CollisionEnter, CollisionExit, TriggerEnter, TriggerStay, TriggerExit, kKinds };
    struct Event {
        uint64_t key;
        Collider* a;
        Collider* b;
        Contact contact;
        uint32_t slot = 0;  // trigger pairs: the pool slot and its serial
        uint32_t serial = 0;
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
    static void deliver(Collider& self, uint8_t kind, F&& fn);
    static void gatherListeners(Collider& self);
    static bool listensTo(Collider& self, uint8_t kind);
    bool stillOpen(const Event& ev) const;
    bool stillOpenTrigger(const Event& ev) const;
    void deliverEvent(int kind, const Event& ev);
    void flushRemovalExits();
    void lookFrom(b2World& world, Collider& d);
    uint32_t openTrigger(Collider* a, Collider* b, uint64_t key);
    void closeTrigger(uint32_t slot);

    /// `PhysicsWorld::layersCollide`, here where the search for overlaps asks it of every
    /// shape it meets.
    bool layersMeet(int a, int b) const {
        if (a < 0 || b < 0 || a >= PhysicsWorld::kMaxLayers || b >= PhysicsWorld::kMaxLayers) return false;
        return (masks[a] >> b) & 1u;
    }
    /// The layers that `layer` meets, one bit each.
    uint32_t layersMetBy(int layer) const {
        return layer < 0 || layer >= PhysicsWorld::kMaxLayers ? 0u : masks[layer];
    }

    const std::array<uint16_t, PhysicsWorld::kMaxLayers>& masks;
    std::map<uint64_t, Pair> touchingPairs;
    uint64_t stamp = 0;
    std::map<uint64_t, Contact> starts;

    std::vector<TriggerPair> triggerPool;
    std::vector<uint32_t> freeSlots;
    std::unordered_map<uint64_t, uint32_t> triggerSlots;  // key -> slot, open pairs only
    std::vector<uint32_t> triggerOrder;                   // open pairs by `order`
    std::vector<uint32_t> freshTriggers;                  // opened in this step
    std::vector<Collider*> dirty;
    FixtureQuery query;
    std::vector<uint32_t> scratchOrder;

    std::array<std::vector<Event>, kKinds> events;
    std::array<std::vector<Event>, kKinds> delivering;
    std::vector<RemovalExit> removalExits;
    int dispatchDepth = 0;
};

}  // namespace lh
