#pragma once
#include <vector>

#include "platform/physics/Collider.h"

namespace lh {

/// A convex polygon of 3 to 8 points in the entity's frame, shifted by `offset`. Points that
/// are not convex are replaced by their convex hull (with one debug-log line).
class PolygonCollider : public Collider {
public:
    PolygonCollider() : Collider(ColliderShape::Kind::Polygon) {}

    std::vector<Vec2> points;
    Vec2 offset;

    ColliderShape shape() const override {
        ColliderShape s;
        s.kind = ColliderShape::Kind::Polygon;
        s.points = points;
        s.offset = offset;
        return s;
    }
    bool hasShape(const ColliderShape& s) const override {
        return s.kind == ColliderShape::Kind::Polygon && s.points == points && s.offset == offset;
    }

    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("points", &PolygonCollider::points).field("offset", &PolygonCollider::offset);
        Collider::describe(f);
    }
};

}  // namespace lh
