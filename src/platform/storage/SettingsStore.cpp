#include "platform/storage/SettingsStore.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/Log.h"
#include "platform/storage/FlatJson.h"
#include "platform/storage/Storage.h"

namespace lh {

namespace {

using Values = std::map<std::string, int, std::less<>>;

/// The integer settings of a file. `problems` names what was left out: the whole file when it
/// is not a JSON object, else each member that is not an integer (a number too large for any
/// integer, 1e999 too, is one such member: it costs that member only).
Values parseSettings(std::string_view text, std::string& problems) {
    Values values;
    // Settings written by hand in an editor may carry a byte-order mark.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::string why;
    FlatJsonLimits limits;
    limits.keepNumbersOutOfRange = true;
    const std::optional<std::vector<FlatJsonMember>> members = readFlatJsonObject(text, &why, limits);
    if (!members) {
        problems = why;
        return values;
    }
    for (const FlatJsonMember& m : *members) {
        const auto* v = std::get_if<std::int64_t>(&m.value);
        if (v && *v >= std::numeric_limits<int>::min() && *v <= std::numeric_limits<int>::max()) {
            // A key given twice: the last one counts, as in any JSON reader.
            values.insert_or_assign(m.key, static_cast<int>(*v));
        } else {
            problems += (problems.empty() ? "" : ", ") + ("'" + m.key + "' is not an integer");
        }
    }
    return values;
}

}  // namespace

SettingsStore::SettingsStore(Storage& storage, std::string fileName)
    : storage_(storage), fileName_(std::move(fileName)) {
    load();
}

void SettingsStore::load() {
    values_.clear();
    std::string why;
    ReadFault fault = ReadFault::None;
    std::optional<std::string> text = storage_.readText(fileName_, &why, &fault);
    if (!text) {
        if (fault == ReadFault::Missing) return;
        if (fault == ReadFault::Unreadable) {
            // It may well be whole (a permission, a passing I/O error): it is the player's, so
            // this session keeps its changes in memory and writes nothing over it.
            debugLog::line("settings: cannot read " + fileName_ + " (" + why + "): this session will not save them");
            keepFile_ = true;
            return;
        }
        debugLog::line("settings: ignoring " + fileName_ + " (" + why + "), using defaults");
        keepAsideBeforeSave_ = true;
        return;
    }
    std::string problems;
    values_ = parseSettings(*text, problems);
    if (problems.empty()) return;
    // One bad value costs that value only; the file as it was is kept for a look by hand.
    debugLog::line("settings: " + fileName_ + ": " + problems + (values_.empty() ? ", using defaults" : ", kept the rest"));
    keepAsideBeforeSave_ = true;
}

int SettingsStore::getInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

bool SettingsStore::has(std::string_view key) const { return values_.find(key) != values_.end(); }

void SettingsStore::setInt(std::string_view key, int value) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second == value && !unsaved_) return;
    if (it == values_.end())
        values_.emplace(std::string(key), value);
    else
        it->second = value;
    unsaved_ = !save();
}

bool SettingsStore::save() {
    // Said once when the game started; the values live on in memory.
    if (keepFile_ || storage_.heldElsewhere()) return true;
    if (keepAsideBeforeSave_) {
        std::string keptAs, error;
        if (!storage_.keepAside(fileName_, &keptAs, &error)) {
            debugLog::line("settings: cannot save " + fileName_ + ": " + error);
            return false;
        }
        if (!keptAs.empty()) debugLog::line("settings: the file that did not load kept as " + keptAs);
        keepAsideBeforeSave_ = false;
    }
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : values_) doc[key] = value;
    // Keys come from code, but a stray invalid UTF-8 byte must not turn a save into an exception.
    const std::string text = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::string error;
    if (storage_.writeAtomic(fileName_, text, &error)) return true;
    debugLog::line("settings: cannot save " + fileName_ + ": " + error);
    return false;
}

}  // namespace lh
