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

// Depth keeps the tyre's own scale: a zero there would leave a transform without an inverse,
// and a frog carried by the tyre keeps its world position through that inverse.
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
