/*
 * Describes a circle to the physics world through the shape interface of Collider: the world takes
 * a full copy of the geometry or asks whether an earlier copy still matches.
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
        // Compares exactly the fields shape() fills in, so both must change together.
        return s.kind == ColliderShape::Kind::Circle && s.radius == radius && s.offset == offset;
    }

    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("radius", &CircleCollider::radius).field("offset", &CircleCollider::offset);
        Collider::describe(f);
    }
};

}  // namespace lh
