#include "objects/RopeBehavior.h"

#include "frog/PlayerScript.h"
#include "platform/physics/Body.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/Entity.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"
#include "platform/tween/TweenManager.h"

namespace lh {

namespace {
constexpr float kSag = 0.03f;             // how far the picture drops under a load
constexpr float kSagTime = 0.25f;         // seconds to sag
constexpr float kSpringBackTime = 0.05f;  // seconds to spring back once nothing touches it
}  // namespace

void RopeBehavior::onEnable() {
    Entity* picture = sprite.get();
    if (!picture) return;
    yx = picture->position().y;
    yy = yx - kSag;
    restTaken = true;
    touching = 0;
}

// Deactivation ends the contacts without their exits; the picture goes back to rest at once, so
// the next activation does not take a sagged height for the rest one.
void RopeBehavior::onDisable() {
    touching = 0;
    Entity* picture = sprite.get();
    if (!picture || !restTaken) return;
    services().tweens->kill(*picture);
    Vec3 p = picture->position();
    p.y = yx;
    picture->setPosition(p);
}

// Without a frog the collider keeps the mode it had.
void RopeBehavior::update() {
    ps = scene().find<PlayerScript>();
    PlayerScript* frog = ps.get();
    BoxCollider* collider = box.get();
    if (!frog || !collider) return;
    Body* body = frog->rb.get();
    if (!body) return;
    collider->isTrigger = body->position().y < entity().position().y;
}

void RopeBehavior::onCollisionEnter(const Collision&) {
    if (++touching > 1) return;
    Entity* picture = sprite.get();
    if (!picture) return;
    auto& tweens = *services().tweens;
    tweens.kill(*picture);
    tweens.moveY(*picture, yy, kSagTime);
}

void RopeBehavior::onCollisionExit(const Collision&) {
    if (touching > 0 && --touching > 0) return;
    Entity* picture = sprite.get();
    if (!picture) return;
    auto& tweens = *services().tweens;
    tweens.kill(*picture);
    tweens.moveY(*picture, yx, kSpringBackTime);
}

}  // namespace lh
