#include "platform/storage/SettingsStore.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/core/Log.h"
#include "platform/storage/Storage.h"

namespace lh {

namespace {

using Values = std::map<std::string, int, std::less<>>;

std::optional<int> asInt(const nlohmann::json& value) {
    if (value.is_number_unsigned()) {
        const auto v = value.get<uint64_t>();
        if (v <= static_cast<uint64_t>(std::numeric_limits<int>::max())) return static_cast<int>(v);
    } else if (value.is_number_integer()) {
        const auto v = value.get<int64_t>();
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) return static_cast<int>(v);
    }
    return std::nullopt;
}

/// The integer settings of a file. `problems` names what was left out: the whole file when it
/// is not a JSON object, else each member that is not an integer.
Values parseSettings(const std::string& text, std::string& problems) {
    Values values;
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) {
        problems = "not valid JSON";
        return values;
    }
    if (!doc.is_object()) {
        problems = "not a JSON object";
        return values;
    }
    for (const auto& [key, value] : doc.items()) {
        if (std::optional<int> v = asInt(value)) {
            values.emplace(key, *v);
        } else {
            problems += (problems.empty() ? "" : ", ") + ("'" + key + "' is not an integer");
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
