/*
 * Turns a pull into a launch line, then evaluates that line either as points to draw or as a
 * landing position. The functions share no state: aimLineOf caps the pull and fixes start, angle
 * and speed, and the others work from that result. Gravity is signed for the points, but
 * aimLandingX takes its positive magnitude.
 */
#include "frog/AimLine.h"

#include <algorithm>
#include <cmath>

namespace lh {

Vec2 aimStart(Vec2 hook, Vec2 pull) {
    return hook - pull * (kPullLeftAtLetGo + kLaunchSpeedPerPull * kFlightStep);
}

float launchSpeed(float pull, float maxPull) {
    return std::min(maxPull, pull) * kLaunchSpeedPerPull;
}

AimLine aimLineOf(Vec2 hook, float angle, float pull, float maxPull) {
    const Vec2 p = Vec2{std::cos(angle), std::sin(angle)} * std::min(maxPull, pull);
    return {aimStart(hook, p), angle, launchSpeed(pull, maxPull)};
}

Vec2 aimPointAt(const AimLine& line, float t, float gravity) {
    return {line.start.x + t * line.speed * std::cos(line.angle),
            line.start.y + t * (line.speed * std::sin(line.angle) + 0.5f * gravity * kFlightStep) +
                0.5f * gravity * t * t};
}

float boardingShare(int step) {
    // A cubic from 0 to 1 that starts at the pace of a straight line and comes to rest on the
    // flight: s(u) = u + u² − u³.
    const float u = std::clamp(static_cast<float>(step) / static_cast<float>(kBoardSteps), 0.0f, 1.0f);
    return u + u * u - u * u * u;
}

std::vector<Vec2> sampleAimLine(const AimLine& line, Vec2 seat, int count, float gravity) {
    const int n = std::max(1, count);
    std::vector<Vec2> points;
    points.reserve(static_cast<size_t>(n));
    points.push_back(seat);
    // Where the frog was put on the ball: the flight one step before its start.
    const Vec2 gap = seat - aimPointAt(line, 0, gravity) -
                     Vec2{line.speed * std::cos(line.angle), line.speed * std::sin(line.angle)} * kFlightStep;
    // Rounded, not truncated, because the float quotient may fall just under 5.
    const int stepsPerSample = static_cast<int>(std::lround(kAimSampleStep / kFlightStep));
    for (int i = 1; i < n; ++i) {
        const float t = kAimSampleStep * static_cast<float>(i);
        // The first sample is step 5 of 6, where the share is about 0.949, so some 5% of the gap
        // remains; from step 10 on it is zero.
        points.push_back(aimPointAt(line, t, gravity) + gap * (1 - boardingShare(i * stepsPerSample)));
    }
    return points;
}

std::optional<float> aimLandingX(const AimLine& line, float y, float fall) {
    const float v = line.speed;
    const float cs = std::cos(line.angle), sn = std::sin(line.angle);
    const float w = v * sn - 0.5f * fall * kFlightStep;
    const float disc = w * w - 2 * fall * (y - line.start.y);
    // A negative value means the flight's peak stays below y.
    if (disc < 0) return std::nullopt;
    // The larger root is the later crossing, on the way down; fall must not be zero.
    const float t = (w + std::sqrt(disc)) / fall;
    return line.start.x + v * cs * t;
}

}  // namespace lh
