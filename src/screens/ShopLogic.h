#pragma once
#include <string>
#include <vector>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "screens/SkinTables.h"

namespace lh {

class Label;
class Picture;
class PlayerSpriteTemplate;
class SessionData;
class UiImage;

/// The skin shop: the player steps through the entries, sees each skin's preview, title and
/// description (with the progress towards its rule while it is not won) and whether it is
/// locked, and chooses an available skin for the frog. Everything shown is refreshed every
/// frame, so a skin won a moment ago shows as won at once.
class ShopLogic : public Behaviour {
public:
    /// The large preview of the entry being looked at.
    Ref<UiImage> previewFrogSprite;
    /// Skin number of the entry being looked at.
    int selectedFrog = 0;
    Ref<Label> _title;
    Ref<Label> _description;
    /// Caption of the select button.
    Ref<Label> _button;
    /// The select button.
    EntityRef defaultButton;
    /// By skin number.
    std::vector<std::string> itemTitles;
    /// By skin number; the entry being looked at is rewritten every frame.
    std::vector<std::string> itemDescriptions;
    // Preview pictures, by skin.
    const Picture* frog = nullptr;
    const Picture* blue = nullptr;
    const Picture* red = nullptr;
    const Picture* boot = nullptr;
    const Picture* chocolate = nullptr;
    const Picture* king = nullptr;
    const Picture* skeleton = nullptr;
    const Picture* metal = nullptr;
    const Picture* gold = nullptr;
    const Picture* felix = nullptr;
    const Picture* muikku = nullptr;
    const Picture* halloween = nullptr;
    const Picture* santa = nullptr;
    // Sprite sets, by skin.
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
    /// Shop pieces shown once the seasonal skin 12 / 13 is won.
    EntityRef halloweenSelect;
    EntityRef santaSelect;
    /// Lock marks: 0 for skin 0, 1-8 for skins 1-8, 9 for skin 12, 10 for skin 13.
    std::vector<Ref<UiImage>> lockIcons;
    /// The select button's picture, and its three looks: a skin to choose, the skin being worn
    /// (nothing left to press for) and a locked skin (greyed, not something to press).
    Ref<UiImage> selectImage;
    const Picture* selectPicture = nullptr;
    const Picture* wornPicture = nullptr;
    const Picture* lockedPicture = nullptr;
    /// On the select button: a tick for the skin worn, a padlock for a locked one.
    EntityRef wornMark;
    EntityRef lockedMark;
    /// The entry tiles, "Entry N" by skin number; a tile's child "Worn" marks the skin worn and
    /// its child "New" a skin won since the shop was last open.
    EntityRef entries;

    /// Settings key of the skins the shop has shown as available, one bit per skin number.
    static constexpr const char* kSeenSkinsKey = "seenSkins";

    /// An entry button: look at skin `num`.
    void ChangeSelectedFrog(int num);
    /// The arrows: the next or previous entry, round from the last to the first and back.
    void NextFrog();
    void PreviousFrog();
    /// The select button: the frog wears the entry looked at, if it is available.
    void ChangeItem();
    Availability GetUnlockedFrogs() const;

    void ChangeFrogPreview();
    void SetItemDesc();
    void ButtonChanges();
    void ButtonChange(bool isUnlocked);

    /// Skins won since the shop was last open, by skin number; fixed when it opens.
    const Availability& newSkins() const { return newSkins_; }

    void onEnable() override;
    void update() override;

private:
    void showSkinState();
    void markNewSkins();
    Availability newSkins_{};
    SessionData* session() const;
    enum class RefreshStep : unsigned { Preview = 1, Descriptions = 2, Buttons = 4 };
    void reportInvalid(RefreshStep step, const char* suffix);
    void hideLockMarks();

    // A number outside the tables is reported once per step until it changes: the refresh
    // runs every frame and would otherwise fill the log.
    int reportedFrog_ = 0;
    unsigned reportedSteps_ = 0;

public:
    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("previewFrogSprite", &ShopLogic::previewFrogSprite)
            .field("selectedFrog", &ShopLogic::selectedFrog)
            .field("_title", &ShopLogic::_title)
            .field("_description", &ShopLogic::_description)
            .field("_button", &ShopLogic::_button)
            .field("defaultButton", &ShopLogic::defaultButton)
            .field("itemTitles", &ShopLogic::itemTitles)
            .field("itemDescriptions", &ShopLogic::itemDescriptions)
            .field("frog", &ShopLogic::frog)
            .field("blue", &ShopLogic::blue)
            .field("red", &ShopLogic::red)
            .field("boot", &ShopLogic::boot)
            .field("chocolate", &ShopLogic::chocolate)
            .field("king", &ShopLogic::king)
            .field("skeleton", &ShopLogic::skeleton)
            .field("metal", &ShopLogic::metal)
            .field("gold", &ShopLogic::gold)
            .field("felix", &ShopLogic::felix)
            .field("muikku", &ShopLogic::muikku)
            .field("halloween", &ShopLogic::halloween)
            .field("santa", &ShopLogic::santa)
            .field("tempFrog", &ShopLogic::tempFrog)
            .field("tempBlue", &ShopLogic::tempBlue)
            .field("tempRed", &ShopLogic::tempRed)
            .field("tempBoot", &ShopLogic::tempBoot)
            .field("tempChoco", &ShopLogic::tempChoco)
            .field("tempKing", &ShopLogic::tempKing)
            .field("tempSkel", &ShopLogic::tempSkel)
            .field("tempMetal", &ShopLogic::tempMetal)
            .field("tempGold", &ShopLogic::tempGold)
            .field("tempFelix", &ShopLogic::tempFelix)
            .field("tempMuikku", &ShopLogic::tempMuikku)
            .field("tempHalloween", &ShopLogic::tempHalloween)
            .field("tempSanta", &ShopLogic::tempSanta)
            .field("halloweenSelect", &ShopLogic::halloweenSelect)
            .field("santaSelect", &ShopLogic::santaSelect)
            .field("lockIcons", &ShopLogic::lockIcons)
            .field("selectImage", &ShopLogic::selectImage)
            .field("selectPicture", &ShopLogic::selectPicture)
            .field("wornPicture", &ShopLogic::wornPicture)
            .field("lockedPicture", &ShopLogic::lockedPicture)
            .field("wornMark", &ShopLogic::wornMark)
            .field("lockedMark", &ShopLogic::lockedMark)
            .field("entries", &ShopLogic::entries);
    }
};

/// The 28 description texts of the shop for a record's counters: text 2n for skin n when it is
/// available, 2n + 1 when it is not.
std::vector<std::string> shopDescriptions(const SaveObject& record);

}  // namespace lh
