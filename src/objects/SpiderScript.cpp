#include "objects/SpiderScript.h"

#include "platform/physics/Collider.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Scene.h"
#include "platform/tween/TweenManager.h"

namespace lh {

namespace {
constexpr float kFlinchSeconds = 0.75f;
constexpr float kPuffLife = 3.0f;
}  // namespace

const std::vector<std::string>& EnumNames<SpiderScript::climb>::names() {
    static const std::vector<std::string> n{"up", "down", "none"};
    return n;
}

void SpiderScript::onEnable() {
    if (direction == climb::down) TweenDown();
    if (direction == climb::up) TweenUp();
}

void SpiderScript::TweenDown() {
    climbTo(end, climb::up);
}

void SpiderScript::TweenUp() {
    climbTo(start, climb::down);
}

// The point is read as the move begins: a point moved meanwhile counts from the next move.
// Cancelling first keeps a reactivated spider to one cycle, not one per activation.
void SpiderScript::climbTo(const EntityRef& point, climb next) {
    auto& tweens = *services().tweens;
    tweens.kill(entity());
    const Entity* target = point.get();
    if (!target) return;
    tweens.move(entity(), target->position(), speed)
        .ease(Ease::OutSine)
        .onComplete([this, self = entity().ref(), next] {
            if (!self) return;
            direction = next;
            startRoutine(ChangeDirection());
        });
}

Routine SpiderScript::ChangeDirection() {
    co_await wait(delay);
    if (direction == climb::down) TweenDown();
    if (direction == climb::up) TweenUp();
}

void SpiderScript::onTriggerEnter(Collider& other) {
    if (!other.entity().compareTag("Player") || !hitSpd) return;
    if (poff) scene().destroy(&scene().instantiate(*poff, entity().position(), entity().rotation()), kPuffLife);
    show(hitSpd);
    startRoutine(ChangeDefault());
}

Routine SpiderScript::ChangeDefault() {
    co_await wait(kFlinchSeconds);
    if (idle) show(idle);
}

// The picture may sit on a child that rocks on its own; the first sprite found is the spider's.
void SpiderScript::show(const Picture* picture) {
    if (auto* sprite = entity().getInChildren<Sprite>(true)) sprite->picture = picture;
}

}  // namespace lh
