#include "course/SpawnAFly.h"

#include "objects/FlyLogic.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Scene.h"
#include "state/DailyCourse.h"

namespace lh {

namespace {
constexpr int kWeightDraws = 100;
// The aviator takes draws 121 to 149 of 0 to 149: 29 in 150.
constexpr int kSpecialDraws = 150;
constexpr int kSpecialAbove = 120;
}  // namespace

void SpawnAFly::onEnable() {
    // The marker's picture is for the chunk's designer; the player sees only the fly.
    if (auto* picture = entity().get<Sprite>()) picture->visible = false;
    weight = courseRandom(services()).range(0, kWeightDraws);
    if (weight < minimumRequirement) return;
    const EntityTemplate* chosen = choose();
    if (!chosen) {
        debugLog::line("SpawnAFly on " + entity().name() + " has no fly template");
        return;
    }
    Entity& made = scene().instantiate(*chosen, entity().position(), entity().rotation(), entity().parent());
    // Before the fly's first frame: its start takes the place it hovers at.
    if (disableMovement)
        if (auto* logic = made.get<FlyLogic>()) logic->moveType = FlyLogic::movementType::none;
}

const EntityTemplate* SpawnAFly::choose() {
    if (allowSpecialFlySpawn && courseRandom(services()).range(0, kSpecialDraws) > kSpecialAbove) return aviator;
    return fly;
}

}  // namespace lh
