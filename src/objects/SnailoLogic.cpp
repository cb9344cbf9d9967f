#include "objects/SnailoLogic.h"

#include <cmath>
#include <iterator>

#include "platform/scene/Entity.h"
#include "platform/scene/Services.h"
#include "platform/time/FrameTime.h"
#include "platform/tween/TweenManager.h"

namespace lh {

namespace {
constexpr float kTurnTime = 0.25f;

struct Heading {
    Vec2 step;    // movement per second at speed 1
    float angle;  // the picture's z angle, degrees
};
// In the order of the directions: left, down, right, up.
constexpr Heading kHeadings[] = {{{-1, 0}, 0}, {{0, -1}, 90}, {{1, 0}, 180}, {{0, 1}, 270}};

const Heading& headingOf(SnailoLogic::snailDirection d) {
    return kHeadings[static_cast<size_t>(d) % std::size(kHeadings)];
}
}  // namespace

const std::vector<std::string>& EnumNames<SnailoLogic::snailDirection>::names() {
    static const std::vector<std::string> n{"left", "down", "right", "up"};
    return n;
}

void SnailoLogic::update() {
    Entity* s = snail.get();
    if (!s) return;
    const Vec2 step = headingOf(dir).step * (speed * services().time->deltaTime);
    const Vec3 p = s->position();
    s->setPosition({p.x + step.x, p.y + step.y, p.z});
}

void SnailoLogic::RotateToLeft() {
    turnTo(snailDirection::left);
}
void SnailoLogic::RotateToDown() {
    turnTo(snailDirection::down);
}
void SnailoLogic::RotateToRight() {
    turnTo(snailDirection::right);
}
void SnailoLogic::RotateToUp() {
    turnTo(snailDirection::up);
}

// The turn goes the short way: a snail coming round its fourth corner (up, 270°, to left, 0°)
// turns a quarter on, not three quarters back. The angle is first brought into [0°, 360°), so
// it stays small however many times the snail goes round.
void SnailoLogic::turnTo(snailDirection d) {
    dir = d;
    Entity* s = snail.get();
    if (!s) return;
    auto& tweens = *services().tweens;
    tweens.kill(*s);
    const float now = std::fmod(std::fmod(s->rotation(), 360.0f) + 360.0f, 360.0f);
    s->setRotation(now);
    float target = headingOf(d).angle;
    if (target - now > 180) target -= 360;
    if (target - now <= -180) target += 360;
    tweens.rotateZ(*s, target, kTurnTime);
}

}  // namespace lh
