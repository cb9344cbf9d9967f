#pragma once

namespace lh {

class BrainScript;

/// Where on the course a point lies, in the course's own terms: which placed chunk, how far
/// through it, which stage that chunk came from, and how far the journey after the castle has
/// gone. The light of the post-castle pond and the run report read it alike.
struct CoursePlace {
    /// Chunks the time of day takes to come round once after the castle (dusk, night, dawn, day).
    static constexpr int kChunksPerLap = 24;

    /// The placed chunk the point is in, 1 for the first; 0 before anything is placed.
    int chunk = 0;
    /// How far through that chunk, 0 at its origin, 1 at its "End".
    float through = 0;
    int stage = 0;
    /// 0 up to the castle; 1 on the first time round of the light after it, 2 on the second ...
    int lap = 0;
    /// How far round the current lap, from 0 to 1 (0 while `lap` is 0).
    float lapPhase = 0;

    static CoursePlace at(const BrainScript& brain, float x);
};

}  // namespace lh
