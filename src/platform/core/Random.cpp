#include "platform/core/Random.h"

namespace lh {

float Random::range(float a, float b) {
    if (a > b) std::swap(a, b);
    // 24 random bits over [0, 2^24] inclusive, so both ends can come out.
    std::uniform_int_distribution<uint32_t> bits(0, 1u << 24);
    float t = static_cast<float>(bits(engine_)) / static_cast<float>(1u << 24);
    float v = a + (b - a) * t;
    return v > b ? b : v;
}

int Random::range(int lo, int hi) {
    if (hi <= lo) return lo;
    std::uniform_int_distribution<int> d(lo, hi - 1);
    return d(engine_);
}

Vec3 Random::insideUnitSphere() {
    // Rejection sampling keeps the distribution uniform over the ball's volume.
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    for (;;) {
        Vec3 p{d(engine_), d(engine_), d(engine_)};
        if (p.sqrLength() <= 1.0f) return p;
    }
}

}  // namespace lh
