#pragma once
// Private to the physics implementation files: what the world, the shapes and the contact
// tracking share about Box2D.
#include <box2d/box2d.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace lh {

class Collider;
class Entity;
struct PhysicsSnapshot;

// The solver's iterations per step, for the game's world and the bare one benchmarks compare it with.
inline constexpr int kVelocityIterations = 8;
inline constexpr int kPositionIterations = 3;

// Box2D merges polygon points closer than this; a thinner box would lose its area.
inline constexpr float kMinHalfExtent = 0.5f * b2_linearSlop;

inline b2Vec2 toB2(Vec2 v) {
    return {v.x, v.y};
}
inline Vec2 fromB2(const b2Vec2& v) {
    return {v.x, v.y};
}

inline Collider* colliderOf(b2Fixture* f) {
    return reinterpret_cast<Collider*>(f->GetUserData().pointer);
}

/// Every fixture whose box overlaps the queried one.
struct FixtureQuery : b2QueryCallback {
    std::vector<b2Fixture*> found;
    bool ReportFixture(b2Fixture* f) override {
        found.push_back(f);
        return true;
    }
};

// The walks over bodies and colliders are bound by the latency of memory, not by their work:
// each step reads a scattered entity per item. Asking for those of the next ones while this one
// is looked at hides most of it.
inline constexpr size_t kFetchAhead = 4;

inline void fetchEntity(const Entity& e) {
    const char* p = reinterpret_cast<const char*>(&e);
    __builtin_prefetch(p);
    __builtin_prefetch(p + 64);
    __builtin_prefetch(p + 128);
    __builtin_prefetch(p + 192);
}

/// Moves a body as code asks. Box2D leaves sleeping bodies where they are and does not wake
/// what rests on a moved static or kinematic body, so both are woken here.
void teleport(b2Body* b, const Entity& e);

/// The enabled bodies of `world` with their shapes, and its distance joints.
PhysicsSnapshot snapshotOf(b2World& world, const std::array<uint16_t, 16>& masks, int (*layerOf)(const b2Fixture&));

}  // namespace lh
