#include "platform/PhysicsTypes.h"

#include "platform/assets/TypeRegistry.h"
#include "platform/physics/Body.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CircleCollider.h"
#include "platform/physics/PolygonCollider.h"
#include "platform/physics/SpringJoint.h"
// Ref<T>'s constructor, which reading "connectedBody" instantiates, is defined there.
#include "platform/scene/Entity.h"

namespace lh {

void registerPhysicsTypes(TypeRegistry& types) {
    types.add<Body>("Body")
        .field("bodyType", &Body::bodyType)
        .field("mass", &Body::mass)
        .field("gravityScale", &Body::gravityScale)
        .field("fixedRotation", &Body::fixedRotation)
        .field("linearDamping", &Body::linearDamping);
    types.add<BoxCollider>("BoxCollider")
        .field("size", &BoxCollider::size)
        .field("offset", &BoxCollider::offset)
        .field<bool>("isTrigger", &Collider::isTrigger);
    types.add<CircleCollider>("CircleCollider")
        .field("radius", &CircleCollider::radius)
        .field("offset", &CircleCollider::offset)
        .field<bool>("isTrigger", &Collider::isTrigger);
    types.add<PolygonCollider>("PolygonCollider")
        .field("points", &PolygonCollider::points)
        .field("offset", &PolygonCollider::offset)
        .field<bool>("isTrigger", &Collider::isTrigger);
    types.add<SpringJoint>("SpringJoint")
        .field("connectedBody", &SpringJoint::connectedBody)
        .property<float>("frequency", [](SpringJoint& j, float hz) { j.setFrequency(hz); })
        .field("dampingRatio", &SpringJoint::dampingRatio)
        .field("distance", &SpringJoint::distance)
        .field("anchor", &SpringJoint::anchor)
        .field("connectedAnchor", &SpringJoint::connectedAnchor)
        .field("autoDistance", &SpringJoint::autoDistance);
}

}  // namespace lh
