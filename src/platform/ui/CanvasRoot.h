#pragma once
#include "platform/scene/Component.h"

namespace lh {

/// Marks the root entity of a canvas. Everything under it is laid out in canvas units and
/// drawn on top of the world; the root itself always covers the whole play area.
class CanvasRoot final : public Component {
public:
    /// Canvases are drawn (and take the pointer) from low to high; equal values keep the order
    /// in which their roots were created.
    int sortOrder = 0;

    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("sortOrder", &CanvasRoot::sortOrder);
    }
};

}  // namespace lh
