#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Behaviour.h"

namespace lh {

/// The hint that bobs above the slingshot until the player first takes hold of it. That first
/// grip of a run is what counts the run in the lifetime play count.
///
/// Its entity stands in the world; the label on its canvas is put on that point of the screen
/// every frame, so the hint keeps to the slingshot while the camera moves.
class StartGamePopUp : public Behaviour {
public:
    /// Radians per second.
    float speed = 5;
    /// World units.
    float height = 0.5f;

private:
    Vec3 pos;
    bool explained = false;

public:
    bool isStartOfGame = false;

    static constexpr float kFadeSeconds = 0.15f;

    void TweenOut();
    bool isExplained() const { return explained; }

    void onEnable() override;
    void update() override;
    void lateUpdate() override;

private:
    void followCamera();

public:
    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("speed", &StartGamePopUp::speed)
            .field("height", &StartGamePopUp::height)
            .field("isStartOfGame", &StartGamePopUp::isStartOfGame);
    }
};

}  // namespace lh
