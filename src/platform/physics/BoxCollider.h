#pragma once
#include "platform/physics/Collider.h"

namespace lh {

/// An axis-aligned box in the entity's frame (rotates with the entity).
class BoxCollider : public Collider {
public:
    BoxCollider() : Collider(ColliderShape::Kind::Box) {}

    Vec2 size{1, 1};
    Vec2 offset;

    ColliderShape shape() const override {
        ColliderShape s;
        s.kind = ColliderShape::Kind::Box;
        s.size = size;
        s.offset = offset;
        return s;
    }
    bool hasShape(const ColliderShape& s) const override {
        return s.kind == ColliderShape::Kind::Box && s.size == size && s.offset == offset;
    }

    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("size", &BoxCollider::size).field("offset", &BoxCollider::offset);
        Collider::describe(f);
    }
};

}  // namespace lh
