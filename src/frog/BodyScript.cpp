#include "frog/BodyScript.h"

#include <iterator>

#include "frog/SkinTable.h"
#include "platform/core/Random.h"
#include "platform/physics/Body.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Scene.h"
#include "platform/tween/TweenManager.h"
#include "state/GameOverFlow.h"
#include "state/SessionData.h"

namespace lh {

namespace {
constexpr float kGameOverDelay = 0.55f;
constexpr float kSpinPerStep = 2.0f;  // degrees: the spin is counted in physics steps, not seconds
constexpr float kHopImpulse = 10.0f;
// The sideways kick is a whole number from -2 to 1: slightly more often back than forward.
constexpr int kKickMin = -2;
constexpr int kKickMaxExcluded = 2;
constexpr float kDestroyAfter = 2.0f;
}  // namespace

void BodyScript::onEnable() {
    if (auto* session = scene().find<SessionData>()) dress(session->currentSkin);
    startRoutine(killObject());
}

void BodyScript::dress(int skin) {
    // Unknown numbers keep the template's own picture and shed nothing; a number inside the
    // table that names no skin wears the plain frog.
    const SkinTable* table = SkinTable::of(*this);
    if (!table || skin < 0 || skin >= table->span()) return;
    const SkinRow* row = table->find(skin);
    if (!row) row = &table->plain();
    if (auto* sprite = entity().get<Sprite>(); sprite && row->dead) sprite->picture = row->dead;
    if (row->item) scene().instantiate(*row->item, entity().position(), entity().rotation());
}

Routine BodyScript::killObject() {
    co_await wait(kGameOverDelay);
    if (auto* flow = scene().find<GameOverFlow>()) flow->SetOverScreen();
}

void BodyScript::fixedUpdate() {
    entity().setRotation(entity().rotation() + kSpinPerStep);
    if (isDone) return;
    if (Body* b = rb.get()) {
        b->addImpulse({0, kHopImpulse});
        b->addImpulse({static_cast<float>(services().random->range(kKickMin, kKickMaxExcluded)), 0});
    }
    isDone = true;
}

void BodyScript::TweenDestroy() {
    auto& tweens = *services().tweens;
    tweens.value(entity(), 0, 1, kDestroyAfter, [](float) {}).onComplete([ref = entity().ref()] {
        Entity* e = ref.get();
        if (!e) return;
        e->scene().services().tweens->kill(*e);
        e->scene().destroy(e);
    });
}

}  // namespace lh
