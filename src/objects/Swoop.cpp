#include "objects/Swoop.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/scene/Entity.h"
#include "platform/scene/Services.h"
#include "platform/time/FrameTime.h"

namespace lh {

// With θ = time × velocity, d = distance and m = verticalMultiplier:
//
//   x = x₀ + (sin(π/2 + θ) − 1) d  =  x₀ − d (1 − cos θ)
//   y = y₀ − |cos(π/2 + θ)| d m    =  y₀ − d m |sin θ|
//
// Lowest (or, with m < 0, highest) at θ = π/2, d to the left; back at the start height 2d to
// the left at θ = π. The absolute value makes every pass of a continuous swoop dip the same way.

void Swoop::start() {
    initialPosition = entity().position();
    time = 0;
}

namespace {
constexpr float pi = std::numbers::pi_v<float>;

Vec3 sweptTo(Vec3 from, float theta, float distance, float verticalMultiplier) {
    return {from.x + (std::sin(pi / 2 + theta) - 1) * distance,
            from.y - std::abs(std::cos(pi / 2 + theta)) * distance * verticalMultiplier, from.z};
}
}  // namespace

Vec3 Swoop::positionAt(Vec3 from, float seconds) const {
    float theta = seconds * velocity;
    if (!isContinuosSwoop) theta = std::min(theta, pi);
    return sweptTo(from, theta, distance, verticalMultiplier);
}

float Swoop::sweepSeconds() const {
    return velocity != 0 ? pi / std::fabs(velocity) : 0.0f;
}

void Swoop::update() {
    time += services().time->deltaTime;
    if (!swoopDone) entity().setPosition(sweptTo(initialPosition, time * velocity, distance, verticalMultiplier));
    // The clock is held at the end, so the sweep stays finished whatever the frames that follow.
    if (!isContinuosSwoop && time * velocity >= pi) {
        swoopDone = true;
        time = pi / velocity;
    }
}

}  // namespace lh
