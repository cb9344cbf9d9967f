#include "objects/CrownLogic.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/physics/Body.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Entity.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenManager.h"

namespace lh {

namespace {
constexpr Vec2 kPopImpulse{0, 3};
// One draw in [0, 50) picks the side, so each side has exactly half of it.
constexpr int kDirRange = 50;
constexpr int kDirLeftBelow = 25;
// The turn, in whole degrees from 120 to 179, and the sideways push of 2, 3 or 4.
constexpr int kTurnMin = 120;
constexpr int kTurnMaxExcluded = 180;
constexpr int kPushMin = 2;
constexpr int kPushMaxExcluded = 5;
constexpr float kTurnSeconds = 1;
constexpr float kDestroyAfter = 2;
}  // namespace

void CrownLogic::onEnable() {
    Random& random = *services().random;
    Body* body = entity().get<Body>();
    if (body) body->addImpulse(kPopImpulse);

    // The draws come in the order dir, turn, push whichever side is taken.
    dir = random.range(0, kDirRange);
    debugLog::line("DIRECTION: " + std::to_string(dir));
    const bool left = dir < kDirLeftBelow;
    if (!left)
        if (auto* sprite = entity().getInChildren<Sprite>(true)) sprite->flipX = true;
    const int turn = random.range(kTurnMin, kTurnMaxExcluded);
    services().tweens->rotateZ(entity(), static_cast<float>(left ? turn : -turn), kTurnSeconds).ease(Ease::InOutSine);
    const int push = random.range(kPushMin, kPushMaxExcluded);
    if (body) body->addImpulse({static_cast<float>(left ? -push : push), 0});
}

void CrownLogic::DestroyLater() {
    services().tweens->value(entity(), 0, 1, kDestroyAfter, [](float) {}).onComplete([ref = entity().ref()] {
        Entity* e = ref.get();
        if (!e) return;
        e->scene().services().tweens->kill(*e);
        e->scene().destroy(e);
    });
}

}  // namespace lh
