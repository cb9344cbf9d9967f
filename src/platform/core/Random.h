#pragma once
#include <cstdint>
#include <random>

#include "platform/core/Math.h"

namespace lh {

/// The one random source every behaviour draws from, so that a seed replays a run.
class Random {
public:
    explicit Random(uint64_t seed = 1) : engine_(seed) {}
    void seed(uint64_t s) { engine_.seed(s); }

    /// Uniform float between two bounds given in either order, both bounds included.
    float range(float a, float b);
    /// Uniform int from `lo` included to `hi` excluded; `hi <= lo` yields `lo`.
    int range(int lo, int hi);
    /// Uniform point inside the unit sphere.
    Vec3 insideUnitSphere();

private:
    std::mt19937_64 engine_;
};

}  // namespace lh
