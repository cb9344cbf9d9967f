#include "objects/UnlockKingSkin.h"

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
    // screen's) takes the flag to disk.
    if (auto* session = scene().find<SessionData>()) session->unlockKing = true;
    debugLog::line("King unlocked");
    scene().destroy(&entity());
}

}  // namespace lh
