/*
 * Keeps an entity and its Box2D body in agreement and passes the component's life cycle on to the
 * PhysicsWorld. body_ is never assigned here, so the methods test it and, without a body, fall
 * back on the entity's pose or the pending velocities, or do nothing. Angles are degrees on the
 * outside and radians in Box2D. Each move made here also records the entity's transform version
 * and parent, which marks the two as matching.
 */
#include "platform/physics/Body.h"

#include <box2d/box2d.h>

#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Entity.h"
#include "platform/scene/Services.h"

namespace lh {

namespace {
b2BodyType toB2(BodyType t) {
    switch (t) {
        case BodyType::Dynamic:
            return b2_dynamicBody;
        case BodyType::Kinematic:
            return b2_kinematicBody;
        case BodyType::Static:
            return b2_staticBody;
    }
    // Reached only by a value outside the enum, such as one cast from a number.
    return b2_dynamicBody;
}
// Box2D leaves a sleeping body where it is and does not wake what rests on a moved static or
// kinematic body; a move by code wakes them.
void wakeAfterMove(b2Body* b) {
    if (b->GetType() == b2_dynamicBody) {
        b->SetAwake(true);
        return;
    }
    // SetTransform() leaves the contact list as it was until the next step, so what rested on the
    // body at its old place is still found here.
    for (b2ContactEdge* ce = b->GetContactList(); ce; ce = ce->next)
        if (ce->other->GetType() == b2_dynamicBody) ce->other->SetAwake(true);
}
}  // namespace

const std::vector<std::string>& EnumNames<BodyType>::names() {
    // In the order of the enum's values, so a value can serve as index: 1 is "kinematic".
    static const std::vector<std::string> n{"dynamic", "kinematic", "static"};
    return n;
}

Body::~Body() {
    release();
}

void Body::release() {
    if (world_) world_->removeBody(*this, false);
    // Makes a second call do nothing: after onDestroy() has left the world, the destructor doesn't
    // remove the body again.
    world_ = nullptr;
}

void Body::awake() {
    if (world_) return;
    world_ = services().physics;
    if (!world_) {
        debugLog::line("physics: Body on \"" + entity().name() + "\" has no physics world");
        return;
    }
    world_->addBody(*this);
}

void Body::onEnable() {
    // Comes before the body_ test, so that the rest works on the body as it is after unparking.
    if (world_ && parked_) world_->unparkBody(*this);
    if (!body_) return;
    // The entity may have been moved while it was inactive.
    Entity& e = entity();
    Vec3 p = e.position();
    body_->SetTransform(b2Vec2(p.x, p.y), degToRad(e.rotation()));
    // Read after the pose was copied, so the move just applied isn't taken for a new one.
    syncedVersion_ = e.transformVersion();
    syncedParent_ = e.parent();
    body_->SetEnabled(true);
    // A body switched off while asleep would otherwise hang wherever it comes back.
    if (body_->GetType() == b2_dynamicBody) body_->SetAwake(true);
    world_->bodyEnabled(*this);
}

void Body::onDisable() {
    if (!body_) return;
    body_->SetEnabled(false);
    world_->bodyDisabled(*this);
}

void Body::onDestroy() {
    if (world_) world_->removeBody(*this, true);
    world_ = nullptr;
}

// Compares each field with what the body has and writes only the differences. Mass is handled
// last, because changing the type or the fixed rotation makes Box2D recompute it from the shapes'
// densities and lose the exact value.
void Body::applySettings() {
    if (!body_) return;
    bool massDirty = mass != appliedMass_;
    b2BodyType want = toB2(bodyType);
    if (body_->GetType() != want) {
        bool wasDynamic = body_->GetType() == b2_dynamicBody;
        body_->SetType(want);
        // A body made kinematic is moved by code alone: it must not drift on with the speed it had.
        if (wasDynamic && want == b2_kinematicBody) {
            body_->SetLinearVelocity(b2Vec2(0, 0));
            body_->SetAngularVelocity(0);
        }
        massDirty = true;
    }
    if (body_->IsFixedRotation() != fixedRotation) {
        body_->SetFixedRotation(fixedRotation);
        massDirty = true;
    }
    if (body_->GetGravityScale() != gravityScale) body_->SetGravityScale(gravityScale);
    if (body_->GetLinearDamping() != linearDamping) body_->SetLinearDamping(linearDamping);
    if (massDirty) resetMass();
}

void Body::resetMass() {
    if (!body_) return;
    body_->ResetMassData();  // density-based mass and inertia of the current shapes
    // Written as !(mass > 0) so that NaN is caught along with zero and negatives.
    if (body_->GetType() == b2_dynamicBody && mass != appliedMass_ && !(mass > 0))
        debugLog::line("physics: Body on \"" + entity().name() + "\" has mass " + std::to_string(mass) + "; using 1");
    // Recorded for static and kinematic bodies too, or applySettings() would find the mass changed
    // on every call.
    appliedMass_ = mass;
    if (body_->GetType() != b2_dynamicBody) return;
    float m = mass > 0 ? mass : 1.0f;
    b2MassData md;
    body_->GetMassData(&md);
    // Keep the shapes' mass centre and scale their inertia (taken about the body origin, which
    // scales with density like the central part) to the exact mass.
    if (md.mass > 0) {
        // With shapes weighing 4 with inertia 2 and a wanted mass of 10, the factor is 2.5 and the
        // inertia becomes 5.
        md.I *= m / md.mass;
    } else {
        // Without any mass from shapes there is nothing to scale; with zero inertia the body moves
        // but no torque turns it.
        md.center.SetZero();
        md.I = 0;
    }
    md.mass = m;
    body_->SetMassData(&md);
}

Vec2 Body::velocity() const {
    if (!body_) return pendingVelocity_;
    const b2Vec2& v = body_->GetLinearVelocity();
    return {v.x, v.y};
}

void Body::setVelocity(Vec2 v) {
    if (body_)
        body_->SetLinearVelocity(b2Vec2(v.x, v.y));
    else
        pendingVelocity_ = v;
}

float Body::angularVelocity() const {
    return body_ ? radToDeg(body_->GetAngularVelocity()) : pendingAngular_;
}

void Body::setAngularVelocity(float degreesPerSecond) {
    if (body_)
        body_->SetAngularVelocity(degToRad(degreesPerSecond));
    else
        pendingAngular_ = degreesPerSecond;
}

Vec2 Body::position() const {
    if (!body_) return entity().position().xy();
    const b2Vec2& p = body_->GetPosition();
    return {p.x, p.y};
}

void Body::setPosition(Vec2 p) {
    Entity& e = entity();
    e.setPosition({p.x, p.y, e.position().z});
    if (!body_) return;
    body_->SetTransform(b2Vec2(p.x, p.y), body_->GetAngle());
    wakeAfterMove(body_);
    if (world_) world_->bodyMoved(*this);
    // Read last, since e.setPosition() above may have changed the version.
    syncedVersion_ = e.transformVersion();
    syncedParent_ = e.parent();
}

float Body::rotation() const {
    return body_ ? radToDeg(body_->GetAngle()) : entity().rotation();
}

void Body::setRotation(float degrees) {
    Entity& e = entity();
    e.setRotation(degrees);
    if (!body_) return;
    body_->SetTransform(body_->GetPosition(), degToRad(degrees));
    wakeAfterMove(body_);
    if (world_) world_->bodyMoved(*this);
    syncedVersion_ = e.transformVersion();
    syncedParent_ = e.parent();
}

void Body::addForce(Vec2 force) {
    // Without a body the force is dropped, unlike an impulse, which can be turned into a velocity
    // below.
    if (body_) body_->ApplyForceToCenter(b2Vec2(force.x, force.y), true);
}

void Body::addImpulse(Vec2 impulse) {
    if (body_) {
        body_->ApplyLinearImpulseToCenter(b2Vec2(impulse.x, impulse.y), true);
    } else if (bodyType == BodyType::Dynamic && mass > 0) {
        // The same change Box2D would make: an impulse of 6 on mass 2 adds 3. Other body types
        // don't react to impulses, and a mass of zero would divide by zero.
        pendingVelocity_ += impulse / mass;
    }
}

void Body::setBodyType(BodyType type) {
    bodyType = type;
    applySettings();
}

bool Body::isAwake() const {
    // A parked body answers with its stored state, whatever body_ holds.
    if (parked_) return parkedAwake_;
    return body_ && body_->IsAwake();
}

}  // namespace lh
