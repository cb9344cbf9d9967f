#pragma once
// The benchmarks report medians: a busy shared machine makes the slow tail noisy, not the middle.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace lhtools {

/// The middle of the values (the mean of the two middle ones for an even count); 0 for none.
inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

}  // namespace lhtools
