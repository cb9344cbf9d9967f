/*
 * Finds component values that read well but cannot work, and names the data field to blame so that
 * the loader can report its place. Colliders are judged by their shape, and other components by
 * their sorting layer if they have one.
 */
#include "platform/assets/detail/ComponentLimits.h"

#include <sstream>

#include "platform/assets/AssetLibrary.h"
#include "platform/physics/Collider.h"

namespace lh {

namespace {

std::string number(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

std::optional<ComponentProblem> colliderProblem(const Collider& c) {
    ColliderShape s = c.shape();
    switch (s.kind) {
        case ColliderShape::Kind::Box:
            // Written as !(x > 0) and not as x <= 0 so that NaN is refused too.
            if (!(s.size.x > 0) || !(s.size.y > 0))
                return ComponentProblem{"size", "a collider's size must be positive, not [" + number(s.size.x) + ", " +
                                                    number(s.size.y) + "]"};
            break;
        case ColliderShape::Kind::Circle:
            if (!(s.radius > 0))
                return ComponentProblem{"radius", "a collider's radius must be positive, not " + number(s.radius)};
            break;
        case ColliderShape::Kind::Polygon:
            break;
    }
    return std::nullopt;
}

}  // namespace

std::optional<ComponentProblem> componentProblem(const Component& c, const AssetLibrary& assets) {
    // A collider is settled here, so its sorting layer is not looked at.
    if (auto* collider = dynamic_cast<const Collider*>(&c)) return colliderProblem(*collider);
    if (const std::string* layer = c.sortingLayerName())
        if (std::string what = assets.layerProblem(*layer, true); !what.empty())
            return ComponentProblem{"sortingLayer", what};
    return std::nullopt;
}

}  // namespace lh
