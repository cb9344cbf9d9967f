#include "objects/ParentingObject.h"

#include "platform/physics/Collision.h"
#include "platform/scene/Entity.h"

namespace lh {

void ParentingObject::onCollisionEnter(const Collision& collision) {
    Entity* frog = collision.other;
    if (!frog || !frog->compareTag("Player")) return;
    frog->setParent(&entity());
}

// Only a frog this entity still carries is let go: when it steps onto a neighbour, the new
// contact can begin before this one ends, and the neighbour's hold must survive that.
void ParentingObject::onCollisionExit(const Collision& collision) {
    Entity* frog = collision.other;
    if (!frog || !frog->compareTag("Player")) return;
    if (frog->parent() != &entity()) return;
    frog->setParent(nullptr);
    // A carrier that turns (a swing's seat) turned the frog with it; let go, it stands upright
    // again, or it would keep the tilt, and every anchor made above it would be tilted too.
    frog->setRotation(0);
}

}  // namespace lh
