#include "objects/ChangeSpriteScript.h"

#include "frog/PlayerScript.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Entity.h"

namespace lh {

void ChangeSpriteScript::onTriggerEnter(Collider& other) {
    frighten(other);
}

// Every step, not just on entry: a landing inside the area puts the normal face back.
void ChangeSpriteScript::onTriggerStay(Collider& other) {
    frighten(other);
}

void ChangeSpriteScript::frighten(Collider& other) {
    Entity& e = other.entity();
    if (!e.compareTag("Player")) return;
    auto* player = e.get<PlayerScript>();
    if (!player) return;
    player->fall = player->fallOhno;
    player->idle = player->idleOhno;
}

}  // namespace lh
