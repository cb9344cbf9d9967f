#pragma once

namespace lh {

class TypeRegistry;

/// Registers the physics components and their data fields: "Body", "BoxCollider",
/// "CircleCollider", "PolygonCollider", "SpringJoint".
void registerPhysicsTypes(TypeRegistry& types);

}  // namespace lh
