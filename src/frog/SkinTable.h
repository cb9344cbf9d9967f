#pragma once
// The frog's skins, one row each, read once from assets/data/skins.json: the skin number the save
// file stores, the art the pictures are composed from, the shop's title and texts, the rule that
// wins the skin, the save record's flag that keeps it won, the item the dead body sheds, and
// whether the shop hides the skin behind a silhouette until it is won. Every part of the game
// that knows about skins reads this table; adding a skin is a row here and its art.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/DataAsset.h"
#include "state/PlayerSpriteTemplate.h"
#include "state/SaveObject.h"

namespace lh {

class AssetLibrary;
class Behaviour;
class EntityTemplate;
class Picture;
struct Services;

/// Skin numbers run from 0 to kMaxSkinNumber: the shop keeps the skins it has shown as one bit
/// per number in an int setting.
inline constexpr int kMaxSkinNumber = 30;
/// Availability by skin number, with room for one number past the largest.
using Availability = std::array<bool, kMaxSkinNumber + 2>;

/// How a skin is won.
enum class SkinRule {
    Always,   // every player may wear it
    Counter,  // a lifetime counter of the save record reaches the goal (checked at the game over)
    Castle,   // the frog reaches the castle
    Month,    // the game is started in the skin's month (the seasonal pop-up grants it)
};

struct SkinRow {
    int number = 0;
    /// The art's name: pictures "art/frog/<art>/<pose>", "…/preview" and "…/dead".
    std::string art;
    std::string title;
    /// The shop's description once the skin is available, and while it is not (a counter rule
    /// adds the counter and the goal, "12 / 20").
    std::string text;
    std::string lockedText;
    SkinRule rule = SkinRule::Always;
    /// The save record's flag that keeps the skin won; null for a skin every player has.
    bool SaveObject::*flag = nullptr;
    /// The counter rule's counter and goal.
    int SaveObject::*counter = nullptr;
    int goal = 0;
    /// The month rule's month, 1-12.
    int month = 0;
    /// Shown in the shop as a silhouette until won.
    bool hiddenUntilWon = false;

    const Picture* preview = nullptr;
    const Picture* dead = nullptr;
    /// The item the dead body sheds, or null.
    const EntityTemplate* item = nullptr;
    /// The seven sprites the frog wears; shared by every template that names the set.
    std::shared_ptr<const PlayerSpriteTemplate> spriteSet;
    const PlayerSpriteTemplate& sprites() const { return *spriteSet; }

    /// Won (or free) in this record.
    bool availableIn(const SaveObject& record) const { return !flag || record.*flag; }
};

class SkinTable : public DataAsset {
public:
    /// The table's asset name, and the prefix of its sprite sets' names ("data/skins/frog").
    static constexpr const char* kName = "data/skins";

    /// Reads and checks the table file `name` (".json" added) of `assets`; pictures and item
    /// templates are looked up there. Throws LoadError with the one line "<file>: <place>:
    /// <what>" for a file that is missing, malformed, too large or names what does not exist.
    static std::shared_ptr<const SkinTable> load(AssetLibrary& assets, std::string_view name = kName);

    /// Makes the table an asset of `assets`, read once on first use, and answers sprite sets
    /// "data/skins/<art>" from it, so that every template naming a set shares the table's.
    static void addProviderTo(AssetLibrary& assets);

    /// The table of the scene's assets; null in a scene without them (bare tests).
    static const SkinTable* of(const Behaviour& behaviour);
    static const SkinTable* of(const Services& services);

    /// The rows in the order of their numbers, which is also the order the shop shows them and
    /// the game over tests the counter rules in.
    const std::vector<SkinRow>& rows() const { return rows_; }
    /// The row of skin `number`, or null.
    const SkinRow* find(int number) const;
    /// One past the largest number: the numbers the tables of the game span. A number inside
    /// the span without a row (a hole) names no skin and is never available.
    int span() const { return span_; }
    /// The plain frog: the row the game falls back on, always the first.
    const SkinRow& plain() const { return rows_.front(); }

    /// Which skins can be worn, by number. A missing record (no session) is a fresh one.
    Availability unlocked(const SaveObject* record) const;
    /// The shop's description of skin `number` for a record: the won text, or the locked one
    /// with the progress of a counter rule. Empty for a number without a row.
    std::string description(int number, const SaveObject& record) const;
    /// The skins every player has, as the shop's bits.
    int freeBits() const;
    /// Whether every skin won by starting the game in `month` is won in the record (also when
    /// none is).
    bool monthWon(int month, const SaveObject& record) const;
    /// Wins the skins of `month`.
    void winMonth(int month, SaveObject& record) const;

private:
    std::vector<SkinRow> rows_;
    int span_ = 0;
};

}  // namespace lh
