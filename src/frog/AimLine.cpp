/*
 * Builds a shot's parabola from hook, angle and pull, then samples it over time or solves it for a
 * landing. Sampling takes gravity with its sign, while aimLandingX takes its positive size.
 */
#include "frog/AimLine.h"

#include <algorithm>
#include <cmath>

namespace lh {

Vec2 aimStart(Vec2 hook, float launchX) {
    // A launchX of exactly zero counts as leftward.
    const float side = launchX > 0 ? kAimStartSide : -kAimStartSide;
    return {hook.x + side, hook.y - kAimStartDrop};
}

float launchSpeed(float pull, float maxPull) {
    return std::min(maxPull, pull) * kLaunchSpeedPerPull;
}

AimLine aimLineOf(Vec2 hook, float angle, float pull, float maxPull) {
    return {aimStart(hook, std::cos(angle)), angle, launchSpeed(pull, maxPull)};
}

Vec2 aimPointAt(const AimLine& line, float t, float gravity) {
    return {line.start.x + t * line.speed * std::cos(line.angle),
            line.start.y + t * line.speed * std::sin(line.angle) + 0.5f * gravity * t * t};
}

std::vector<Vec2> sampleAimLine(const AimLine& line, int count, float gravity) {
    const int n = std::max(1, count);
    std::vector<Vec2> points;
    points.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        points.push_back(aimPointAt(line, kAimSampleStep * static_cast<float>(i), gravity));
    return points;
}

std::optional<float> aimLandingX(const AimLine& line, float y, float fall) {
    const float v = line.speed;
    const float cs = std::cos(line.angle), sn = std::sin(line.angle);
    const float disc = v * sn * v * sn - 2 * fall * (y - line.start.y);
    if (disc < 0) return std::nullopt;
    // The plus sign picks the later crossing. Example: v sin = 3, fall = 10 and y 0.4 above the
    // start give disc = 1 and t = 0.4; the rising pass was at 0.2.
    const float t = (v * sn + std::sqrt(disc)) / fall;
    return line.start.x + v * cs * t;
}

}  // namespace lh
