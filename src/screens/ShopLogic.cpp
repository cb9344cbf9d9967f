#include "screens/ShopLogic.h"

#include <algorithm>
#include <array>

#include "frog/PlayerScript.h"
#include "platform/core/Log.h"
#include "platform/scene/Entity.h"
#include "platform/scene/Scene.h"
#include "platform/storage/SettingsStore.h"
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

constexpr int kHalloweenLockMark = 9;
constexpr int kSantaLockMark = 10;
constexpr int kSkinsWithOwnLockMark = 8;  // marks 1-8 belong to skins 1-8

int bitsOf(const Availability& a) {
    int bits = 0;
    for (int n = 0; n < kSkinTableSize; ++n)
        if (a[static_cast<size_t>(n)]) bits |= 1 << n;
    return bits;
}

void show(Entity* e, bool on) {
    if (e && e->activeSelf() != on) e->setActive(on);
}

bool inSkinTable(int n) {
    return n >= 0 && n < kSkinTableSize;
}

std::string progress(const std::string& prefix, int value, const char* goal) {
    return prefix + std::to_string(value) + goal;
}
}  // namespace

std::vector<std::string> shopDescriptions(const SaveObject& r) {
    const std::string gold = "Hand-carved from solid block of gold.\nIt's told to bring fortune to beholder.";
    // Two friends of the pond that every player may wear: said, so that no one hunts for the
    // rule that opens them.
    const std::string everyones = "\n\n<color=#2E8B57>Free for everyone: a friend of the pond</color>";
    return {
        // 0
        "Also known as Davud!",
        "Also known as Davud!",
        // 1
        "Sky blue Davud",
        progress("Sky blue Davud \n <color=orange> Play 20 Times to Unlock </color>\n\n", r.totalPlaytimes, " / 20"),
        // 2
        "Raspberry red Davud",
        progress("Raspberry red Davud \n <color=orange> Play 50 Times to Unlock </color>\n\n", r.totalPlaytimes,
                 " / 50"),
        // 3
        "Familiar and comfortable boot",
        progress("Familiar and comfortable boot \n <color=orange> Jump 1988 times </color>\n\n", r.totalJumps,
                 " / 1988"),
        // 4
        "Tasty snack enjoyed by Witches and Wizards",
        progress("Tasty snack enjoyed by Witches and Wizards \n <color=orange> Collect 50 flies </color>\n\n",
                 r.totalFliesCollected, " / 50"),
        // 5
        "Prince turned to frog by witch, now searching for love",
        "Prince turned to frog by witch, now searching for love \n <color=orange> Reach to the Castle </color>",
        // 6
        "Risen from the grave",
        progress("Risen from the grave \n <color=orange> Fail 50 times </color>\n\n", r.totalDeaths, " / 50"),
        // 7
        "Great as a paperweight!",
        progress("Great as a paperweight! \n <color=orange> Get to 75 Highscore </color>\n\n", r.highscore, " / 75"),
        // 8
        gold,
        progress(gold + " \n <color=orange> Get to 150 Highscore </color>\n\n", r.highscore, " / 150"),
        // 9 names no skin
        "",
        "",
        // 10 and 11 are always available
        "Thinks it is a cat.\nLands on its feet, mostly." + everyones,
        "Thinks it is a cat.\nLands on its feet, mostly." + everyones,
        "Half frog, half fish.\nNever met a pond it didn't like." + everyones,
        "Half frog, half fish.\nNever met a pond it didn't like." + everyones,
        // 12
        "Rises every october to wreack havoc among mortals",
        "Rises every october to wreack havoc among mortals.\n<color=orange> Launch game in October</color>",
        // 13
        "Gives toys and coal to frogs all over the world",
        "Gives toys and coal to frogs all over the world.\n<color=orange> Launch game in December</color>",
    };
}

SessionData* ShopLogic::session() const {
    return scene().find<SessionData>();
}

Availability ShopLogic::GetUnlockedFrogs() const {
    return unlockedFrogs(session());
}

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

void ShopLogic::onEnable() {
    markNewSkins();
}

void ShopLogic::markNewSkins() {
    const Availability available = GetUnlockedFrogs();
    SettingsStore* store = services().settings;
    const int now = bitsOf(available);
    // A player from before the shop kept count has seen what they own, unless a win is
    // still waiting to be shown; then only the skins every player has count as seen.
    const SessionData* s = session();
    const int everyones = bitsOf(unlockedFrogs(nullptr));
    const int fallback = s && s->isUnlockAquired ? everyones : now;
    const int seen = store ? store->getInt(kSeenSkinsKey, fallback) : now;
    for (int n = 0; n < kSkinTableSize; ++n)
        newSkins_[static_cast<size_t>(n)] = available[static_cast<size_t>(n)] && !(seen & (1 << n));
    if (store && seen != now) store->setInt(kSeenSkinsKey, now);
}

void ShopLogic::update() {
    const int n = selectedFrog;
    if (n >= 0) {
        const auto i = static_cast<size_t>(n);
        if (Label* title = _title.get(); title && i < itemTitles.size()) title->setText(itemTitles[i]);
        if (Label* desc = _description.get(); desc && i < itemDescriptions.size()) desc->setText(itemDescriptions[i]);
    }
    ChangeFrogPreview();
    SetItemDesc();
    ButtonChanges();
    hideLockMarks();
    showSkinState();
}

void ShopLogic::showSkinState() {
    const Availability available = GetUnlockedFrogs();
    const SessionData* s = session();
    const int worn = s ? s->currentSkin : 0;
    const int n = selectedFrog;
    const bool open = n >= 0 && n < kAvailabilitySize && available[static_cast<size_t>(n)];
    const bool wearing = open && n == worn;
    if (UiImage* image = selectImage.get()) {
        const Picture* look = wearing ? wornPicture : open ? selectPicture : lockedPicture;
        if (look) image->picture = look;
    }
    if (Label* caption = _button.get())
        caption->setColor(wearing ? kWornCaption : open ? kChooseCaption : kLockedCaption);
    show(wornMark.get(), wearing);
    show(lockedMark.get(), !open);
    if (Entity* tiles = entries.get()) {
        for (int skin : kShopEntries) {
            Entity* tile = tiles->childAny("Entry " + std::to_string(skin));
            if (!tile) continue;
            show(tile->childAny("Worn"), skin == worn && available[static_cast<size_t>(skin)]);
            show(tile->childAny("New"), newSkins_[static_cast<size_t>(skin)] && skin != worn);
        }
    }
}

void ShopLogic::ChangeFrogPreview() {
    const int n = selectedFrog;
    if (!inSkinTable(n)) {
        reportInvalid(RefreshStep::Preview, " IN CHANGE FROG PREVIEW");
        return;
    }
    const std::array<const Picture*, kSkinTableSize> previews = {
        frog, blue, red, boot, chocolate, king, skeleton, metal, gold, nullptr, felix, muikku, halloween, santa};
    if (UiImage* image = previewFrogSprite.get()) image->picture = previews[static_cast<size_t>(n)];
}

void ShopLogic::SetItemDesc() {
    const SessionData* s = session();
    const SaveObject fresh;
    const std::vector<std::string> texts = shopDescriptions(s ? static_cast<const SaveObject&>(*s) : fresh);
    const int n = selectedFrog;
    if (!inSkinTable(n)) {
        reportInvalid(RefreshStep::Descriptions, " IN DESCRIPTIONS");
        return;
    }
    const auto i = static_cast<size_t>(n);
    // The screen's list may be shorter than the skin numbers; it grows rather than being
    // written past its end.
    if (itemDescriptions.size() <= i) itemDescriptions.resize(i + 1);
    itemDescriptions[i] = texts[2 * i + (GetUnlockedFrogs()[i] ? 0 : 1)];
}

void ShopLogic::ButtonChanges() {
    const int n = selectedFrog;
    if (n < 0 || n >= kAvailabilitySize) {
        reportInvalid(RefreshStep::Buttons, " IN BUTTON CHANGES");
        return;
    }
    ButtonChange(GetUnlockedFrogs()[static_cast<size_t>(n)]);
}

void ShopLogic::ButtonChange(bool isUnlocked) {
    if (Label* caption = _button.get()) caption->setText(isUnlocked ? "SELECT" : "LOCKED");
    if (Entity* button = defaultButton.get()) button->setActive(true);
}

void ShopLogic::hideLockMarks() {
    const Availability available = GetUnlockedFrogs();
    auto hide = [this](int mark) {
        if (mark < static_cast<int>(lockIcons.size()))
            if (UiImage* icon = lockIcons[static_cast<size_t>(mark)].get()) icon->entity().setActive(false);
    };
    hide(0);
    for (int k = 1; k <= kSkinsWithOwnLockMark; ++k)
        if (available[static_cast<size_t>(k)]) hide(k);
    if (available[12]) {
        hide(kHalloweenLockMark);
        if (Entity* piece = halloweenSelect.get()) piece->setActive(true);
    }
    if (available[13]) {
        hide(kSantaLockMark);
        if (Entity* piece = santaSelect.get()) piece->setActive(true);
    }
}

// ---- buttons ------------------------------------------------------------------------------

void ShopLogic::ChangeSelectedFrog(int num) {
    if (auto* audio = scene().find<AudioManager>()) audio->PlayPitch("Button", kButtonPitchMin, kButtonPitchMax);
    selectedFrog = num;
}

void ShopLogic::NextFrog() {
    const auto* next = std::upper_bound(kShopEntries.begin(), kShopEntries.end(), selectedFrog);
    ChangeSelectedFrog(next == kShopEntries.end() ? kShopEntries.front() : *next);
}

void ShopLogic::PreviousFrog() {
    const auto* first = std::lower_bound(kShopEntries.begin(), kShopEntries.end(), selectedFrog);
    ChangeSelectedFrog(first == kShopEntries.begin() ? kShopEntries.back() : *(first - 1));
}

void ShopLogic::ChangeItem() {
    if (auto* audio = scene().find<AudioManager>()) audio->PlayPitch("Button", kButtonPitchMin, kButtonPitchMax);
    auto* player = scene().find<PlayerScript>();
    if (!player) return;
    debugLog::line("Changing if possible!");
    SessionData* s = session();
    const int n = selectedFrog;
    if (n == 0) {
        player->sprTemp = tempFrog;
        if (s) s->currentSkin = 0;
        player->DoSpriteUpdate(tempFrog);
        return;
    }
    if (!inSkinTable(n)) {
        debugLog::line("Invalid selected frog ID " + std::to_string(n) + " IN CHANGE ITEM");
        return;
    }
    const auto i = static_cast<size_t>(n);
    const PlayerSpriteTemplate* set = spriteSetsOf(*this)[i];
    // A skin whose sprite set the screen lacks is as good as locked: the frog would go on
    // wearing one skin while the save file names another.
    if (!GetUnlockedFrogs()[i] || !set) return;
    if (s) s->currentSkin = n;
    player->sprTemp = set;
    player->DoSpriteUpdate(set);
}

}  // namespace lh
