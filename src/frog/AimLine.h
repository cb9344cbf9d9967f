#pragma once
// The aim line: the flight a pull promises. The anchor feeds it to the line the player sees; the
// built-in player and the tools solve it for where a shot comes down.
//
// The ball is pulled back for a few physics steps of length h and let go just short of the hook,
// a share r of the pull P (the vector from the ball to the hook) still to go, at the speed
// v = k · min(|P|, maxPull) along P. From then on the world steps it as
//
//   v_n = v_(n−1) + g h,   b_n = b_(n−1) + v_n h
//
// and the frog, put each step where the ball was before it and falling on by its own weight,
// runs one step's travel behind: at t = n h it is at
//
//   start     S = H − P (r + k h)                 H the hook
//   flight    x(t) = S.x + v cos(a) t
//             y(t) = S.y + (v sin(a) + g h / 2) t + g t² / 2      g the general gravity's y, signed
//   landing   with G = |g| pulling down and w = v sin(a) − G h / 2, y(t) = Y on the way down:
//             t = (w + √(w² − 2 G (Y − S.y))) / G,  none when the root is imaginary
//
// For its first few steps the frog is still boarding: it starts from its seat E and the gap
// between it and that flight closes by boardingShare(n), so the drawn line starts at E.
//
// A seed replays the built-in player's aims to the last bit, so each caller depends on these
// operations staying in this order, not only on the formulas.
#include <optional>
#include <vector>

#include "platform/core/Math.h"

namespace lh {

struct AimLine {
    Vec2 start;       // world units: S above
    float angle = 0;  // radians, the direction of the launch
    float speed = 0;  // units per second
};

// Launch speed per unit of pull (per second): the anchor's spring is tuned to deliver it.
inline constexpr float kLaunchSpeedPerPull = 2.975f;
// The share of the pull the spring has still to go when it lets the ball go (r above).
inline constexpr float kPullLeftAtLetGo = 0.016f;
// The physics world's step, seconds (h above).
inline constexpr float kFlightStep = 0.02f;
// Seconds of flight between two points of the drawn line.
inline constexpr float kAimSampleStep = 0.1f;
// Physics steps the frog takes to board the ball.
inline constexpr int kBoardSteps = 6;

/// S for a launch along `pull` (from the ball to the hook, already capped at the longest pull).
Vec2 aimStart(Vec2 hook, Vec2 pull);
/// v for a pull of `pull` units, capped at `maxPull`.
float launchSpeed(float pull, float maxPull);
/// The line of a shot given by its direction and pull.
AimLine aimLineOf(Vec2 hook, float angle, float pull, float maxPull);
/// The line's point `t` seconds into the flight under the general gravity's y `gravity`.
Vec2 aimPointAt(const AimLine& line, float t, float gravity);
/// How much of the way from its seat onto the flight the frog has come after `step` physics
/// steps on the ball: 0 before the first, 1 from kBoardSteps on. It leaves at once and never
/// closes much more of the gap in one step than in the others.
float boardingShare(int step);
/// `count` points (at least one), every kAimSampleStep seconds, of the frog leaving `seat` and
/// boarding the flight.
std::vector<Vec2> sampleAimLine(const AimLine& line, Vec2 seat, int count, float gravity);
/// Where the line comes down through height `y`, falling at `fall` (|g|, units per second²).
std::optional<float> aimLandingX(const AimLine& line, float y, float fall);

}  // namespace lh
