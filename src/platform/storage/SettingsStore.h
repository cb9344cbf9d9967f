#pragma once
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace lh {

class Storage;

/// Integer settings by key, kept in one file of the data directory. Every change is written at
/// once, atomically, so the settings survive a crash right after the player changed them.
class SettingsStore {
public:
    /// Loads the file. A missing file means no settings. Of a file with members that are not
    /// integers the other members are kept; a file that cannot be read or is not a JSON object
    /// means no settings. Either way one debug-log line says what was left out, and the file is
    /// kept aside (settings.json.damaged …) before the next write replaces it. A file that is
    /// there but cannot be read (no permission, an I/O error) is left alone: the changes of the
    /// session are kept in memory only, as they are when another game holds the directory.
    explicit SettingsStore(Storage& storage, std::string fileName = "settings.json");
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    int getInt(std::string_view key, int defaultValue) const;
    /// Sets and writes the file. If the write fails the value is still kept for this run
    /// (one debug-log line) and the next change tries again.
    void setInt(std::string_view key, int value);
    bool has(std::string_view key) const;

    const std::string& fileName() const { return fileName_; }

private:
    void load();
    bool save();

    Storage& storage_;
    std::string fileName_;
    std::map<std::string, int, std::less<>> values_;
    bool unsaved_ = false;
    bool keepAsideBeforeSave_ = false;
    bool keepFile_ = false;  // the file could not be read: never replaced this session
};

}  // namespace lh
