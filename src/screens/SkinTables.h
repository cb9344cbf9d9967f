#pragma once
// The skin numbers and the tables indexed by them. Skin numbers run 0-8 and 10-13: 9 names no
// skin, which is why the tables have holes and why every number is checked before it is used.
#include <array>

namespace lh {

class PlayerSpriteTemplate;
class SaveObject;

/// Sprite sets and previews are indexed 0-13.
inline constexpr int kSkinTableSize = 14;
/// The availability table has one more slot, which (like 9) is never available.
inline constexpr int kAvailabilitySize = 15;

using Availability = std::array<bool, kAvailabilitySize>;
using SpriteSets = std::array<const PlayerSpriteTemplate*, kSkinTableSize>;

/// The shop's entries in the order they are stepped through.
inline constexpr std::array<int, 13> kShopEntries = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13};

/// Which skins can be worn, by skin number: 0, 10 and 11 always, the others once their flag is
/// set; 9 and 14 never. A missing record (no session) is a fresh one.
Availability unlockedFrogs(const SaveObject* record);

/// The sprite sets of a behaviour with the thirteen `temp…` fields, by skin number. Slot 0 is
/// left empty (the plain frog is handled before the table is looked at) and so is 9.
template <class T>
SpriteSets spriteSetsOf(const T& t) {
    return {nullptr,     t.tempBlue, t.tempRed, t.tempBoot,  t.tempChoco,  t.tempKing,      t.tempSkel,
            t.tempMetal, t.tempGold, nullptr,   t.tempFelix, t.tempMuikku, t.tempHalloween, t.tempSanta};
}

}  // namespace lh
