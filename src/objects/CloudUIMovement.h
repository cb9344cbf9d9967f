#pragma once
#include "platform/scene/Behaviour.h"

namespace lh {

/// A cloud of a screen drifts by scrolling its own image sideways inside the image's rectangle,
/// at the same rule as a cloud in the world.
class CloudUIMovement : public Behaviour {
public:
    /// Texture widths per second; negative drifts the other way.
    float speed = 0;
    /// The offset shown in the next frame, in texture widths, kept within [0, 1).
    float current = 0;

    void update() override;

    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("speed", &CloudUIMovement::speed).field("current", &CloudUIMovement::current);
    }
};

}  // namespace lh
