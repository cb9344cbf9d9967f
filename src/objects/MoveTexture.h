#pragma once
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace lh {

class Sprite;

/// Scrolls a tiled sprite, its own or another's, at a fixed slow rate: far backdrops that
/// creep by behind the course. Several may drive one sprite; the last to run in a frame shows.
class MoveTexture : public Behaviour {
public:
    /// The tiled sprite whose picture scrolls.
    Ref<Sprite> tex;
    /// The current offset in texture widths (not a rate: the rate is fixed), kept within [0, 1);
    /// the scene sets where it starts.
    float speed = 0;

    void update() override;

    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("tex", &MoveTexture::tex).field("speed", &MoveTexture::speed);
    }
};

}  // namespace lh
