#pragma once
// Random rolls in tests are chosen, not hoped for: a test asks for the seed that gives the
// outcome it wants to see.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "platform/core/Random.h"

namespace lh::test {

/// The first seed whose fresh source makes `wanted` true.
inline uint64_t seedWhere(const std::function<bool(Random&)>& wanted) {
    for (uint64_t seed = 1; seed < 200000; ++seed) {
        Random r(seed);
        if (wanted(r)) return seed;
    }
    ADD_FAILURE() << "no seed gives the roll";
    return 0;
}

}  // namespace lh::test
