#include "objects/UnlockKingSkin.h"

#include "frog/SkinTable.h"
#include "platform/core/Log.h"
#include "platform/physics/Body.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Entity.h"
#include "platform/scene/Scene.h"
#include "state/SessionData.h"

namespace lh {

void UnlockKingSkin::onTriggerEnter(Collider& other) {
    // Two colliders of the frog may enter in one step; the first has already used the gate.
    if (entity().isDestroyed()) return;
    Entity& entering = other.entity();
    // Only the living frog counts: the dead body is tagged otherwise, and a "Player" without a
    // body of its own is scenery that wears the tag.
    if (!entering.compareTag("Player") || !entering.get<Body>()) return;
    // Not saved here, and no new-skin notice: the next save of the session (the game-over
    // screen's) takes the flag to disk. The skins won at the castle are the table's.
    auto* session = scene().find<SessionData>();
    if (const SkinTable* table = SkinTable::of(*this); session && table)
        for (const SkinRow& row : table->rows())
            if (row.rule == SkinRule::Castle) session->*row.flag = true;
    debugLog::line("King unlocked");
    scene().destroy(&entity());
}

}  // namespace lh
