#include "objects/CastleArrival.h"

#include "platform/physics/Body.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Entity.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenManager.h"
#include "sound/AudioManager.h"

namespace lh {

void CastleArrival::onTriggerEnter(Collider& other) {
    // Two colliders of the frog may enter in one step; the first has already arrived.
    if (entity().isDestroyed()) return;
    Entity& entering = other.entity();
    if (!entering.compareTag("Player") || !entering.get<Body>()) return;
    if (auto* audio = scene().find<AudioManager>()) audio->Play(fanfare);
    float delay = 0;
    for (const EntityRef& ref : banners) {
        if (Entity* banner = ref.get()) unroll(*banner, delay);
        delay += kUnrollStagger;
    }
    if (confetti) scene().instantiate(*confetti, entity().position(), entity().rotation());
    scene().destroy(&entity());
}

void CastleArrival::unroll(Entity& banner, float delay) {
    // Hung from its top edge: growing its height from nothing lets it fall open downwards.
    const Vec3 full = banner.localScale();
    banner.setLocalScale({full.x, 0.0f, full.z});
    banner.setActive(true);
    if (TweenManager* tweens = services().tweens)
        tweens->scale(banner, full, kUnrollSeconds).ease(Ease::OutBack).delay(delay);
}

}  // namespace lh
