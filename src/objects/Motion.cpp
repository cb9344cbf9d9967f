#include "objects/Motion.h"

#include <algorithm>

#include "objects/MovingPlatform.h"
#include "objects/SpiderScript.h"
#include "objects/Swing.h"
#include "objects/WaterFountain.h"
#include "platform/scene/Entity.h"

namespace lh {

namespace {
const Entity& topmost(const Entity& e) {
    const Entity* top = &e;
    while (top->parent())
        top = top->parent();
    return *top;
}

bool selfOrAbove(const Entity& part, const Entity& mover) {
    return &part == &mover || part.isDescendantOf(&mover);
}
}  // namespace

// A shuttle's moved entity need not be the behaviour's own (nor above the part), so the whole
// tree the part belongs to is searched for shuttles; the inactive ones count, for a chunk
// looked at before it is switched on.
float motionCycle(const Entity& part) {
    float cycle = 0;
    for (const Entity* e = &part; e; e = e->parent()) {
        if (const auto* f = e->get<WaterFountain>()) cycle = std::max(cycle, f->cycle());
        if (const auto* s = e->get<Swing>()) cycle = std::max(cycle, s->cycle());
    }
    for (const MovingPlatform* m : topmost(part).getAllInChildren<MovingPlatform>(true)) {
        const Entity* moved = m->platform.get();
        if (selfOrAbove(part, moved ? *moved : m->entity())) cycle = std::max(cycle, m->cycle());
    }
    return cycle;
}

float hazardCycle(const Entity& area) {
    for (const Entity* e = &area; e; e = e->parent())
        if (const auto* s = e->get<SpiderScript>()) return s->cycle();
    return 0;
}

bool isMovingPart(const Entity& part) {
    if (part.get<MovingPlatform>()) return true;
    for (const Entity* e = &part; e; e = e->parent())
        if (e->compareTag("Moving")) return true;
    return motionCycle(part) > 0;
}

}  // namespace lh
