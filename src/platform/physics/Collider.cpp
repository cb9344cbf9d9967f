/*
 * Links a collider's life on its entity to the physics world. Awake registers it, enabling and
 * disabling attach and detach its shape, and destruction unregisters it. Without a world the
 * collider stays inert.
 */
#include "platform/physics/Collider.h"

#include <box2d/box2d.h>

#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/detail/ContactTracker.h"
#include "platform/scene/Entity.h"
#include "platform/scene/Services.h"

namespace lh {

Collider::~Collider() {
    release();
}

void Collider::release() {
    if (world_) world_->removeCollider(*this, false);
    // Cleared so that the destructor, running after onDestroy, does not remove the collider twice.
    world_ = nullptr;
}

void Collider::awake() {
    if (world_) return;
    world_ = services().physics;
    if (!world_) {
        debugLog::line("physics: collider on \"" + entity().name() + "\" has no physics world");
        return;
    }
    world_->addCollider(*this);
}

void Collider::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // The flag is already stored, so on an inactive entity onEnable applies it later.
    if (!world_ || !entity().activeInHierarchy() || entity().isDestroyed()) return;
    if (on) {
        wanted_ = true;
        world_->attach(*this, false);
    } else {
        wanted_ = false;
        world_->detach(*this, true);
    }
}

void Collider::onEnable() {
    if (!world_ || !enabled_) return;
    wanted_ = true;
    world_->attach(*this, false);
}

void Collider::onDisable() {
    if (!world_) return;
    // Must precede detach, which uses wanted_ to decide whether the collider stays in the live
    // list.
    wanted_ = false;
    world_->detach(*this, true);
}

void Collider::onDestroy() {
    if (world_) world_->removeCollider(*this, true);
    world_ = nullptr;
}

bool Collider::overlapsPoint(Vec2 worldPoint) const {
    return fixture_ && fixture_->GetShape()->TestPoint(PhysicsWorld::ContactTracker::placementOf(*this),
                                                       b2Vec2(worldPoint.x, worldPoint.y));
}

}  // namespace lh
