#pragma once
#include "platform/scene/Behaviour.h"

namespace lh {

/// Brings a texture offset back into [0, 1). A repeating texture shows the same picture at
/// every whole-number shift, and a float that only grows loses the small per-frame steps after
/// some hours (the drift would stall and the tiles would shake), so offsets never leave one width.
float wrapTextureOffset(float offset);

class Entity;
/// Shows `current` on the entity's sprite, then moves it on by `speed` × `dt`, wrapped: the
/// drift both clouds share.
void driftSprite(Entity& entity, float& current, float speed, float dt);

/// A cloud in the world drifts by scrolling its own tiled sprite sideways; the entity stays put.
class CloudMovement : public Behaviour {
public:
    /// Texture widths per second; negative drifts the other way.
    float speed = 0;
    /// The offset shown in the next frame, in texture widths, kept within [0, 1).
    float current = 0;

    void update() override;

    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("speed", &CloudMovement::speed).field("current", &CloudMovement::current);
    }
};

}  // namespace lh
