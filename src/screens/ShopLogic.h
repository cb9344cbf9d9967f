#pragma once
#include <string>
#include <vector>

#include "frog/SkinTable.h"
#include "platform/core/Math.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace lh {

class EntityTemplate;
class Label;
class Picture;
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
    /// By skin number; the entry being looked at is rewritten every frame and shown in the next.
    std::vector<std::string> itemDescriptions;
    /// The select button's picture, and its three looks: a skin to choose, the skin being worn
    /// (nothing left to press for) and a locked skin (greyed, not something to press).
    Ref<UiImage> selectImage;
    const Picture* selectPicture = nullptr;
    const Picture* wornPicture = nullptr;
    const Picture* lockedPicture = nullptr;
    /// On the select button: a tick for the skin worn, a padlock for a locked one.
    EntityRef wornMark;
    EntityRef lockedMark;
    /// The entry tiles, "Entry N" by skin number, made from `entryTile` for every skin of the
    /// table when the shop is made; a tile's child "Worn" marks the skin worn, its child "New" a
    /// skin won since the shop was last open, its child "Lock" a skin not won yet, and its
    /// "Silhouette" stands for the "Thumb" of a skin hidden until won.
    EntityRef entries;
    const EntityTemplate* entryTile = nullptr;
    /// The tiles' grid: tiles per row, the step from one tile to the next and from one row to
    /// the next, and the height of the first row. A row that is not full is centred.
    int entryColumns = 5;
    Vec2 entryStep{200, -180};
    float entryTop = 0;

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

    void awake() override;
    void onEnable() override;
    void update() override;

private:
    /// The skin table of the scene's assets, or null.
    const SkinTable* table() const;
    void showSkinState();
    void markNewSkins();
    void makeEntries();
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
            .field("selectImage", &ShopLogic::selectImage)
            .field("selectPicture", &ShopLogic::selectPicture)
            .field("wornPicture", &ShopLogic::wornPicture)
            .field("lockedPicture", &ShopLogic::lockedPicture)
            .field("wornMark", &ShopLogic::wornMark)
            .field("lockedMark", &ShopLogic::lockedMark)
            .field("entries", &ShopLogic::entries)
            .field("entryTile", &ShopLogic::entryTile)
            .field("entryColumns", &ShopLogic::entryColumns)
            .field("entryStep", &ShopLogic::entryStep)
            .field("entryTop", &ShopLogic::entryTop);
    }
};

}  // namespace lh
