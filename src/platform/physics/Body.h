#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

class b2Body;

namespace lh {

class Collider;
class Entity;
class PhysicsWorld;

enum class BodyType { Dynamic, Kinematic, Static };

template <class E>
struct EnumNames;
template <>
struct EnumNames<BodyType> {
    static const std::vector<std::string>& names();  // "dynamic", "kinematic", "static"
};

/// A rigid body of the 2D world on this entity. Colliders on this entity and on descendants
/// without a body of their own are its shapes.
///
/// The data fields below may be written at any time; a change reaches the physics world at
/// the next step (setBodyType applies at once). The entity and the body mirror each other:
/// after each step the entity of a dynamic body is put where the body went, and an entity
/// whose transform was written by code (or whose parent moved) takes its body along before
/// the next step. A parent moved by the simulation itself does not carry a dynamic child: each
/// dynamic body goes its own way.
class Body : public Component {
public:
    Body() = default;
    ~Body() override;

    BodyType bodyType = BodyType::Dynamic;
    /// Exact mass of a dynamic body; the rotational inertia comes from the shapes, scaled to it.
    float mass = 1;
    float gravityScale = 1;
    bool fixedRotation = false;
    float linearDamping = 0;

    Vec2 velocity() const;
    void setVelocity(Vec2 v);
    /// Degrees per second, counter-clockwise.
    float angularVelocity() const;
    void setAngularVelocity(float degreesPerSecond);

    /// World position of the body (of its entity while no body exists).
    Vec2 position() const;
    /// Teleports body and entity (the entity keeps its z); the velocity is kept.
    void setPosition(Vec2 p);
    /// Degrees, counter-clockwise.
    float rotation() const;
    void setRotation(float degrees);

    /// Acts during the next step: velocity += force / mass × 0.02.
    void addForce(Vec2 force);
    /// Acts at once: velocity += impulse / mass.
    void addImpulse(Vec2 impulse);

    void setBodyType(BodyType type);
    bool isKinematic() const { return bodyType == BodyType::Kinematic; }
    bool isDynamic() const { return bodyType == BodyType::Dynamic; }
    /// False while the body sleeps (at rest for a while); a force, an impulse or a velocity wakes it.
    bool isAwake() const;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class PhysicsWorld;
    void release();
    void applySettings();
    void resetMass();

    PhysicsWorld* world_ = nullptr;
    b2Body* body_ = nullptr;
    // What the b2Body was last given, to notice changed fields.
    float appliedMass_ = -1;
    // The entity's transform version right after the body last matched it.
    uint64_t syncedVersion_ = 0;
    const Entity* syncedParent_ = nullptr;
    // Pose before the last step, to tell which bodies the step moved.
    float preX_ = 0, preY_ = 0, preAngle_ = 0;
    // Velocities given before the body existed, or kept while it is out of the world.
    Vec2 pendingVelocity_;
    float pendingAngular_ = 0;
    // Switched off and out of the Box2D world (a chunk behind the frog) until switched on.
    bool parked_ = false;
    bool parkedAwake_ = false;
    bool parkPending_ = false;
    // In the world's list of bodies walked each step (while its entity is active).
    bool live_ = false;
    uint64_t order_ = 0;  // when it joined the world: the lists keep this order
    // The colliders whose fixtures sit on this body.
    std::vector<Collider*> shapes_;

public:
    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("bodyType", &Body::bodyType)
            .field("mass", &Body::mass)
            .field("gravityScale", &Body::gravityScale)
            .field("fixedRotation", &Body::fixedRotation)
            .field("linearDamping", &Body::linearDamping);
    }
};

}  // namespace lh
