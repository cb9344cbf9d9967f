/*
 * Runs the skin shop: it builds one tile per row of the skin table, shows the selected skin and
 * dresses the frog in it. The buttons only move `selectedFrog`; `update` redraws title, preview,
 * description, select button and tile marks from it every frame, and the frog changes only in
 * `ChangeItem`. What may be worn comes from the table's availability for the session, asked anew
 * at each use. Skin numbers may have holes, so a number within the table's span can still have no
 * row.
 */
#include "screens/ShopLogic.h"

#include <algorithm>
#include <iterator>

#include "frog/PlayerScript.h"
#include "platform/core/Log.h"
#include "platform/scene/Entity.h"
#include "platform/scene/Scene.h"
#include "platform/storage/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiImage.h"
#include "sound/AudioManager.h"
#include "state/SessionData.h"

namespace lh {

namespace {
constexpr float kButtonPitchMin = 0.9f;
constexpr float kButtonPitchMax = 1.1f;

// The select button's caption on each of its looks.
constexpr Color kChooseCaption{1, 1, 1, 1};
constexpr Color kWornCaption{0.24f, 0.49f, 0.19f, 1};
constexpr Color kLockedCaption{0.36f, 0.42f, 0.49f, 1};

// Packs the availability into one int, bit n for skin n, so it fits a single stored setting: skins
// 0 and 3 give 1 + 8 = 9. Skin numbers must therefore stay below the bits an int can hold.
int bitsOf(const Availability& a) {
    int bits = 0;
    for (int n = 0; n <= kMaxSkinNumber; ++n)
        if (a[static_cast<size_t>(n)]) bits |= 1 << n;
    return bits;
}

void show(Entity* e, bool on) {
    if (e && e->activeSelf() != on) e->setActive(on);
}

// The numbers the tables span, holes included; the availability has one slot more, which is
// never available.
bool inSkinTable(const SkinTable* table, int n) {
    return table && n >= 0 && n < table->span();
}
bool inAvailability(const SkinTable* table, int n) {
    return table && n >= 0 && n <= table->span();
}

// Finds a tile by the name `makeEntries` gave it, so the two must build the same string; null when
// there is no such tile.
Entity* tileOf(Entity* tiles, int skin) {
    return tiles ? tiles->childAny("Entry " + std::to_string(skin)) : nullptr;
}
}  // namespace

SessionData* ShopLogic::session() const {
    return scene().find<SessionData>();
}

const SkinTable* ShopLogic::table() const {
    return SkinTable::of(*this);
}

Availability ShopLogic::GetUnlockedFrogs() const {
    const SkinTable* t = table();
    return t ? t->unlocked(session()) : Availability{};
}

// The refresh runs every frame, so a bad number would fill the log. Each step is logged once per
// selected number: its bit is kept in `reportedSteps_`, and a change of selection clears the bits.
// The steps' values must be distinct single bits for this to work.
void ShopLogic::reportInvalid(RefreshStep step, const char* suffix) {
    if (reportedFrog_ != selectedFrog) {
        reportedFrog_ = selectedFrog;
        reportedSteps_ = 0;
    }
    const auto bit = static_cast<unsigned>(step);
    if (reportedSteps_ & bit) return;
    reportedSteps_ |= bit;
    debugLog::line("Invalid selected frog ID " + std::to_string(selectedFrog) + suffix);
}

// ---- the per-frame refresh ----------------------------------------------------------------

void ShopLogic::awake() {
    makeEntries();
}

void ShopLogic::makeEntries() {
    Entity* tiles = entries.get();
    const SkinTable* t = table();
    // Fewer than one column would make the divisions below divide by zero.
    if (!tiles || !t || !entryTile || entryColumns < 1) return;
    const auto& rows = t->rows();
    const int count = static_cast<int>(rows.size());
    for (int k = 0; k < count; ++k) {
        const SkinRow& row = rows[static_cast<size_t>(k)];
        const int column = k % entryColumns;
        const int rowStart = k - column;
        // The last row may be shorter and is centred on its own count. With 3 columns and 8 skins,
        // k = 6 and 7 start at 6, so `inRow` is 2 and the tiles stand at -0.5 and +0.5 steps; a
        // full row stands at -1, 0 and +1.
        const int inRow = std::min(entryColumns, count - rowStart);
        const float x = (static_cast<float>(column) - static_cast<float>(inRow - 1) / 2) * entryStep.x;
        const float y = entryTop + static_cast<float>(k / entryColumns) * entryStep.y;

        Entity& tile = scene().instantiate(*entryTile, tiles);
        tile.setName("Entry " + std::to_string(row.number));
        tile.setLocalPosition({x, y, 0});
        if (auto* button = tile.get<Button>()) {
            // The tile's button reports to this entity with the skin's number, not its place in
            // the list; the two differ once the numbers have holes.
            button->target = entity().ref();
            button->argument = row.number;
        }
        const Picture* face = row.sprites().idle;
        Entity* thumb = tile.childAny("Thumb");
        Entity* silhouette = tile.childAny("Silhouette");
        for (Entity* e : {thumb, silhouette})
            if (UiImage* image = e ? e->get<UiImage>() : nullptr) image->picture = face;
        // A tile keeps only the pieces its skin uses: a silhouette for a skin hidden until won, a
        // padlock for a skin to win. The plain frog's tile has always carried a padlock too,
        // hidden at the first refresh; it keeps it, so the screen holds what it always held.
        show(thumb, !row.hiddenUntilWon);
        // The thumb of a hidden skin stays in the tile, switched off, because `hideLockMarks`
        // turns it on once the skin is available.
        show(silhouette, row.hiddenUntilWon);
        if (!row.hiddenUntilWon) scene().destroy(silhouette);
        if (!row.flag && &row != &t->plain()) scene().destroy(tile.childAny("Lock"));
    }
}

void ShopLogic::onEnable() {
    // Only grows the list, so descriptions already in it are kept.
    if (const SkinTable* t = table(); t && itemDescriptions.size() < static_cast<size_t>(t->span()))
        itemDescriptions.resize(static_cast<size_t>(t->span()));
    markNewSkins();
}

// Marks as new what is available now but missing from the stored bits. With 1 stored and 9
// available, bit 3 is unseen and skin 3 is marked. Without a store nothing counts as new.
void ShopLogic::markNewSkins() {
    const Availability available = GetUnlockedFrogs();
    SettingsStore* store = services().settings;
    const int now = bitsOf(available);
    // A player from before the shop kept count has seen what they own, unless a win is
    // still waiting to be shown; then only the skins every player has count as seen.
    const SessionData* s = session();
    const int everyones = table() ? table()->freeBits() : 0;
    const int fallback = s && s->isUnlockAquired ? everyones : now;
    const int seen = store ? store->getInt(kSeenSkinsKey, fallback) : now;
    for (int n = 0; n <= kMaxSkinNumber; ++n)
        newSkins_[static_cast<size_t>(n)] = available[static_cast<size_t>(n)] && !(seen & (1 << n));
    // Stored after the marks are worked out: they stay for this opening, and the next one finds
    // these skins already seen.
    if (store && seen != now) store->setInt(kSeenSkinsKey, now);
}

void ShopLogic::update() {
    const int n = selectedFrog;
    if (inSkinTable(table(), n)) {
        const auto i = static_cast<size_t>(n);
        const SkinRow* row = table()->find(n);
        if (Label* title = _title.get()) title->setText(row ? row->title : "");
        // `SetItemDesc` runs further down, so the label shows the text written in an earlier
        // frame.
        if (Label* desc = _description.get(); desc && i < itemDescriptions.size()) desc->setText(itemDescriptions[i]);
    }
    ChangeFrogPreview();
    SetItemDesc();
    ButtonChanges();
    hideLockMarks();
    showSkinState();
}

// Gives the selected skin one of three looks: worn, open to choose, or locked. Worn also requires
// that the skin is available, and with no session the plain skin, 0, counts as worn.
void ShopLogic::showSkinState() {
    const Availability available = GetUnlockedFrogs();
    const SessionData* s = session();
    const int worn = s ? s->currentSkin : 0;
    const int n = selectedFrog;
    const bool open = inAvailability(table(), n) && available[static_cast<size_t>(n)];
    const bool wearing = open && n == worn;
    if (UiImage* image = selectImage.get()) {
        const Picture* look = wearing ? wornPicture : open ? selectPicture : lockedPicture;
        // A look without a picture leaves the button's present one in place.
        if (look) image->picture = look;
    }
    if (Label* caption = _button.get())
        caption->setColor(wearing ? kWornCaption : open ? kChooseCaption : kLockedCaption);
    show(wornMark.get(), wearing);
    show(lockedMark.get(), !open);
    if (Entity* tiles = entries.get(); tiles && table()) {
        for (const SkinRow& row : table()->rows()) {
            const int skin = row.number;
            Entity* tile = tileOf(tiles, skin);
            if (!tile) continue;
            show(tile->childAny("Worn"), skin == worn && available[static_cast<size_t>(skin)]);
            // The worn skin never carries the new mark, even if it was won since the last opening.
            show(tile->childAny("New"), newSkins_[static_cast<size_t>(skin)] && skin != worn);
        }
    }
}

void ShopLogic::ChangeFrogPreview() {
    const int n = selectedFrog;
    if (!inSkinTable(table(), n)) {
        reportInvalid(RefreshStep::Preview, " IN CHANGE FROG PREVIEW");
        return;
    }
    const SkinRow* row = table()->find(n);
    // A hole in the table clears the preview, so the skin shown before does not linger.
    if (UiImage* image = previewFrogSprite.get()) image->picture = row ? row->preview : nullptr;
}

void ShopLogic::SetItemDesc() {
    const SessionData* s = session();
    const SaveObject fresh;
    const int n = selectedFrog;
    if (!inSkinTable(table(), n)) {
        reportInvalid(RefreshStep::Descriptions, " IN DESCRIPTIONS");
        return;
    }
    const auto i = static_cast<size_t>(n);
    // The screen's list may be shorter than the skin numbers; it grows rather than being
    // written past its end.
    if (itemDescriptions.size() <= i) itemDescriptions.resize(i + 1);
    // Written anew each frame from the session, or from a fresh save when there is none, so the
    // text follows the player's progress.
    itemDescriptions[i] = table()->description(n, s ? static_cast<const SaveObject&>(*s) : fresh);
}

void ShopLogic::ButtonChanges() {
    const int n = selectedFrog;
    // The wider check lets the number just past the table through: the button then reads "LOCKED",
    // while the preview and description steps report that number as invalid.
    if (!inAvailability(table(), n)) {
        reportInvalid(RefreshStep::Buttons, " IN BUTTON CHANGES");
        return;
    }
    ButtonChange(GetUnlockedFrogs()[static_cast<size_t>(n)]);
}

void ShopLogic::ButtonChange(bool isUnlocked) {
    if (Label* caption = _button.get()) caption->setText(isUnlocked ? "SELECT" : "LOCKED");
    if (Entity* button = defaultButton.get()) button->setActive(true);
}

// Works one way: it takes the padlock off available skins and shows their hidden thumbs, and does
// not put a lock back.
void ShopLogic::hideLockMarks() {
    Entity* tiles = entries.get();
    if (!tiles || !table()) return;
    const Availability available = GetUnlockedFrogs();
    for (const SkinRow& row : table()->rows()) {
        if (!available[static_cast<size_t>(row.number)]) continue;
        Entity* tile = tileOf(tiles, row.number);
        if (!tile) continue;
        if (Entity* lock = tile->childAny("Lock")) lock->setActive(false);
        if (Entity* thumb = row.hiddenUntilWon ? tile->childAny("Thumb") : nullptr) thumb->setActive(true);
    }
}

// ---- buttons ------------------------------------------------------------------------------

void ShopLogic::ChangeSelectedFrog(int num) {
    if (auto* audio = scene().find<AudioManager>()) audio->PlayPitch("Button", kButtonPitchMin, kButtonPitchMax);
    // Takes the number unchecked; the next refresh reports one outside the table. The frog keeps
    // its skin until `ChangeItem`.
    selectedFrog = num;
}

void ShopLogic::NextFrog() {
    const SkinTable* t = table();
    if (!t) return;
    const auto& rows = t->rows();
    // Takes the first row with a higher number, which steps over holes and relies on rows in
    // ascending order. With skins 0, 1 and 3, 1 leads to 3 and 3 wraps round to 0. The table needs
    // at least one row.
    const auto next =
        std::find_if(rows.begin(), rows.end(), [this](const SkinRow& r) { return r.number > selectedFrog; });
    ChangeSelectedFrog(next == rows.end() ? rows.front().number : next->number);
}

void ShopLogic::PreviousFrog() {
    const SkinTable* t = table();
    if (!t) return;
    const auto& rows = t->rows();
    // Finds the first row not below the selection and steps one back. With skins 0, 1 and 3, 3
    // leads to 1 and 0 wraps round to 3; a selection past the end lands on the last row.
    const auto first =
        std::find_if(rows.begin(), rows.end(), [this](const SkinRow& r) { return r.number >= selectedFrog; });
    ChangeSelectedFrog(first == rows.begin() ? rows.back().number : std::prev(first)->number);
}

void ShopLogic::ChangeItem() {
    if (auto* audio = scene().find<AudioManager>()) audio->PlayPitch("Button", kButtonPitchMin, kButtonPitchMax);
    auto* player = scene().find<PlayerScript>();
    if (!player) return;
    debugLog::line("Changing if possible!");
    SessionData* s = session();
    const SkinTable* t = table();
    if (!t) return;
    const int n = selectedFrog;
    // The plain skin is taken without asking the availability.
    if (n == 0) {
        player->sprTemp = &t->plain().sprites();
        if (s) s->currentSkin = 0;
        player->DoSpriteUpdate(player->sprTemp);
        return;
    }
    if (!inSkinTable(t, n)) {
        debugLog::line("Invalid selected frog ID " + std::to_string(n) + " IN CHANGE ITEM");
        return;
    }
    // A hole in the table is no skin, as good as locked.
    const SkinRow* row = t->find(n);
    if (!row || !GetUnlockedFrogs()[static_cast<size_t>(n)]) return;
    // `SetPlayerSkins` reads `currentSkin` at the start of a run, so the choice is noted there as
    // well as shown on the present frog. It is set only after the lock check, so a refused press
    // changes neither.
    if (s) s->currentSkin = n;
    player->sprTemp = &row->sprites();
    player->DoSpriteUpdate(player->sprTemp);
}

}  // namespace lh
