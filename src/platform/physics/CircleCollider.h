/*
 * Describes a circle to the physics code: shape() copies radius and offset into a ColliderShape,
 * and hasShape() compares the same fields exactly, so a new field belongs in both.
 */
#pragma once
#include "platform/physics/Collider.h"

namespace lh {

class CircleCollider : public Collider {
public:
    CircleCollider() : Collider(ColliderShape::Kind::Circle) {}

    float radius = 0.5f;
    Vec2 offset;

    ColliderShape shape() const override {
        ColliderShape s;
        s.kind = ColliderShape::Kind::Circle;
        s.radius = radius;
        s.offset = offset;
        return s;
    }
    bool hasShape(const ColliderShape& s) const override {
        return s.kind == ColliderShape::Kind::Circle && s.radius == radius && s.offset == offset;
    }
};

}  // namespace lh
