#include "app/RunStats.h"

#include "app/Report.h"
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
}

void RunStats::addTo(Report& report) const {
    report.add("jumps", jumps);
    report.add("landings", landings);
}

}  // namespace lh
