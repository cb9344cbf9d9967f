#include "screens/SetPlayerSkins.h"

#include <string>

#include "frog/PlayerScript.h"
#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "state/SessionData.h"

namespace lh {

Availability SetPlayerSkins::GetUnlockedFrogs() const {
    return unlockedFrogs(scene().find<SessionData>());
}

void SetPlayerSkins::start() {
    ChangeItem();
}

void SetPlayerSkins::ChangeItem() {
    auto* player = scene().find<PlayerScript>();
    if (!player) return;
    const SessionData* session = scene().find<SessionData>();
    const int n = session ? session->currentSkin : 0;
    if (n == 0) {
        // The frog was made in the plain skin; it takes this set the next time it appears.
        player->sprTemp = tempFrog;
        return;
    }
    if (n < 0 || n >= kSkinTableSize) {
        debugLog::line("Invalid selected frog ID " + std::to_string(n));
        return;
    }
    const auto i = static_cast<size_t>(n);
    // A locked skin, 9 (no skin at all) or a set the scene lacks: the frog stays as it was made.
    const PlayerSpriteTemplate* set = spriteSetsOf(*this)[i];
    if (!GetUnlockedFrogs()[i] || !set) return;
    player->sprTemp = set;
    player->DoSpriteUpdate(set);
}

}  // namespace lh
