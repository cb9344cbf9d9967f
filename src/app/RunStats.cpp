/*
 * Watches the scene from outside once per observe call and turns its state into running totals.
 * Flights and aim grants are counted on the change of a flag between two calls. Course and session
 * counters are read as differences from the last value seen, which lets the totals carry on when a
 * restart replaces the objects that hold them. Calls must therefore come often enough to see each
 * change, and addTo only copies out what has been gathered.
 */
#include "app/RunStats.h"

#include <algorithm>

#include <iterator>
#include <string>

#include "app/Report.h"
#include "course/BrainScript.h"
#include "course/CoursePlace.h"
#include "frog/PlayerScript.h"
#include "objects/Motion.h"
#include "platform/Engine.h"
#include "platform/physics/Body.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Scene.h"
#include "state/SessionData.h"

namespace lh {

namespace {
// The session's counter of each cause, in the order of RunStats::kCauses.
constexpr int SessionData::*kCauseCounters[] = {
    &SessionData::deathByWater, &SessionData::deathBySpider, &SessionData::deathByChomp, &SessionData::deathByVine,
    &SessionData::deathBySnail, &SessionData::deathByFish,   &SessionData::deathByBee,
};
// Both lists are walked with one index, so a cause added to one must be added to the other at the
// same place.
static_assert(std::size(kCauseCounters) == RunStats::kCauses.size());

// What the frog stands on: the nearest platform a short way below its centre.
constexpr float kGroundProbe = 0.5f;
constexpr const char* kPlatformLayer = "Default";

bool onMovingPart(Engine& engine, const PlayerScript& player) {
    const PhysicsWorld* physics = engine.services().physics;
    if (!physics) return false;
    const Vec2 at = player.rb ? player.rb->position() : player.entity().position().xy();
    // The ray runs straight down for half a unit: from a centre at y 2.0 it finds platforms down
    // to y 1.5. Nothing hit counts as not moving.
    const auto hit = physics->raycast(at, {0, -1}, kGroundProbe, kPlatformLayer);
    return hit && hit->entity && isMovingPart(*hit->entity);
}
}  // namespace

void RunStats::observe(Engine& engine) {
    auto* player = engine.scene().find<PlayerScript>();
    // A target on the player marks a flight: its appearance is a jump, its clearing a landing.
    bool flying = player && player->target;
    if (flying && !flying_) ++jumps;
    // If the player is gone from the scene in mid-flight, the flight ends without a landing being
    // counted.
    if (!flying && flying_ && player) {
        ++landings;
        if (onMovingPart(engine, *player)) ++movingLandings;
    }
    flying_ = flying;
    // A caught aviator raises the frog's grant, which stays up until the flight ends.
    const bool granted = player && player->grantAimAssist;
    if (granted && !granted_) ++aviators;
    granted_ = granted;
    observeCourse(engine);
}

void RunStats::observeCourse(Engine& engine) {
    Scene& scene = engine.scene();
    if (BrainScript* brain = scene.find<BrainScript>()) {
        // A different spawner means a new run. Its counters are measured from zero, so whatever it
        // has already built by the first look is counted too.
        if (brain_.get() != brain) {
            brain_ = brain;
            lastCurrentChunk_ = 0;  // a new run's spawner starts from nothing
            lastChunksSpawned_ = 0;
        }
        // If the chunk goes from 4 to 6 between two calls, coins grows by 2.
        coins += brain->current_chunk - lastCurrentChunk_;
        lastCurrentChunk_ = brain->current_chunk;
        chunksSpawnedAllRuns += brain->chunks_spawned - lastChunksSpawned_;
        lastChunksSpawned_ = brain->chunks_spawned;
        // The run being played: a restart begins a fresh spawner, and the report tells where
        // this run is, not where an earlier one got.
        chunksSpawned = brain->chunks_spawned;
        currentChunk = brain->current_chunk;
        // With no player in the scene, stage and lap keep their last values.
        if (const PlayerScript* player = scene.find<PlayerScript>()) {
            const CoursePlace place = CoursePlace::at(*brain, player->entity().position().x);
            stage = place.stage;
            lap = place.lap;
        }
    }
    if (SessionData* session = scene.find<SessionData>()) {
        if (session_.get() != session) {
            // A new run: its counters start from the lifetime counts loaded from the save.
            session_ = session;
            ++runs;
            // Taking the present values as the base keeps earlier play out of the totals: a save
            // with 12 deaths adds nothing at first, and the step to 13 adds one. The differences
            // below are then all zero on this first call.
            lastTotalCombos_ = session->totalCombos;
            lastCollectedFlies_ = session->collectedFlies;
            lastTotalDeaths_ = session->totalDeaths;
            lastTotalRespawns_ = session->totalRespawns;
            for (size_t i = 0; i < kCauses.size(); ++i)
                lastDeathsByCause_[i] = session->*kCauseCounters[i];
        }
        combos += session->totalCombos - lastTotalCombos_;
        lastTotalCombos_ = session->totalCombos;
        flies += session->collectedFlies - lastCollectedFlies_;
        lastCollectedFlies_ = session->collectedFlies;
        deaths += session->totalDeaths - lastTotalDeaths_;
        lastTotalDeaths_ = session->totalDeaths;
        // Once true it stays true, even if a later session doesn't have the flag set.
        kingUnlocked = kingUnlocked || session->unlockKing;
        continues += session->totalRespawns - lastTotalRespawns_;
        lastTotalRespawns_ = session->totalRespawns;
        for (size_t i = 0; i < kCauses.size(); ++i) {
            // The same difference as above, taken for each cause through its member pointer.
            const int now = session->*kCauseCounters[i];
            deathsByCause[i] += now - lastDeathsByCause_[i];
            lastDeathsByCause_[i] = now;
        }
    }
}

void RunStats::addTo(Report& report) const {
    report.add("jumps", jumps);
    report.add("landings", landings);
    report.add("moving_landings", movingLandings);
    report.add("chunks_spawned", chunksSpawned);
    report.add("current_chunk", currentChunk);
    report.add("stage", stage);
    report.add("lap", lap);
    report.add("chunks_spawned_all_runs", chunksSpawnedAllRuns);
    report.add("combos", combos);
    report.add("coins", coins);
    report.add("deaths", deaths);
    report.add("runs", runs);
    report.add("continues", continues);
    report.add("flies", flies);
    report.add("aviators", aviators);
    // The cast picks the integer overload, since a bare bool would be ambiguous between int64_t
    // and double; the report shows 0 or 1.
    report.add("king_unlocked", static_cast<int64_t>(kingUnlocked));
    for (size_t i = 0; i < kCauses.size(); ++i)
        report.add(std::string("deaths_") + kCauses[i], deathsByCause[i]);
}

}  // namespace lh
