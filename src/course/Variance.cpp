#include "course/Variance.h"

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/scene/Entity.h"
#include "platform/scene/Services.h"
#include "state/DailyCourse.h"

namespace lh {

void Variance::onEnable() {
    if (isEnabled) return;
    i = courseRandom(services()).range(0, maxReq);
    if (obstacles.empty()) debugLog::line("Variance on " + entity().name() + " has no obstacles to switch on");
}

void Variance::update() {
    if (isEnabled || i < req || obstacles.empty()) return;
    const int r = courseRandom(services()).range(0, static_cast<int>(obstacles.size()));
    // A reference whose entity is gone still uses up the chance: one roll, one obstacle at most.
    if (Entity* obstacle = obstacles[r].get()) obstacle->setActive(true);
    isEnabled = true;
}

}  // namespace lh
