#include "platform/physics/SpringJoint.h"

#include <box2d/box2d.h>

#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Entity.h"
#include "platform/scene/Services.h"

namespace lh {

SpringJoint::~SpringJoint() {
    release();
}

void SpringJoint::release() {
    if (world_) world_->removeJoint(*this);
    world_ = nullptr;
}

void SpringJoint::awake() {
    if (world_) return;
    world_ = services().physics;
    if (!world_) {
        debugLog::line("physics: SpringJoint on \"" + entity().name() + "\" has no physics world");
        return;
    }
    world_->addJoint(*this);
}

// The joint is made as soon as both bodies exist; until then (the connected body is often set
// just after the component is added) the next step tries again.
void SpringJoint::onEnable() {
    if (world_) world_->syncJoint(*this);
}

void SpringJoint::onDisable() {
    if (world_) world_->syncJoint(*this);
}

void SpringJoint::onDestroy() {
    release();
}

void SpringJoint::setEnabled(bool on) {
    enabled_ = on;
    if (world_) world_->syncJoint(*this);
}

float SpringJoint::currentLength() const {
    return joint_ ? static_cast<const b2DistanceJoint*>(joint_)->GetCurrentLength() : 0.0f;
}

}  // namespace lh
