#include "platform/storage/SettingsStore.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/core/Log.h"
#include "platform/storage/Storage.h"

namespace lh {

namespace {

/// The settings of a file, or nothing (with the reason) if it is not an object of ints.
std::optional<std::map<std::string, int, std::less<>>> parseSettings(const std::string& text,
                                                                     std::string& why) {
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) {
        why = "not valid JSON";
        return std::nullopt;
    }
    if (!doc.is_object()) {
        why = "not a JSON object";
        return std::nullopt;
    }
    std::map<std::string, int, std::less<>> values;
    for (const auto& [key, value] : doc.items()) {
        bool isInt = value.is_number_integer();
        if (isInt && value.is_number_unsigned())
            isInt = value.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max());
        else if (isInt) {
            const auto v = value.get<int64_t>();
            isInt = v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
        }
        if (!isInt) {
            why = "value of '" + key + "' is not an integer";
            return std::nullopt;
        }
        values.emplace(key, value.get<int>());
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
    if (!storage_.exists(fileName_)) return;
    std::string why;
    std::optional<std::string> text = storage_.readText(fileName_, &why);
    if (text) {
        if (auto parsed = parseSettings(*text, why)) {
            values_ = std::move(*parsed);
            return;
        }
    }
    debugLog::line("settings: ignoring " + fileName_ + " (" + why + "), using defaults");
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
