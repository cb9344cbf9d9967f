/*
 * Adds the physics component classes to the registry it is given, pairing each class with the text
 * name it is registered under. It keeps no state of its own, so the registry carries the whole
 * result.
 */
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
    types.add<Body>("Body");
    types.add<BoxCollider>("BoxCollider");
    types.add<CircleCollider>("CircleCollider");
    types.add<PolygonCollider>("PolygonCollider");
    types.add<SpringJoint>("SpringJoint");
}

}  // namespace lh
