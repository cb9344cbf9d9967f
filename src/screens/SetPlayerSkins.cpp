#include "screens/SetPlayerSkins.h"

#include <string>

#include "frog/PlayerScript.h"
#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "state/SessionData.h"

namespace lh {

Availability SetPlayerSkins::GetUnlockedFrogs() const {
    const SkinTable* table = SkinTable::of(*this);
    return table ? table->unlocked(scene().find<SessionData>()) : Availability{};
}

void SetPlayerSkins::start() {
    ChangeItem();
}

void SetPlayerSkins::ChangeItem() {
    auto* player = scene().find<PlayerScript>();
    const SkinTable* table = SkinTable::of(*this);
    if (!player || !table) return;
    const SessionData* session = scene().find<SessionData>();
    const int n = session ? session->currentSkin : 0;
    if (n == 0) {
        // The frog was made in the plain skin; it takes this set the next time it appears.
        player->sprTemp = &table->plain().sprites();
        return;
    }
    if (n < 0 || n >= table->span()) {
        debugLog::line("Invalid selected frog ID " + std::to_string(n));
        return;
    }
    // A locked skin or a number without a skin (a hole in the table): the frog stays as it was
    // made.
    const SkinRow* row = table->find(n);
    if (!row || !GetUnlockedFrogs()[static_cast<size_t>(n)]) return;
    player->sprTemp = &row->sprites();
    player->DoSpriteUpdate(&row->sprites());
}

}  // namespace lh
