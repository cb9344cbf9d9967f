#pragma once
#include "platform/scene/Behaviour.h"
#include "screens/SkinTables.h"

namespace lh {

class PlayerSpriteTemplate;

/// Dresses the frog in the stored skin once, at the start of every run.
class SetPlayerSkins : public Behaviour {
public:
    const PlayerSpriteTemplate* tempFrog = nullptr;
    const PlayerSpriteTemplate* tempBlue = nullptr;
    const PlayerSpriteTemplate* tempRed = nullptr;
    const PlayerSpriteTemplate* tempBoot = nullptr;
    const PlayerSpriteTemplate* tempChoco = nullptr;
    const PlayerSpriteTemplate* tempKing = nullptr;
    const PlayerSpriteTemplate* tempSkel = nullptr;
    const PlayerSpriteTemplate* tempMetal = nullptr;
    const PlayerSpriteTemplate* tempGold = nullptr;
    const PlayerSpriteTemplate* tempFelix = nullptr;
    const PlayerSpriteTemplate* tempMuikku = nullptr;
    const PlayerSpriteTemplate* tempHalloween = nullptr;
    const PlayerSpriteTemplate* tempSanta = nullptr;

    Availability GetUnlockedFrogs() const;
    /// The frog takes the session's chosen skin, if it is one it may wear.
    void ChangeItem();

    void start() override;

    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("tempFrog", &SetPlayerSkins::tempFrog)
            .field("tempBlue", &SetPlayerSkins::tempBlue)
            .field("tempRed", &SetPlayerSkins::tempRed)
            .field("tempBoot", &SetPlayerSkins::tempBoot)
            .field("tempChoco", &SetPlayerSkins::tempChoco)
            .field("tempKing", &SetPlayerSkins::tempKing)
            .field("tempSkel", &SetPlayerSkins::tempSkel)
            .field("tempMetal", &SetPlayerSkins::tempMetal)
            .field("tempGold", &SetPlayerSkins::tempGold)
            .field("tempFelix", &SetPlayerSkins::tempFelix)
            .field("tempMuikku", &SetPlayerSkins::tempMuikku)
            .field("tempHalloween", &SetPlayerSkins::tempHalloween)
            .field("tempSanta", &SetPlayerSkins::tempSanta);
    }
};

}  // namespace lh
