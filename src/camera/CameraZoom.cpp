#include "camera/CameraZoom.h"

#include <algorithm>
#include <cmath>

#include "frog/AnchorBehavior.h"
#include "frog/PlayerScript.h"
#include "platform/physics/Body.h"
#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"
#include "platform/time/FrameTime.h"

namespace lh {

void CameraZoom::lateUpdate() {
    auto* cam = entity().get<Camera>();
    if (!cam) return;
    const auto* frog = scene().find<PlayerScript>();
    const auto* anchor = scene().find<AnchorBehavior>();
    // Close only while a slingshot waits to be taken; a pull, a flight, the settling after it
    // and a death see everything.
    const bool waiting = frog && anchor && !anchor->isShot && !anchor->isHeld && !frog->target;
    if (anchor && anchor->hookRb) cam->viewFocus = Vec3(anchor->hookRb->position(), 0);
    const float target = waiting ? std::clamp(closeScale, 0.05f, 1.0f) : 1.0f;
    const float rate = target > cam->viewScale ? widenRate : closeInRate;
    const float share = 1 - std::exp(-rate * services().time->deltaTime);
    float scale = cam->viewScale + (target - cam->viewScale) * share;
    // The last thousandth is not worth a frame of blur between two rasters.
    if (std::fabs(scale - target) < 1e-3f) scale = target;
    cam->viewScale = scale;
    cam->settledViewScale = target;
}

}  // namespace lh
