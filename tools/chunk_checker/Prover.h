#pragma once
// The prover: which hops a chunk asks of a frog (every hop inside it, and the hop in from each
// chunk that can come before it, from the middle and either side of the platform), which shots
// to try (the aim line's first, then a search over angles corrected by the real flight), what
// counts as passable, how wide the good pull is, and the chunk's line of the report.
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Rig.h"

namespace chunkcheck {

struct HopResult {
    bool passed = false;
    Shot shot;
    Outcome closest;               // the nearest miss, when it failed
    float window = 0;              // units: width of the good pull at the most forgiving angle
    bool autoplayerLands = false;  // the built-in player's own shot makes it
    // A moving target: the landing carried the frog into harm (its kind says how), or the
    // seconds the frog waited for the pull that landed and where that landing came to rest.
    std::optional<Outcome> carried;
    float wait = 0;
    std::optional<Arrival> arrival;
};

class Prover {
public:
    // `g`: the strength of the general gravity, units per second², positive.
    Prover(Rig& rig, float g, bool verbose)
        : rig_(rig), setup_(rig.setup()), g_(g), maxPull_(setup_.maxPull), verbose_(verbose) {}

    // Finds a pull that lands; with `measure`, also how wide the good pull is where widest.
    HopResult prove(const Hop& hop, bool measure);
    // Where a frog standing as `hop` puts it for `seconds`, nobody pulling, is killed by a
    // hazard that gives no warning, if it is.
    std::optional<lh::Vec2> killedWaiting(const Hop& hop, float seconds);
    // A pull that lands and on the way brings the frog's box within `reach` of `fly`.
    std::optional<Shot> catchOnTheWay(const Hop& hop, lh::Vec2 fly, float reach);

private:
    HopResult proveMoving(const Hop& hop, bool measure);
    void searchStill(const Hop& hop, HopResult& r);
    std::optional<Outcome> landAtMoving(const Hop& hop, float angle, HopResult& r);
    const Top& trackedAt(const Hop& hop, float seconds) const;
    std::optional<Outcome> attempt(const Hop& hop, Shot s, HopResult& r);
    std::optional<Shot> landAt(const Hop& hop, float angle, HopResult& r);
    bool lands(const Hop& hop, Shot s);
    bool passes(lh::Vec2 fly, float reach) const;
    float edge(const Hop& hop, Shot from, float dir);
    float window(const Hop& hop, Shot s);

    Rig& rig_;
    const PlaySetup& setup_;
    float g_, maxPull_;
    bool verbose_;
    float closestMiss_ = 1e9f;  // units
    int searchShots_ = 0;
    std::vector<Top> track_;  // a moving target's top, frame by frame of the hop's clock
};

// The longest cycle of the hazards among the chunks of a hop.
float hazardCycleOf(const Hop& hop);

struct HopCheck {
    bool passed = false;
    std::string failure;
    float window = 0;  // units
    bool autoplayerLands = false;
    // Onto a moving part: its cycle, the longest wait for a landing pull, and where each
    // standing point's landing came to rest (where the hop from the part starts).
    float cycle = 0, longestWait = 0;  // seconds
    std::vector<Arrival> arrivals;
};

// Whether some jump that still lands catches each fly marker of the chunk, from the hop below
// the marker or the hops either side; the first marker no jump reaches ends it.
struct FlyCheck {
    std::string failure;  // empty when every marker is reached
    std::vector<std::string> lines;
};
FlyCheck checkFlies(Prover& prover, const Chunk& c);

struct ChunkCheck {
    std::string failure;  // empty when it passes
    std::vector<HopCheck> hops;
    int entries = 0, entryAutoplayerMisses = 0;
    float entryMin = 1e9f, entryMax = 0;  // units
};

// Where a chunk stands in the library when it is proved.
struct ChunkPlace {
    bool inside = true;     // its own hops are still to prove (a chunk in two lists is proved once)
    bool opensRun = false;  // the run starts on it: the frog begins at the scene's start
    float frogStartX = 0;
    ChunkSet before;  // the chunks that can come right before it
};

// The chunk's limits, then its hops inside, then its ways in; the first failure ends it.
ChunkCheck checkChunk(Prover& prover, const Chunk& c, const ChunkPlace& place, bool measure);

// The chunk's line of the report: its size, and FAIL with the reason or OK with its good pulls.
std::string reportLine(const Chunk& c, const ChunkCheck& check, bool inside, bool quick);

}  // namespace chunkcheck
