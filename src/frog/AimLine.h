#pragma once
// The aim line: the flight a pull promises. The anchor feeds it to the line the player sees; the
// built-in player and the tools solve it for where a shot comes down.
//
//   start     S = H + (±s, −d)                H the hook; +s when the shot goes right, the
//                                             side opposite the ball
//   speed     v = k · min(pull, maxPull)
//   flight    x(t) = S.x + v cos(a) t
//             y(t) = S.y + v sin(a) t + g t² / 2          g the general gravity's y, signed
//   landing   with G = |g| pulling down, y(t) = Y on the way down (the later root):
//             t = (v sin(a) + √((v sin(a))² − 2 G (Y − S.y))) / G,  none when the root is imaginary
//
// A seed replays the built-in player's aims to the last bit, so each caller depends on these
// operations staying in this order, not only on the formulas.
#include <optional>
#include <vector>

#include "platform/core/Math.h"

namespace lh {

struct AimLine {
    Vec2 start;       // world units
    float angle = 0;  // radians, the direction of the launch
    float speed = 0;  // units per second
};

// Units beside and below the hook where the line starts: where the frog, riding the ball, seems to
// leave from, given that the spring lets go a little short of the hook and the frog falls a little
// behind the ball it is put on each step.
inline constexpr float kAimStartSide = 0.05f;
inline constexpr float kAimStartDrop = 0.225f;
// Launch speed per unit of pull (per second): the anchor's spring is tuned to deliver it.
inline constexpr float kLaunchSpeedPerPull = 2.975f;
// Seconds of flight between two points of the drawn line.
inline constexpr float kAimSampleStep = 0.1f;

/// S for a launch whose horizontal direction is `launchX` (any length; its sign decides).
Vec2 aimStart(Vec2 hook, float launchX);
/// v for a pull of `pull` units, capped at `maxPull`.
float launchSpeed(float pull, float maxPull);
/// The line of a shot given by its direction and pull.
AimLine aimLineOf(Vec2 hook, float angle, float pull, float maxPull);
/// The line's point `t` seconds into the flight under the general gravity's y `gravity`.
Vec2 aimPointAt(const AimLine& line, float t, float gravity);
/// `count` points (at least one), every kAimSampleStep seconds from the start.
std::vector<Vec2> sampleAimLine(const AimLine& line, int count, float gravity);
/// Where the line comes down through height `y`, falling at `fall` (|g|, units per second²).
std::optional<float> aimLandingX(const AimLine& line, float y, float fall);

}  // namespace lh
