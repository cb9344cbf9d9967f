#include "objects/TireLogic.h"

#include "platform/physics/Collision.h"
#include "platform/scene/Entity.h"
#include "platform/scene/Services.h"
#include "platform/tween/TweenManager.h"

namespace lh {

namespace {
constexpr float kBulgeScale = 1.25f;
constexpr float kBulgeTime = 0.1f;  // seconds to swell, and again to shrink back
}  // namespace

void TireLogic::onCollisionEnter(const Collision& collision) {
    if (!collision.other || !collision.other->compareTag("Player")) return;
    if (!isScaled) ScaleUp();
}

// The depth keeps the tyre's own scale: a zero there would flatten the depth of whatever rides
// the tyre onto the tyre's own, and a frog let go mid-bulge would keep that wrong depth.
void TireLogic::ScaleUp() {
    isScaled = true;
    auto& tweens = *services().tweens;
    Entity& tyre = entity();
    tweens.kill(tyre);
    const EntityRef self = tyre.ref();
    tweens.scale(tyre, {kBulgeScale, kBulgeScale, tyre.localScale().z}, kBulgeTime)
        .ease(Ease::OutExpo)
        .onComplete([this, self] {
            if (self) ScaleDown();
        });
}

void TireLogic::ScaleDown() {
    auto& tweens = *services().tweens;
    Entity& tyre = entity();
    tweens.kill(tyre);
    tweens.scale(tyre, {1, 1, tyre.localScale().z}, kBulgeTime).ease(Ease::OutExpo);
}

}  // namespace lh
