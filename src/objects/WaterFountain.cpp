#include "objects/WaterFountain.h"

#include "platform/scene/Entity.h"
#include "platform/scene/Services.h"
#include "platform/tween/TweenManager.h"

namespace lh {

// Each activation starts one chain of rises and falls; the chain of an earlier activation is
// ended first, or every reactivation of the chunk would add a chain fighting the others.
void WaterFountain::onEnable() {
    services().tweens->kill(entity());
    TweenDown();
}

void WaterFountain::TweenDown() {
    moveTo(PositionB, &WaterFountain::TweenUp);
}

void WaterFountain::TweenUp() {
    moveTo(PositionA, &WaterFountain::TweenDown);
}

// The height is read as each move starts, so a marker moved meanwhile counts from the next move.
void WaterFountain::moveTo(const EntityRef& height, void (WaterFountain::*next)()) {
    Entity* mark = height.get();
    if (!mark) return;
    const EntityRef self = entity().ref();
    services().tweens->moveY(entity(), mark->position().y, factor).ease(Ease::OutSine).onComplete([this, self, next] {
        if (self) (this->*next)();
    });
}

}  // namespace lh
