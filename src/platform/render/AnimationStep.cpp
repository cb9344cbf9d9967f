/*
 * Moves animators before particle effects and checks each entity only when its turn comes, so an
 * animation event that deactivates a later one stops it this frame.
 */
#include "platform/render/AnimationStep.h"

#include "platform/render/Animator.h"
#include "platform/render/ParticleEffect.h"
#include "platform/scene/Entity.h"
#include "platform/scene/Scene.h"

namespace lh {

void advanceAnimation(Scene& scene, float dt, Random& random) {
    for (Animator* a : scene.findAll<Animator>())
        if (a->entity().activeInHierarchy()) a->advance(dt);
    for (ParticleEffect* fx : scene.findAll<ParticleEffect>())
        if (fx->entity().activeInHierarchy()) fx->simulate(dt, random);
}

}  // namespace lh
