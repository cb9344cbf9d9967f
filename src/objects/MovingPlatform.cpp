#include "objects/MovingPlatform.h"

#include "platform/core/Log.h"
#include "platform/physics/Collision.h"
#include "platform/scene/Entity.h"
#include "platform/scene/Services.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/TweenManager.h"

namespace lh {

namespace {
constexpr float kRestAtEnd = 1.0f;  // seconds the platform waits at each end point
}  // namespace

void MovingPlatform::onEnable() {
    if (!noTweens) TweenPlatform();
}

// The end points are read when each round starts, so moving a marker changes the next round.
void MovingPlatform::TweenPlatform() {
    Entity* moved = &carrier();
    Entity* there = position2.get();
    Entity* back = position1.get();
    if (!there || !back) return;
    auto& tweens = *services().tweens;
    tweens.kill(*moved);
    const EntityRef self = entity().ref();
    Sequence& round = tweens.sequence(*moved);
    round.appendInterval(kRestAtEnd)
        .append(tweens.move(*moved, there->position(), speed).ease(Ease::InOutSine))
        .appendInterval(kRestAtEnd)
        .append(tweens.move(*moved, back->position(), speed).ease(Ease::InOutSine).onComplete([this, self] {
            if (self) TweenPlatform();
        }));
}

float MovingPlatform::cycle() const {
    // Without both end points it never starts its round.
    if (noTweens || !position1.get() || !position2.get()) return 0.0f;
    return 2 * (kRestAtEnd + speed);
}

void MovingPlatform::onCollisionEnter(const Collision& collision) {
    Entity* frog = collision.other;
    if (!frog || !frog->compareTag("Player")) return;
    Entity& ride = carrier();
    // A frog below the platform's origin hit its side or its underside: it is not standing on it.
    if (!noTweens && ride.position().y - frog->position().y >= 0) return;
    frog->setParent(&ride);
    target = frog;
    debugLog::line("Hit moving platform on top.");
}

// The frog rides the entity that moves; with none named, the platform is this entity.
Entity& MovingPlatform::carrier() const {
    Entity* moved = platform.get();
    return moved ? *moved : entity();
}

}  // namespace lh
