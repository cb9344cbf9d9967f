/*
 * Drives the shop from one number, selectedFrog: the entry and arrow buttons change it, and update
 * refreshes the title, description, preview and button caption from it each frame, then hides the
 * lock marks of won skins. Availability is read afresh from the session's unlock flags through
 * unlockedFrogs and is not cached here. ChangeItem reaches beyond the shop, giving the frog its
 * sprite set and storing the skin number in the session. The number is not checked when it is set,
 * so the steps that index a table with it check it first.
 */
#include "screens/ShopLogic.h"

#include <algorithm>
#include <array>

#include "course/SessionData.h"
#include "frog/PlayerScript.h"
#include "platform/core/Log.h"
#include "platform/scene/Entity.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiImage.h"
#include "services/AudioManager.h"

namespace lh {

namespace {
constexpr float kButtonPitchMin = 0.9f;
constexpr float kButtonPitchMax = 1.1f;

constexpr int kHalloweenLockMark = 9;
constexpr int kSantaLockMark = 10;
constexpr int kSkinsWithOwnLockMark = 8;  // marks 1-8 belong to skins 1-8

bool inSkinTable(int n) {
    return n >= 0 && n < kSkinTableSize;
}

// The goal is display text only: a count of 12 with " / 20" ends the line in "12 / 20". Changing a
// goal here does not change when a skin is won, since availability comes from the record's flags.
std::string progress(const std::string& prefix, int value, const char* goal) {
    return prefix + std::to_string(value) + goal;
}
}  // namespace

// Two texts per skin number, in order, so position carries the meaning: skin 10 reads texts 20 and
// 21. The pair for 9 has to stay, or the texts of skins 10 to 13 would all shift by one skin.
std::vector<std::string> shopDescriptions(const SaveObject& r) {
    const std::string gold = "Hand-carved from solid block of gold.\nIt's told to bring fortune to beholder.";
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
        "Thinks it is a cat.\nLands on its feet, mostly.",
        "Thinks it is a cat.\nLands on its feet, mostly.",
        "Half frog, half fish.\nNever met a pond it didn't like.",
        "Half frog, half fish.\nNever met a pond it didn't like.",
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

// Each step owns one bit of reportedSteps_, and a different bad number clears them all. For 20,
// the three steps log one line each and leave the bits at 1 | 2 | 4 = 7, after which later frames
// stay quiet.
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

void ShopLogic::update() {
    const int n = selectedFrog;
    if (n >= 0) {
        const auto i = static_cast<size_t>(n);
        // The bound is the list's own length, because the screen's lists may be shorter than the
        // skin table.
        if (Label* title = _title.get(); title && i < itemTitles.size()) title->setText(itemTitles[i]);
        if (Label* desc = _description.get(); desc && i < itemDescriptions.size()) desc->setText(itemDescriptions[i]);
    }
    ChangeFrogPreview();
    SetItemDesc();
    ButtonChanges();
    hideLockMarks();
}

void ShopLogic::ChangeFrogPreview() {
    const int n = selectedFrog;
    if (!inSkinTable(n)) {
        reportInvalid(RefreshStep::Preview, " IN CHANGE FROG PREVIEW");
        return;
    }
    // The order must follow the skin numbers. Slot 9 is null to keep felix at 10, so looking at 9
    // clears the picture.
    const std::array<const Picture*, kSkinTableSize> previews = {
        frog, blue, red, boot, chocolate, king, skeleton, metal, gold, nullptr, felix, muikku, halloween, santa};
    if (UiImage* image = previewFrogSprite.get()) image->picture = previews[static_cast<size_t>(n)];
}

void ShopLogic::SetItemDesc() {
    const SessionData* s = session();
    // Without a session the progress lines show the counters of a fresh record. Both arms of the
    // conditional are const SaveObject lvalues, so the session's record is bound without a copy.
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
    // Skin 5 reads text 10 when available and 11 when locked. The range check above also keeps
    // this index inside the 28 texts.
    itemDescriptions[i] = texts[2 * i + (GetUnlockedFrogs()[i] ? 0 : 1)];
}

void ShopLogic::ButtonChanges() {
    const int n = selectedFrog;
    // The limit is the availability table's 15, not the skin table's 14, so 14 passes here and
    // shows as LOCKED, although the preview and description steps report it.
    if (n < 0 || n >= kAvailabilitySize) {
        reportInvalid(RefreshStep::Buttons, " IN BUTTON CHANGES");
        return;
    }
    ButtonChange(GetUnlockedFrogs()[static_cast<size_t>(n)]);
}

// The button stays active for a locked skin too; pressing it then changes nothing, because
// ChangeItem tests availability itself.
void ShopLogic::ButtonChange(bool isUnlocked) {
    if (Label* caption = _button.get()) caption->setText(isUnlocked ? "SELECT" : "LOCKED");
    if (Entity* button = defaultButton.get()) button->setActive(true);
}

// Marks are only hidden here, never shown again. Skins 10 and 11 are always available and have no
// mark, which is why skins 12 and 13 use marks 9 and 10 instead of their own numbers.
void ShopLogic::hideLockMarks() {
    const Availability available = GetUnlockedFrogs();
    auto hide = [this](int mark) {
        // A screen with fewer marks than skins is accepted: the missing ones are passed over.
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
    // The search needs kShopEntries in ascending order. From 8 the first greater entry is 10, so 9
    // is skipped; from 13 there is none, and it wraps to 0.
    const auto* next = std::upper_bound(kShopEntries.begin(), kShopEntries.end(), selectedFrog);
    ChangeSelectedFrog(next == kShopEntries.end() ? kShopEntries.front() : *next);
}

void ShopLogic::PreviousFrog() {
    // This finds the first entry not below the current one, and the target is the one before it:
    // 10 leads back to 8. At 0 there is nothing before, so it wraps to 13.
    const auto* first = std::lower_bound(kShopEntries.begin(), kShopEntries.end(), selectedFrog);
    ChangeSelectedFrog(first == kShopEntries.begin() ? kShopEntries.back() : *(first - 1));
}

void ShopLogic::ChangeItem() {
    // The click sounds before any check, so a press on a locked skin is heard as well.
    if (auto* audio = scene().find<AudioManager>()) audio->PlayPitch("Button", kButtonPitchMin, kButtonPitchMax);
    auto* player = scene().find<PlayerScript>();
    if (!player) return;
    debugLog::line("Changing if possible!");
    SessionData* s = session();
    const int n = selectedFrog;
    // The plain frog has to be handled first: slot 0 of the sprite set table is empty, and the
    // check further down would refuse it.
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
    // Only the session in memory is changed; nothing is saved at this point.
    if (s) s->currentSkin = n;
    player->sprTemp = set;
    player->DoSpriteUpdate(set);
}

}  // namespace lh
