/*
 * Redirects one particular snail on contact: the entering entity is matched against the marker's
 * own, then the stored direction picks the call that turns it.
 */
#include "objects/SnailTrigger.h"

#include "objects/SnailoLogic.h"
#include "platform/physics/Collider.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Entity.h"

namespace lh {

const std::vector<std::string>& EnumNames<SnailTrigger::dir>::names() {
    static const std::vector<std::string> n{"up", "down", "left", "right"};
    return n;
}

// The picture is there for whoever lays out a chunk; in play the marker is invisible.
void SnailTrigger::onEnable() {
    if (auto* picture = entity().get<Sprite>()) picture->visible = false;
}

void SnailTrigger::onTriggerEnter(Collider& other) {
    SnailoLogic* code = snailCode.get();
    // Compared by address, so with no snail set the null matches no entity and the marker does
    // nothing.
    if (!code || &other.entity() != snail.get()) return;
    // Casting between the enums would misdirect: 0 is up here but left for the snail.
    switch (setDir) {
        case dir::up:
            code->RotateToUp();
            break;
        case dir::down:
            code->RotateToDown();
            break;
        case dir::left:
            code->RotateToLeft();
            break;
        case dir::right:
            code->RotateToRight();
            break;
    }
}

}  // namespace lh
