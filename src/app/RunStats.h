#pragma once
#include <cstdint>

#include "platform/scene/Handle.h"

namespace lh {

class Engine;
class Report;

class BrainScript;
class SessionData;

/// Counts what a run did, for the report: launches the frog rode, flights that ended, the
/// course built and the point markers counted. Coins and combos add up over every run of the
/// program (a restart brings a fresh spawner and session); the chunk counters are those of the
/// spawner alive at the end.
class RunStats {
public:
    void observe(Engine& engine);
    void addTo(Report& report) const;

    int64_t jumps = 0;
    int64_t landings = 0;
    int64_t chunksSpawned = 0;
    int64_t currentChunk = 0;
    /// Point markers counted: landings that scored and markers jumped over.
    int64_t coins = 0;
    /// Markers jumped over.
    int64_t combos = 0;

private:
    void observeCourse(Engine& engine);

    bool flying_ = false;
    Ref<BrainScript> brain_;
    Ref<SessionData> session_;
    int lastCurrentChunk_ = 0;
    int lastTotalCombos_ = 0;
};

}  // namespace lh
