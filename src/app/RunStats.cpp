#include "app/RunStats.h"

#include "app/Report.h"
#include "course/BrainScript.h"
#include "course/SessionData.h"
#include "frog/PlayerScript.h"
#include "platform/Engine.h"
#include "platform/scene/Scene.h"

namespace lh {

void RunStats::observe(Engine& engine) {
    auto* player = engine.scene().find<PlayerScript>();
    bool flying = player && player->target;
    if (flying && !flying_) ++jumps;
    if (!flying && flying_ && player) ++landings;
    flying_ = flying;
    observeCourse(engine);
}

void RunStats::observeCourse(Engine& engine) {
    Scene& scene = engine.scene();
    if (BrainScript* brain = scene.find<BrainScript>()) {
        if (brain_.get() != brain) {
            brain_ = brain;
            lastCurrentChunk_ = 0;  // a new run's spawner starts from nothing
        }
        coins += brain->current_chunk - lastCurrentChunk_;
        lastCurrentChunk_ = brain->current_chunk;
        chunksSpawned = brain->chunks_spawned;
        currentChunk = brain->current_chunk;
    }
    if (SessionData* session = scene.find<SessionData>()) {
        if (session_.get() != session) {
            session_ = session;
            lastTotalCombos_ = session->totalCombos;  // the lifetime count loaded from the save
        }
        combos += session->totalCombos - lastTotalCombos_;
        lastTotalCombos_ = session->totalCombos;
    }
}

void RunStats::addTo(Report& report) const {
    report.add("jumps", jumps);
    report.add("landings", landings);
    report.add("chunks_spawned", chunksSpawned);
    report.add("current_chunk", currentChunk);
    report.add("combos", combos);
    report.add("coins", coins);
}

}  // namespace lh
