/*
 * Puts a Box2D body at its entity's x, y and rotation, waking the dynamic bodies this affects.
 */
#include "platform/physics/detail/Box2dSupport.h"

#include "platform/scene/Entity.h"

namespace lh {

void teleport(b2Body* b, const Entity& e) {
    Vec3 p = e.position();
    b->SetTransform(b2Vec2(p.x, p.y), degToRad(e.rotation()));
    if (b->GetType() == b2_dynamicBody) {
        b->SetAwake(true);
        return;
    }
    // Contacts still date from before the move, so bodies that rested here wake and can fall.
    for (b2ContactEdge* ce = b->GetContactList(); ce; ce = ce->next)
        if (ce->other->GetType() == b2_dynamicBody) ce->other->SetAwake(true);
}

}  // namespace lh
