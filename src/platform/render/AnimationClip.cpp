/*
 * Samples curves and measures clips for the code that plays them, reading only the clip data and
 * keeping no state.
 */
#include "platform/render/AnimationClip.h"

#include <algorithm>

namespace lh {

// With keys (0, 0) and (2, 10), t = 0.5 gives 2.5. Two keys at one time make a step.
float AnimationCurve::evaluate(float t) const {
    if (keys.empty()) return 0;
    if (t <= keys.front().x) return keys.front().y;
    if (t >= keys.back().x) return keys.back().y;
    for (size_t i = 1; i < keys.size(); ++i) {
        const Vec2 a = keys[i - 1], b = keys[i];
        if (t <= b.x) {
            float span = b.x - a.x;
            return span > 0 ? lerp(a.y, b.y, (t - a.x) / span) : b.y;
        }
    }
    return keys.back().y;
}

float AnimatorState::clipLength() const {
    if (length > 0) return length;
    float end = 0;
    for (const auto& f : frames) end = std::max(end, f.time);
    for (const auto& c : curves)
        if (!c.keys.empty()) end = std::max(end, c.keys.back().x);
    for (const auto& e : events) end = std::max(end, e.time);
    return end;
}

}  // namespace lh
