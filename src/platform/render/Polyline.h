#pragma once
#include <string>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace lh {

/// A thick line through world points with round joints and ends (the slingshot's band, the
/// aim line, ropes).
class Polyline : public Component {
public:
    /// World space, whatever the entity's transform.
    std::vector<Vec3> points;
    /// World units.
    float width = 0.1f;
    Color color = Color::white();
    bool enabled = true;
    std::string sortingLayer = "Default";
    const std::string* sortingLayerName() const override { return &sortingLayer; }
    int order = 0;

    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("points", &Polyline::points)
            .field("width", &Polyline::width)
            .field("color", &Polyline::color)
            .field("enabled", &Polyline::enabled)
            .field("sortingLayer", &Polyline::sortingLayer)
            .field("order", &Polyline::order);
    }
};

}  // namespace lh
