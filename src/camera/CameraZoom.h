#pragma once
#include "platform/core/Math.h"
#include "platform/scene/Behaviour.h"

namespace lh {

/// Brings the view in close while the frog waits on its slingshot, so that the frog and the
/// ball are large and easy to grab, and draws it back to the whole view the moment the ball is
/// taken: a pull, its flight and its landing are always seen whole, as without the zoom.
///
/// The zoom scales the camera's view about the slingshot's hook (Camera::viewScale), so the
/// frog keeps its place on the screen as the view comes in and goes out, and the camera's own
/// moves after a landing stay as they are. On the main camera.
class CameraZoom : public Behaviour {
public:
    /// The share of the whole view shown while the frog waits.
    float closeScale = 0.62f;
    /// How fast the view goes out when the ball is taken, and comes in again once the next
    /// slingshot is there: the share of the way left covered in a second is 1 − e^(−rate).
    float widenRate = 14;
    float closeInRate = 3;

    void lateUpdate() override;

    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("closeScale", &CameraZoom::closeScale)
            .field("widenRate", &CameraZoom::widenRate)
            .field("closeInRate", &CameraZoom::closeInRate);
    }
};

}  // namespace lh
