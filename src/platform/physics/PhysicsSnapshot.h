#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Math.h"

namespace lh {

/// The physics population of a world at one moment, as plain data: every body in the
/// simulation with its shapes and state, the spring joints and the layer table. Taken by
/// `PhysicsWorld::snapshot`; benchmarks rebuild it in a bare world to weigh the wrapper.
struct PhysicsSnapshot {
    enum class BodyKind { Dynamic, Kinematic, Static };
    struct Shape {
        bool circle = false;
        Vec2 center;                 // circle, body frame
        float radius = 0;            // circle; polygon skin
        std::vector<Vec2> vertices;  // polygon, body frame, counter-clockwise
        bool sensor = false;
        int layer = 0;
        float friction = 0;
        float density = 0;
    };
    struct BodyState {
        BodyKind kind = BodyKind::Static;
        Vec2 position;
        float angle = 0;  // radians
        Vec2 velocity;
        float angularVelocity = 0;  // radians per second
        float gravityScale = 1;
        float linearDamping = 0;
        bool fixedRotation = false;
        bool awake = true;
        float mass = 0;
        float inertia = 0;  // about the mass centre
        Vec2 massCenter;    // body frame
        std::vector<Shape> shapes;
    };
    struct Spring {
        int bodyA = 0;  // index into `bodies`
        int bodyB = 0;
        Vec2 anchorA;  // body frames
        Vec2 anchorB;
        float length = 0, minLength = 0, maxLength = 0;
        float stiffness = 0, damping = 0;
    };

    Vec2 gravity;
    std::array<uint16_t, 16> layerMasks{};
    std::vector<BodyState> bodies;
    std::vector<Spring> springs;

    size_t shapeCount() const;
};

/// A world of the physics library built from a snapshot and nothing around it: no entities,
/// no listeners, no event tracking; layers become the library's own collision filters and
/// triggers its sensors, which make no contacts (the game's world refuses them too: it finds
/// trigger overlaps itself). Stepping it costs what the library alone costs for that population.
class BarePhysicsWorld {
public:
    explicit BarePhysicsWorld(const PhysicsSnapshot& snapshot);
    ~BarePhysicsWorld();
    BarePhysicsWorld(const BarePhysicsWorld&) = delete;
    BarePhysicsWorld& operator=(const BarePhysicsWorld&) = delete;

    /// One fixed step of 0.02 s with the iteration counts the game's world uses.
    void step();
    int bodyCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace lh
