#pragma once
// Benchmarks that weigh two games against each other time them in turns: a busy shared machine
// then slows both alike, and the ratio of their medians holds where the figures themselves drift.
#include <chrono>

namespace lhtools {

/// Plays `block` frames of each side's game in turn, `rounds` times over, and appends each frame's
/// time in microseconds to that side's `frameUs`. A side has a `game` (a pointer to a game) and a
/// `frameUs` (a vector of doubles).
template <class Sides>
void timeFramesInTurns(Sides& sides, int rounds, int block) {
    using Clock = std::chrono::steady_clock;
    for (int r = 0; r < rounds; ++r)
        for (auto& side : sides)
            for (int i = 0; i < block; ++i) {
                const auto begin = Clock::now();
                side.game->engine().frame();
                side.frameUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - begin).count());
            }
}

}  // namespace lhtools
