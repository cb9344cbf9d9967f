#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

class b2Body;
class b2Fixture;

namespace lh {

class Behaviour;
class Body;
class Entity;
class PhysicsWorld;

/// The geometry of a collider in its entity's local frame, before the entity's scale.
struct ColliderShape {
    enum class Kind { Box, Circle, Polygon };
    Kind kind = Kind::Box;
    Vec2 offset;
    Vec2 size;                 // box
    float radius = 0;          // circle
    std::vector<Vec2> points;  // polygon, convex, 3 to 8 points
    bool operator==(const ColliderShape&) const = default;
};

/// A shape of the 2D world on an entity: solid, or a trigger area that reports what overlaps
/// it. Its collision layer is the entity's layer. It belongs to the nearest Body on its own
/// entity or an ancestor; with none, it stands on a static body of its own that follows the
/// entity. The entity's scale scales the shape (a circle by the larger axis).
///
/// Field changes (shape, isTrigger, the entity's layer, moving relative to its body) reach the
/// world at the next step.
class Collider : public Component {
public:
    ~Collider() override;

    bool isTrigger = false;

    virtual ColliderShape shape() const = 0;
    /// True if `shape()` would equal `s`; checked every step, so it copies nothing.
    virtual bool hasShape(const ColliderShape& s) const = 0;

    /// Takes the shape out of the world while its entity stays active (a platform that gives
    /// way), and puts it back. Open pairs end at once as on deactivation: the other side hears
    /// the exit, this side does not. Kept while the entity is inactive; on by default.
    void setEnabled(bool on);
    bool enabled() const { return enabled_; }

    /// True if the world point lies inside the shape as the world last placed it.
    bool overlapsPoint(Vec2 worldPoint) const;
    /// The body this collider is a shape of; nullptr when it stands on its own static body
    /// or is not in the world.
    Body* attachedBody() const { return body_; }
    /// True while the shape is in the world (active entity, valid shape).
    bool isInWorld() const { return fixture_ != nullptr; }
    /// Index of its layer in the world's table (0 = "Default").
    int layerIndex() const { return layerIndex_; }

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

protected:
    Collider() = default;
    /// `kind`: the kind every `shape()` of this class has, so the world's per-step look at a
    /// box or a circle compares its fields without a virtual call.
    explicit Collider(ColliderShape::Kind kind) : kind_(kind), kindKnown_(true) {}

private:
    friend class PhysicsWorld;
    void release();

    // What the world's short look at every collider reads each step, kept together so that look
    // touches few cache lines.
    ColliderShape::Kind kind_ = ColliderShape::Kind::Box;
    bool kindKnown_ = false;      // `kind_` was given
    bool wanted_ = false;         // should have its shape in the world: enabled and active
    bool builtTrigger_ = false;   // `isTrigger` when the fixture was built
    bool shapeChecked_ = false;   // the shape has been validated with error reporting
    int chainLength_ = -1;        // entries of `chain_`; -1: not known
    Body* nearest_ = nullptr;     // the nearest Body up the chain as last seen
    Body* body_ = nullptr;        // the Body it is a shape of
    b2Body* ownBody_ = nullptr;   // its own static body when no Body is above it
    uint64_t layerSeen_ = 0;      // Entity::layersChanged() when `layerName_` was read
    uint64_t chainVersion_ = 0;   // summed transform versions of `chain_` when last looked at
    uint64_t syncedVersion_ = 0;  // own static body: entity transform version it matches
    // The geometry the fixture was built from, to notice changes.
    ColliderShape built_;
    // The entity and its ancestors as last seen, with the sum of their transform versions: while
    // neither changes, the nearest body and the shape's place on it are as they were.
    static constexpr int kChainDepth = 8;
    const Entity* chain_[kChainDepth] = {};

    PhysicsWorld* world_ = nullptr;
    uint32_t id_ = 0;  // stable name of this collider in pair keys
    bool enabled_ = true;
    b2Fixture* fixture_ = nullptr;
    // Where the fixture was built, to notice changes.
    Vec2 builtPos_;         // entity position in the body's frame
    float builtAngle_ = 0;  // entity rotation relative to the body, degrees
    Vec2 builtScale_{1, 1};
    std::string layerName_;
    int layerIndex_ = 0;
    // A trigger on a body of its own that code keeps moving is left where it was in the library's
    // world, which makes no contacts for it: its place is kept here, and every test and query of
    // the world reads it from here until it stands still again (see `ShapeBuilder`).
    bool adrift_ = false;
    float placedX_ = 0, placedY_ = 0, placedSin_ = 0, placedCos_ = 1;
    float placedBox_[4] = {};  // its box there: lower x and y, upper x and y
    size_t adriftSlot_ = 0;    // its place in the world's list of such shapes

    bool live_ = false;   // in the world's list of colliders walked each step
    bool dirty_ = false;  // its overlaps are looked for again after the next step
    int countedLayer_ = -1;        // the layer it is counted on as a shape, -1: none
    size_t layerSlot_ = 0;         // its place in the list of that layer's colliders
    int countedSensorLayer_ = -1;  // the layer it is counted on as a trigger shape, -1: none
    size_t sensorSlot_ = 0;        // its place in the list of that layer's trigger shapes
    std::vector<uint32_t> triggerSlots_;  // its open trigger pairs
    // The behaviours that hear of its events, gathered again once a component has been added
    // anywhere or the collider moved to another body; `listens_` is the events they handle.
    std::vector<Behaviour*> listeners_;
    const Body* listenersBody_ = nullptr;
    uint64_t listenersAt_ = 0;  // Entity::componentsAdded() when gathered
    bool listenersKnown_ = false;
    uint8_t listens_ = 0;

public:
    /// The fields every collider's data sets, by their keys (after the shape's own).
    template <class Fields>
    static void describe(Fields& f) {
        f.field("isTrigger", &Collider::isTrigger);
    }
};

}  // namespace lh
