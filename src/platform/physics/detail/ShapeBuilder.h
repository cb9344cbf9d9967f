#pragma once
// Private to the physics implementation files: colliders as Box2D fixtures.
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/physics/PhysicsWorld.h"

class b2World;

namespace lh {

/// Turns each collider into a fixture on its nearest body (or on a static body of its own),
/// placed by the transforms between the two entities, and rebuilds it when the shape, the
/// trigger flag, the body or that placement changes.
struct PhysicsWorld::ShapeBuilder {
    ShapeBuilder(const PhysicsWorld& owner, b2World& world, std::unordered_set<std::string>& reportedLayers,
                 ContactTracker& contacts);

    /// The body of the collider's entity or of its nearest ancestor that has one.
    static Body* nearestBody(const Collider& c);
    /// The collider's layer index from its entity's layer; an unknown name is Default
    /// (reported once per name).
    void resolveLayer(Collider& c) const;
    /// Removes the collider's Box2D objects; its open pairs stay (a rebuild keeps them).
    void destroyShape(Collider& c);
    /// `report`: an invalid shape or a hull in place of the points goes to the debug log.
    void buildShape(Collider& c, bool report);
    /// Before a step: rebuilds what changed, refilters a new layer, moves a stand-alone body.
    /// `bodiesChanged`: a body came or went since the last step, so the nearest one is looked
    /// for again even where the entity's ancestry is as it was.
    void syncCollider(Collider& c, bool bodiesChanged);
    /// `syncCollider` for each of `live`, in order. Most colliders stand as they were built;
    /// those are told apart by a short look that leaves the full one to the rest.
    void syncLive(const std::vector<Collider*>& live, bool bodiesChanged);
    /// Bodies of their own teleported after their stand-alone shapes (a trigger's once it stands
    /// still), since the start.
    uint64_t codeMoves = 0;

private:
    /// What a short look at a collider finds, bodies aside.
    enum class Look {
        AsBuilt,  // same entity chain and transform versions, fields and layers: nothing to do
        Carried,  // as built but for the transform versions of its chain, summed in `version`
        Changed,  // anything else: `syncCollider` looks at it in full
    };
    static Look look(const Collider& c, uint64_t& version);
    static bool fieldsAsBuilt(const Collider& c);
    /// `buildShape` for a collider whose nearest body is already known to be `nearest` (its
    /// entity and ancestors are those last seen and no body came or went); with `layerKnown`,
    /// its layer is also as last read.
    void rebuildShape(Collider& c, Body* nearest, bool layerKnown);
    void buildOn(Collider& c, Body* body, bool report, bool layerKnown);
    /// `syncCollider` for a collider whose look found it carried.
    void follow(Collider& c, uint64_t version);
    /// The collider's own body follows its entity: a trigger's is left adrift, a solid one's
    /// teleported.
    void moveOwnBody(Collider& c, uint64_t version);
    /// A trigger adrift that stood still for a step: its body is moved to it.
    void settle(Collider& c);
    static void rememberChain(Collider& c);
    /// True if the entity and its ancestors are those remembered; `version` is their summed
    /// transform version either way.
    static bool chainIsAsBefore(const Collider& c, uint64_t& version);

    const PhysicsWorld& owner_;
    b2World& world_;
    std::unordered_set<std::string>& reportedLayers_;
    ContactTracker& contacts_;
};

}  // namespace lh
