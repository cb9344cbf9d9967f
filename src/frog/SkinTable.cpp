/*
 * Turns the skins' data file into a checked, read-only table and answers questions about it
 * against a save record. Data passes from RowRecord, the values as written, through Reader, which
 * resolves names to save-record members, pictures and item templates, into SkinRow; a failed check
 * ends the load with a LoadError naming the place. The provider functions put the load behind the
 * asset library, so the table and its sprite sets come from one shared copy. The queries at the
 * end rely on what the load has checked, such as ascending numbers and a flag for each skin that
 * must be won, and don't check again.
 */
#include "frog/SkinTable.h"

#include <algorithm>
#include <cctype>
#include <type_traits>

#include "frog/FrogArt.h"
#include "platform/assets/AssetLibrary.h"
#include "platform/assets/TypeRegistry.h"
#include "platform/render/Picture.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Services.h"

namespace lh {

namespace {

// The file's rows as written, read by the data loader so that its errors name the file and the
// place. A number left out reads as -1, which no skin has.
struct RowRecord : Object {
    int number = -1;
    // Empty strings and zeros stand for "not set": Reader::rule tells by them whether a row has a
    // flag, counter, goal or month its rule doesn't use. A castle row that spells out a goal of 0
    // therefore passes like one that leaves it out.
    std::string art, title, text, lockedText, rule, flag, counter, item;
    int goal = 0;
    int month = 0;
    bool hiddenUntilWon = false;

    /// The fields a row sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("number", &RowRecord::number)
            .field("art", &RowRecord::art)
            .field("title", &RowRecord::title)
            .field("text", &RowRecord::text)
            .field("lockedText", &RowRecord::lockedText)
            .field("rule", &RowRecord::rule)
            .field("flag", &RowRecord::flag)
            .field("counter", &RowRecord::counter)
            .field("goal", &RowRecord::goal)
            .field("month", &RowRecord::month)
            .field("item", &RowRecord::item)
            .field("hiddenUntilWon", &RowRecord::hiddenUntilWon);
    }
};

struct TableRecord : DataAsset {
    std::vector<RowRecord> skins;

    template <class Fields>
    static void describe(Fields& f) {
        f.field("skins", &TableRecord::skins);
    }
};

// Filled into a registry local to the load, so these record types need not be known to the library
// the caller passes in.
void registerRecordTypes(TypeRegistry& types) {
    types.add<RowRecord>("SkinRow");
    types.add<TableRecord>("SkinTable");
}

struct RuleName {
    const char* name;
    SkinRule rule;
};
// The error text in Reader::rule spells these names out again, so a new rule has to be added there
// too.
constexpr RuleName kRules[] = {
    {"always", SkinRule::Always},
    {"counter", SkinRule::Counter},
    {"castle", SkinRule::Castle},
    {"month", SkinRule::Month},
};

// The save record's members of one kind by key. The flag that says a win waits to be shown is
// the game's, not a skin's.
template <class M>
M SaveObject::*saveMember(std::string_view key) {
    M SaveObject::*found = nullptr;
    // The callback is instantiated for each member type; without the compile-time test, assigning
    // a pointer to a member of another type would not compile. A key of the wrong type, like a
    // barred one, leaves the result null, which Reader::rule reports as an unknown flag or
    // counter.
    SaveObject::forEachMember([&](std::string_view k, auto member) {
        if constexpr (std::is_same_v<decltype(member), M SaveObject::*>)
            if (k == key && k != "isUnlockAquired" && k != "currentSkin") found = member;
    });
    return found;
}

// Keeps the art name to a single path segment, since it is pasted into picture names: a slash or a
// dot is refused. The cast matters because isalnum is undefined for negative char values.
bool isArtName(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(),
                                     [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'; });
}

// Checks and resolves one row at a time. It holds the library by reference, so it must not outlive
// it; the load uses it only as a local.
class Reader {
public:
    Reader(AssetLibrary& assets, std::string file) : assets_(assets), file_(std::move(file)) {}

    // Builds the place from the row's index, not its skin number: row 2 with field "goal" gives
    // "/skins/2/goal", and an empty field gives "/skins/2" for the row as a whole.
    [[noreturn]] void fail(size_t row, const char* field, const std::string& what) const {
        throw LoadError(file_, "/skins/" + std::to_string(row) + (field[0] ? "/" : "") + field, what);
    }

    // The row keeps the address of the picture returned here, so the table depends on the
    // library's pictures staying where they are.
    const Picture& picture(size_t row, const std::string& art, std::string_view pose) const {
        const std::string name = "art/frog/" + art + "/" + std::string(pose);
        std::string error;
        const void* p = assets_.resolve(typeid(Picture), name, error);
        if (!p) fail(row, "art", "no picture \"" + name + "\" (is \"" + art + "\" a skin of art/frog/skins.json?)");
        return *static_cast<const Picture*>(p);
    }

    // Number and art are checked before anything is built from them, and the rule before any
    // picture is looked up. Each failure throws, so a half-filled row never reaches the table.
    SkinRow row(size_t i, const RowRecord& r) const {
        SkinRow s;
        if (r.number < 0 || r.number > kMaxSkinNumber)
            fail(i, "number", "expected a skin number from 0 to " + std::to_string(kMaxSkinNumber));
        s.number = r.number;
        if (!isArtName(r.art)) fail(i, "art", "expected the name of the skin's art, of letters and digits");
        s.art = r.art;
        s.title = r.title;
        s.text = r.text;
        s.lockedText = r.lockedText.empty() ? r.text : r.lockedText;
        s.goal = r.goal;
        s.month = r.month;
        s.hiddenUntilWon = r.hiddenUntilWon;
        rule(i, r, s);

        s.preview = &picture(i, r.art, "preview");
        s.dead = &picture(i, r.art, frogPoseName(FrogPose::Dead));
        // Filled while still mutable, then handed to the row as a pointer to const; from there on
        // the set is shared and can't be changed through it.
        auto set = std::make_shared<PlayerSpriteTemplate>();
        set->idle = &picture(i, r.art, frogPoseName(FrogPose::Idle));
        set->jump = &picture(i, r.art, frogPoseName(FrogPose::Jump));
        set->fall = &picture(i, r.art, frogPoseName(FrogPose::Fall));
        set->fallOhno = &picture(i, r.art, frogPoseName(FrogPose::FallOhno));
        set->succesful = &picture(i, r.art, frogPoseName(FrogPose::Succesful));
        set->defaultIdle = &picture(i, r.art, frogPoseName(FrogPose::DefaultIdle));
        set->idleOhno = &picture(i, r.art, frogPoseName(FrogPose::IdleOhno));
        s.spriteSet = std::move(set);

        if (!r.item.empty()) {
            std::string error;
            s.item = assets_.findTemplate(r.item, error);
            if (!s.item) fail(i, "item", "no item template \"" + r.item + "\": " + error);
        }
        return s;
    }

private:
    // Sets the rule, flag and counter of the row. Goal and month were copied already and are only
    // checked here, including that rows of other rules leave them unset.
    void rule(size_t i, const RowRecord& r, SkinRow& s) const {
        const auto* known =
            std::find_if(std::begin(kRules), std::end(kRules), [&](const RuleName& n) { return r.rule == n.name; });
        if (known == std::end(kRules))
            fail(i, "rule", "expected \"always\", \"counter\", \"castle\" or \"month\", not \"" + r.rule + "\"");
        s.rule = known->rule;
        if (s.rule == SkinRule::Always) {
            if (!r.flag.empty()) fail(i, "flag", "a skin every player has keeps no flag");
        } else {
            if (r.flag.empty()) fail(i, "flag", "a skin that is won keeps the win in a flag of the save record");
            s.flag = saveMember<bool>(r.flag);
            if (!s.flag) fail(i, "flag", "\"" + r.flag + "\" is not a skin flag of the save record");
        }
        if (s.rule == SkinRule::Counter) {
            s.counter = saveMember<int>(r.counter);
            if (!s.counter) fail(i, "counter", "\"" + r.counter + "\" is not a counter of the save record");
            if (r.goal < 1) fail(i, "goal", "expected a goal of 1 or more");
        } else if (!r.counter.empty() || r.goal != 0) {
            // Blames the field that is actually there: a castle row with only a goal of 5 is
            // reported at "goal", one with a counter at "counter".
            fail(i, r.counter.empty() ? "goal" : "counter", "only a counter rule has a counter and a goal");
        }
        if (s.rule == SkinRule::Month) {
            if (r.month < 1 || r.month > 12) fail(i, "month", "expected a month from 1 to 12");
        } else if (r.month != 0) {
            fail(i, "month", "only a month rule has a month");
        }
    }

    AssetLibrary& assets_;
    std::string file_;
};

}  // namespace

std::shared_ptr<const SkinTable> SkinTable::load(AssetLibrary& assets, std::string_view name) {
    const std::string file = std::string(name) + ".json";
    TypeRegistry types;
    registerRecordTypes(types);
    // A second library on the same root, which knows the record types. It must live until the loop
    // is done with the records; the rows copy their strings, so nothing in the table points back
    // into it.
    AssetLibrary records(assets.rootDir(), types);
    std::string error;
    const auto* data = static_cast<const TableRecord*>(records.resolve(typeid(TableRecord), name, error));
    if (!data) throw LoadError(error);
    if (data->skins.empty()) throw LoadError(file, "/skins", "no skins");

    const Reader reader(assets, file);
    auto table = std::make_shared<SkinTable>();
    for (size_t i = 0; i < data->skins.size(); ++i) {
        SkinRow row = reader.row(i, data->skins[i]);
        // Compares with the rows accepted so far, so a clash is reported at the later of the two
        // rows.
        for (const SkinRow& other : table->rows_) {
            if (other.number == row.number)
                reader.fail(i, "number", "a second skin numbered " + std::to_string(row.number));
            if (other.art == row.art) reader.fail(i, "art", "a second skin drawn as \"" + row.art + "\"");
            // Free skins have a null flag and may share it; only real flags must be unique, or
            // winning one skin would win the other as well.
            if (row.flag && other.flag == row.flag)
                reader.fail(i, "flag", "skin " + std::to_string(other.number) + " keeps its win in this flag already");
        }
        // Equal numbers have failed above, so this makes the order strictly ascending: 0, 3, 2
        // fails at the third row. The test of i keeps back() off an empty vector.
        if (i > 0 && row.number < table->rows_.back().number)
            reader.fail(i, "number", "the rows go in the order of their numbers");
        table->rows_.push_back(std::move(row));
    }
    if (table->plain().number != 0 || table->plain().rule != SkinRule::Always)
        reader.fail(0, "", "the first row is skin 0, the plain frog every player has");
    // The last number is the largest because of the order: rows 0, 1 and 4 give a span of 5, with
    // 2 and 3 as holes.
    table->span_ = table->rows_.back().number + 1;
    return table;
}

void SkinTable::addProviderTo(AssetLibrary& assets) {
    // Read on first use and kept, like every asset; a table that does not read is asked again
    // (and fails again, with the same line) rather than remembered as missing.
    auto table = std::make_shared<std::shared_ptr<const SkinTable>>();
    // The providers keep this address for later loads, so the library must stay in place as long
    // as they can be called.
    AssetLibrary* library = &assets;
    auto get = [table, library](std::string& error) -> const SkinTable* {
        if (!*table) {
            try {
                *table = load(*library);
            } catch (const LoadError& e) {
                error = e.what();
                return nullptr;
            }
        }
        // The pointer stays valid while a provider lives, since both hold the shared slot that
        // owns the table.
        return table->get();
    };
    assets.addProvider(typeid(SkinTable), [get](std::string_view name, std::string& error) -> const void* {
        if (name != kName) {
            error = "the skins are one table, \"" + std::string(kName) + "\", not \"" + std::string(name) + "\"";
            return nullptr;
        }
        return get(error);
    });
    // The table is read before the name is looked at, so a broken table reports its own error
    // here, whatever set was asked for.
    assets.addProvider(typeid(PlayerSpriteTemplate), [get](std::string_view name, std::string& error) -> const void* {
        const std::string prefix = std::string(kName) + "/";
        const SkinTable* t = get(error);
        if (!t) return nullptr;
        // substr cuts a shorter name off at its end instead of throwing, so it simply doesn't
        // match. "data/skins/frog" leaves "frog", which is compared with each row's art; an
        // unknown art falls through to the error below.
        if (name.substr(0, prefix.size()) == prefix) {
            const std::string_view art = name.substr(prefix.size());
            for (const SkinRow& row : t->rows())
                if (row.art == art) return &row.sprites();
        }
        error = "no skin's sprite set is called \"" + std::string(name) + "\" (they are " + prefix + "<art> of " +
                kName + ".json)";
        return nullptr;
    });
}

const SkinTable* SkinTable::of(const Behaviour& behaviour) {
    return of(behaviour.services());
}

const SkinTable* SkinTable::of(const Services& services) {
    return services.assets ? services.assets->get<SkinTable>(kName) : nullptr;
}

// The pointer leads into the table's own rows and is good only as long as the table.
const SkinRow* SkinTable::find(int number) const {
    for (const SkinRow& row : rows_)
        if (row.number == number) return &row;
    return nullptr;
}

Availability SkinTable::unlocked(const SaveObject* record) const {
    const SaveObject fresh;
    const SaveObject& r = record ? *record : fresh;
    // The braces set every entry to false, so holes and the spare last entry stay unavailable. The
    // load limits numbers to kMaxSkinNumber, which keeps the index inside the array.
    Availability a{};
    for (const SkinRow& row : rows_)
        a[static_cast<size_t>(row.number)] = row.availableIn(r);
    return a;
}

std::string SkinTable::description(int number, const SaveObject& record) const {
    const SkinRow* row = find(number);
    if (!row) return {};
    // Availability is decided by the flag alone: a counter at 20 of 20 still shows the locked text
    // with "20 / 20" until the flag is set.
    if (row->availableIn(record)) return row->text;
    if (row->rule != SkinRule::Counter) return row->lockedText;
    return row->lockedText + std::to_string(record.*row->counter) + " / " + std::to_string(row->goal);
}

bool SkinTable::monthWon(int month, const SaveObject& record) const {
    return std::all_of(rows_.begin(), rows_.end(), [&](const SkinRow& row) {
        // The flag is reached only for skins of this month, and the load gives every month rule a
        // flag, so the null flag of a free skin is never followed.
        return row.rule != SkinRule::Month || row.month != month || record.*row.flag;
    });
}

// Only sets flags in the record passed in, so calling it again for the same month changes nothing
// more.
void SkinTable::winMonth(int month, SaveObject& record) const {
    for (const SkinRow& row : rows_)
        if (row.rule == SkinRule::Month && row.month == month) record.*row.flag = true;
}

// Free skins 0 and 3 would give 1 | 8 = 9. The largest number, 30, still fits below the sign bit
// of a 32-bit int.
int SkinTable::freeBits() const {
    int bits = 0;
    for (const SkinRow& row : rows_)
        if (!row.flag) bits |= 1 << row.number;
    return bits;
}

}  // namespace lh
