#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Math.h"

namespace lh {

class Body;
class Collider;
class Entity;
class Scene;
class SpringJoint;
struct PhysicsSnapshot;

struct RayHit {
    Collider* collider = nullptr;
    Entity* entity = nullptr;
    Vec2 point;
    Vec2 normal;
    float distance = 0;
};

/// The 2D physics world: bodies, colliders, the spring joint, the layer table, queries and
/// the events of each fixed step.
///
/// One `step` is one fixed step of 0.02 s:
///  1. bodies whose entity was moved by code (or whose ancestor moved) are teleported there;
///     kinematic and static bodies and stand-alone colliders thereby follow their entity (a
///     stand-alone trigger that keeps moving is followed by its tests and queries alone, its
///     library body catching up once it stands still: the library makes no contacts for it);
///  2. the simulation advances;
///  3. entities of dynamic bodies (and of kinematic bodies that moved under a velocity) are
///     put where their bodies went, parents before children;
///  4. events go to every active, enabled behaviour on the entities involved (the collider's
///     entity, and the body's entity when the collider sits on a child), in this order:
///     collision enter, collision exit, trigger enter, trigger stay, trigger exit.
///
/// Triggers. A pair of overlapping colliders of which at least one is a trigger gets
/// `onTriggerEnter` in the first step it overlaps, `onTriggerStay` in every later step while
/// it still overlaps (not in the step of the enter), whatever the bodies' types, speed or
/// sleep, and `onTriggerExit` once when it no longer does. Both sides hear of it, each getting
/// the other collider; trigger–trigger pairs and pairs of two static shapes count too. Shapes
/// of one body never pair with each other.
///
/// Removal. When a collider leaves the world (its entity is deactivated or destroyed) its
/// open pairs end at once: the other side gets `onTriggerExit` / `onCollisionExit` right then
/// if it is still active (from inside an event handler: as soon as that event has reached all
/// of its listeners, so each listener hears enter before exit); the leaving side hears nothing.
/// An exit carries no contact point or normal.
///
/// Events of a pair whose entity was destroyed (pending removal) are skipped.
///
/// Cost. A step walks only the bodies of active entities and the colliders that want their
/// shape in the world, never those switched off or destroyed. The body of an entity switched
/// off leaves the Box2D world at the next step and comes back, with its speed, when the entity
/// is switched on. A trigger pair is looked at again only when one of its shapes moved, was
/// rebuilt or changed layer; two shapes that stay where they are keep their pair (and its
/// stays) without being tested again.
class PhysicsWorld {
public:
    static constexpr int kMaxLayers = 16;

    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    Vec2 gravity() const;
    void setGravity(Vec2 g);
    /// The three-dimensional gravity setting read by the aim line; it moves nothing.
    Vec3 generalGravity() const { return generalGravity_; }
    void setGeneralGravity(Vec3 g) { generalGravity_ = g; }

    /// Replaces the layer table: up to 16 layers, "Default" always first whether listed or
    /// not. Every pair of layers collides unless listed in `ignoredPairs`. A collider whose
    /// entity names an unknown layer is treated as "Default" (one debug-log line per name).
    void setLayers(std::vector<std::string> names, std::vector<std::pair<std::string, std::string>> ignoredPairs);
    const std::vector<std::string>& layerNames() const;
    /// Index in the table, or -1.
    int layerIndex(std::string_view name) const;
    bool layersCollide(int a, int b) const;

    /// One fixed step of 0.02 s for the bodies of `scene` (see above).
    void step(Scene& scene);

    /// The nearest solid collider of exactly `layer` that the segment from `origin` along
    /// `direction` for `length` world units enters. Triggers are skipped, and so is a shape
    /// the ray starts inside. An unknown layer hits nothing (one debug-log line per name).
    std::optional<RayHit> raycast(Vec2 origin, Vec2 direction, float length, std::string_view layer) const;
    /// Every collider (triggers included) containing the point, oldest first.
    std::vector<Collider*> overlapPoint(Vec2 p) const;
    /// Every collider (triggers included) overlapping the box, oldest first; `layer` limits it
    /// to one layer when not empty.
    std::vector<Collider*> overlapBox(Vec2 center, Vec2 size, float angleDegrees = 0,
                                      std::string_view layer = {}) const;

    /// The bodies now in the simulation, their shapes, state and springs, as plain data.
    PhysicsSnapshot snapshot() const;
    /// While on, each step times the physics library's own step inside it (benchmarks: what the
    /// library costs in the world the game has grown, beside a world rebuilt from a snapshot),
    /// and each part of the step around it.
    void setTimingLibraryStep(bool on) { timingLibraryStep_ = on; }
    /// The library's share of the last step, in microseconds, while timing is on.
    double lastLibraryStepMicros() const { return lastStepParts_.library; }
    /// The parts of the last step in the order they run, in microseconds, while timing is on.
    struct StepParts {
        double bodies = 0;    // bodies put where code moved their entities (phase 1)
        double shapes = 0;    // colliders rebuilt or moved, the spring, the poses kept (phase 1)
        double library = 0;   // the library's own step (phase 2)
        double entities = 0;  // entities put where their bodies went (phase 3)
        double pairs = 0;     // touching and trigger pairs found (phase 4)
        double events = 0;    // the events delivered (phase 4)
    };
    const StepParts& lastStepParts() const { return lastStepParts_; }

    /// What the world holds and what a step walks.
    struct Counts {
        size_t box2dBodies = 0;    // in the Box2D world, own bodies of stand-alone colliders included
        size_t liveBodies = 0;     // bodies of active entities, walked each step
        size_t liveColliders = 0;  // colliders that want their shape in the world, walked each step
        size_t colliders = 0;      // every collider not yet destroyed, active or not
        size_t triggerPairs = 0;   // open pairs with a trigger
        uint64_t overlapTests = 0;  // exact shape overlap tests for triggers, since the start
        uint64_t codeMoves = 0;     // bodies and stand-alone shapes teleported where code put them, since the start
    };
    Counts counts() const;

private:
    friend class Body;
    friend class Collider;
    friend class SpringJoint;
    struct Impl;
    struct ShapeBuilder;
    struct ContactTracker;

    // Called by the components.
    void addBody(Body& b);
    void removeBody(Body& b, bool reattachColliders);
    void bodyEnabled(Body& b);
    void bodyDisabled(Body& b);
    void unparkBody(Body& b);
    /// Code moved the body: what its shapes overlap is looked at again.
    void bodyMoved(Body& b);
    void addCollider(Collider& c);
    void removeCollider(Collider& c, bool notify);
    void attach(Collider& c, bool reportErrors);
    void detach(Collider& c, bool notify);
    void addJoint(SpringJoint& j);
    void removeJoint(SpringJoint& j);
    void syncJoint(SpringJoint& j);
    /// `step`, with each part timed into `lastStepParts_` when `kTimed`.
    template <bool kTimed>
    void runStep();

    std::unique_ptr<Impl> impl_;
    Vec3 generalGravity_{0, -9.81f, 0};
    bool timingLibraryStep_ = false;
    StepParts lastStepParts_;
};

}  // namespace lh
