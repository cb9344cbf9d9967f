#include "course/CoursePlace.h"

#include <algorithm>
#include <cmath>

#include "course/BrainScript.h"

namespace lh {

CoursePlace CoursePlace::at(const BrainScript& brain, float x) {
    CoursePlace p;
    const std::deque<float>& starts = brain.chunkStarts();
    if (starts.empty()) return p;
    // Behind the first origin kept (the bank the frog starts on, or a chunk long gone) is
    // still that chunk.
    const auto after = std::upper_bound(starts.begin(), starts.end(), x);
    const int i = std::max(1, static_cast<int>(after - starts.begin()));
    p.chunk = brain.firstStartKept() + i - 1;
    const float begin = starts[i - 1];
    const float end = i < static_cast<int>(starts.size()) ? starts[i] : brain.previous_position.x;
    p.through = end > begin ? std::clamp((x - begin) / (end - begin), 0.0f, 1.0f) : 0.0f;
    p.stage = BrainScript::stageOfChunk(p.chunk);
    const int first = BrainScript::firstChunkAfterCastle();
    if (p.chunk >= first) {
        const float travelled = static_cast<float>(p.chunk - first) + p.through;
        const float laps = travelled / kChunksPerLap;
        p.lap = 1 + static_cast<int>(std::floor(laps));
        p.lapPhase = laps - std::floor(laps);
    }
    return p;
}

}  // namespace lh
