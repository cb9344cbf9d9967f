#pragma once
#include <array>
#include <cstdint>

#include "platform/scene/Handle.h"

namespace lh {

class Engine;
class Report;

class BrainScript;
class SessionData;

/// Counts what a run did, for the report: launches the frog rode, flights that ended, the
/// course built and the point markers counted, deaths by cause, runs and continues. Coins,
/// combos, deaths and continues add up over every run of the program (a restart brings a fresh
/// spawner and session); the chunk counters are those of the spawner alive at the end.
class RunStats {
public:
    void observe(Engine& engine);
    void addTo(Report& report) const;

    int64_t jumps = 0;
    int64_t landings = 0;
    /// Landings on a moving part: a shuttling platform, a fountain, a swing or a part tagged
    /// "Moving" (whatever is right under the frog when its flight ends).
    int64_t movingLandings = 0;
    int64_t chunksSpawned = 0;
    /// Chunks built over every run of the session, for costs that must not grow with the course.
    int64_t chunksSpawnedAllRuns = 0;
    int64_t currentChunk = 0;
    /// The stage of the chunk the frog is in (where it was last seen alive).
    int64_t stage = 0;
    /// Times round the light after the castle: 0 before it, 1 on the first dusk-to-day ...
    int64_t lap = 0;
    /// Point markers counted: landings that scored and markers jumped over.
    int64_t coins = 0;
    /// Markers jumped over.
    int64_t combos = 0;
    /// Deaths as the save file counts them: every touch of a death trigger by the frog.
    int64_t deaths = 0;
    /// Loads of the play scene: the first run and every restart.
    int64_t runs = 0;
    /// Runs brought back by a watched advertisement.
    int64_t continues = 0;
    /// Flies caught, aviators among them, over every run.
    int64_t flies = 0;
    /// Aviators caught (each grants the aim line).
    int64_t aviators = 0;
    /// The King skin was won by the end: the castle was reached in this program or before.
    bool kingUnlocked = false;
    /// Deaths by cause, in the order of `kCauses`.
    static constexpr std::array<const char*, 7> kCauses = {"water", "spider", "chomp", "vine", "snail", "fish", "bee"};
    std::array<int64_t, 7> deathsByCause{};

private:
    void observeCourse(Engine& engine);

    bool flying_ = false;
    Ref<BrainScript> brain_;
    Ref<SessionData> session_;
    int lastCurrentChunk_ = 0;
    int lastChunksSpawned_ = 0;
    bool granted_ = false;
    int lastTotalCombos_ = 0;
    int lastCollectedFlies_ = 0;
    int lastTotalDeaths_ = 0;
    int lastTotalRespawns_ = 0;
    std::array<int, 7> lastDeathsByCause_{};
};

}  // namespace lh
