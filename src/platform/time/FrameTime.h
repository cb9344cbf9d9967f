#pragma once
#include <cstdint>

namespace lh {

/// The clock as behaviours see it.
struct FrameTime {
    static constexpr float kFixedStep = 0.02f;
    /// A window's frames last whole ticks of a tenth of a millisecond, at most a tenth of a
    /// second: nobody sees the difference, and a recorded run stores each in a byte or two.
    static constexpr int kTicksPerSecond = 10000;
    static constexpr uint32_t kMaxTicks = 1000;
    static float fromTicks(uint32_t ticks) { return static_cast<float>(ticks) / static_cast<float>(kTicksPerSecond); }

    float deltaTime = 0;         // duration of the current frame, seconds
    double time = 0;             // time since start, seconds (sum of deltaTime)
    float fixedDeltaTime = kFixedStep;
    uint64_t frameCount = 0;     // frames rendered so far, the current one included
    uint64_t fixedStepCount = 0; // fixed steps begun so far, the current one included
    bool inFixedStep = false;    // true while fixedUpdate and physics events run
    // Frame pacing of a window (headless frames are not paced): wait for the display's refresh,
    // and at most this many frames a second (0: no limit of the game's own).
    bool vSync = true;
    int targetFrameRate = 0;

    /// In a fixed step, `deltaTime` reads as the fixed step, as behaviours expect.
    float dt() const { return inFixedStep ? fixedDeltaTime : deltaTime; }
};

}  // namespace lh
