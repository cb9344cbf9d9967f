/*
 * Keeps the best score of each day in one JSON index, and the day's replay and ghost path as files
 * in a subfolder, named by date. The constructor loads the index into best_, which best and days
 * answer from; replayBytes and loadGhost read the folder; keepBest writes the files, prunes old
 * days and then writes the index. Content that fails its checks is set aside under another name,
 * while an index that could not be read sets indexLocked_ and is not replaced. loadIndex,
 * keepAside and keepBest ask heldElsewhere before they change files.
 */
#include "state/DailyStore.h"

#include <filesystem>
#include <set>
#include <variant>

#include "platform/core/Log.h"
#include "platform/storage/FlatJson.h"

namespace lh {

namespace {

/// The date a file of the daily folder is named after ("20270103.replay"), or 0.
DailyDate dateOfFile(const std::string& name) {
    // The extension runs from the first dot, so "20270103.replay.tmp" has the extension
    // ".replay.tmp" and counts as no day's file.
    const size_t dot = name.find('.');
    if (dot != 8) return 0;
    const std::string ext = name.substr(dot);
    if (ext != ".replay" && ext != ".ghost") return 0;
    return parseDailyDate(name.substr(0, 8));
}

}  // namespace

DailyStore::DailyStore(Storage& dataDir) : data_(&dataDir), dirPath_(dataDir.dir() + "/" + std::string(kDir)) {
    loadIndex();
}

Storage& DailyStore::dir() {
    // Opened on first use; the constructor only works out the path.
    if (!dir_) dir_.emplace(dirPath_);
    return *dir_;
}

Storage* DailyStore::existingDir() {
    std::error_code ec;
    // The error_code form makes a failed check count as no folder instead of throwing.
    return dir_ || std::filesystem::is_directory(dirPath_, ec) ? &dir() : nullptr;
}

std::string DailyStore::replayName(DailyDate date) {
    return std::to_string(date) + ".replay";
}

std::string DailyStore::ghostName(DailyDate date) {
    return std::to_string(date) + ".ghost";
}

void DailyStore::keepAside(Storage& storage, std::string_view name, const std::string& why) {
    // The other game may be the one that can read it: its files are its own to move.
    if (data_->heldElsewhere()) {
        debugLog::line("Daily: " + storage.pathOf(name) + ": " + why + "; left where it is for the game that holds it");
        return;
    }
    std::string keptAs, error;
    if (storage.keepAside(name, &keptAs, &error))
        debugLog::line("Daily: " + storage.pathOf(name) + ": " + why + "; kept as " + keptAs);
    else
        debugLog::line("Daily: " + storage.pathOf(name) + ": " + why + "; " + error);
}

void DailyStore::loadIndex() {
    // A temporary file of the game that holds the directory may be one it is writing now.
    if (!data_->heldElsewhere()) data_->removeStaleTemporaries(kIndexFile);
    std::string error;
    ReadFault fault = ReadFault::None;
    const std::optional<std::string> text = data_->readText(kIndexFile, &error, &fault, kMaxIndexBytes);
    if (!text) {
        if (fault == ReadFault::Missing) return;
        // The file may still hold good scores, so it is locked against replacement. The faults
        // handled below instead move it aside, which leaves the name free for a new index.
        if (fault == ReadFault::Unreadable) {
            debugLog::line("Daily: " + data_->pathOf(kIndexFile) + " not read: " + error +
                           "; the day's bests are not kept");
            indexLocked_ = true;
            return;
        }
        keepAside(*data_, kIndexFile, error);
        return;
    }
    const auto members = readFlatJsonObject(*text, &error, {kMaxIndexBytes, 2});
    std::string why;
    if (!members) why = error;
    // Members are collected here and reach best_ only when the whole index has passed, so a
    // damaged one leaves best_ empty and not half filled.
    std::map<DailyDate, int64_t> read;
    if (members)
        for (const FlatJsonMember& m : *members) {
            const DailyDate date = parseDailyDate(m.key);
            const auto* score = std::get_if<int64_t>(&m.value);
            if (!date) {
                // A key that is no date can have any length, so only its start is logged.
                why = "member \"" + m.key.substr(0, 16) + "\" names no day";
            } else if (!score || *score < 0 || *score > INT32_MAX) {
                why = "member \"" + m.key + "\" is not a score";
            } else if (!read.emplace(date, *score).second) {
                why = "day " + m.key + " is there twice";
            }
            if (!why.empty()) break;
        }
    if (!why.empty()) {
        keepAside(*data_, kIndexFile, why);
        return;
    }
    best_ = std::move(read);
}

bool DailyStore::writeIndex(std::string* error) {
    if (indexLocked_) {
        if (error) *error = data_->pathOf(kIndexFile) + " could not be read, so it is not replaced";
        return false;
    }
    std::string text = "{";
    // The text is longer than its opening brace from the second entry on, which is when a comma is
    // due: {"20270103": 120, "20270104": 95}.
    for (const auto& [date, score] : best_)
        text += (text.size() > 1 ? ", \"" : "\"") + std::to_string(date) + "\": " + std::to_string(score);
    text += "}\n";
    return data_->writeAtomic(kIndexFile, text, error);
}

std::optional<int64_t> DailyStore::best(DailyDate date) const {
    const auto it = best_.find(date);
    if (it == best_.end()) return std::nullopt;
    return it->second;
}

std::vector<DailyDate> DailyStore::days() const {
    // The map is ordered by date, so the days come out oldest first.
    std::vector<DailyDate> out;
    for (const auto& entry : best_)
        out.push_back(entry.first);
    return out;
}

std::optional<std::string> DailyStore::replayBytes(DailyDate date) {
    Storage* folder = existingDir();
    if (!folder) return std::nullopt;
    // With no error or fault asked for, a missing replay and an unreadable one look the same to
    // the caller.
    return folder->readText(replayName(date), nullptr, nullptr, kMaxReplayBytes);
}

std::optional<GhostPath> DailyStore::loadGhost(DailyDate date, const ReplayCheck& check) {
    Storage* folder = existingDir();
    if (!folder) return std::nullopt;
    Storage& daily = *folder;
    const std::string replay = replayName(date), ghost = ghostName(date);
    std::string error;
    ReadFault fault = ReadFault::None;
    // A replay that fails its check is set aside, but the ghost beside it is still loaded.
    if (check) {
        const std::optional<std::string> bytes = daily.readText(replay, &error, &fault, kMaxReplayBytes);
        if (bytes && !check(*bytes, &error)) keepAside(daily, replay, error);
        if (!bytes && fault != ReadFault::Missing && fault != ReadFault::Unreadable) keepAside(daily, replay, error);
    }
    const std::optional<std::string> bytes = daily.readText(ghost, &error, &fault, GhostPath::kMaxFileBytes);
    if (!bytes) {
        if (fault != ReadFault::Missing && fault != ReadFault::Unreadable) keepAside(daily, ghost, error);
        return std::nullopt;
    }
    try {
        GhostPath path = GhostPath::decode(*bytes);
        // The date inside the file has to match the one in its name, or a copied or renamed file
        // would show another day's path.
        if (path.date != date) {
            keepAside(daily, ghost, "the path of " + std::to_string(path.date) + ", not of this day");
            return std::nullopt;
        }
        return path;
    } catch (const GhostPathError& e) {
        keepAside(daily, ghost, e.what());
        return std::nullopt;
    }
}

bool DailyStore::keepBest(DailyDate date, int64_t score, std::string_view replay, const GhostPath& path,
                          std::string* error) {
    // The index is written last: until it names the new best, the files beside it are only
    // a better run than it says, never a worse one.
    // A session that is not recorded (a test's) keeps its path without a replay.
    if (data_->heldElsewhere()) {
        if (error) *error = "another game holds " + data_->dir() + ": this one will not save";
        return false;
    }
    if (!replay.empty() && !dir().writeAtomic(replayName(date), replay, error)) return false;
    if (!dir().writeAtomic(ghostName(date), path.encode(), error)) return false;
    // The score is stored as given, not compared with the old best, so the caller must pass only
    // an improvement. If writing the index fails, best_ keeps the new score in memory although the
    // result is false.
    best_[date] = score;
    // Runs before the index is written, so that the dropped days are missing from the file too.
    prune();
    return writeIndex(error);
}

void DailyStore::prune() {
    // The days the index knows and those whose files are there (an index kept aside as damaged
    // forgets them, the folder does not).
    std::set<DailyDate> seen;
    for (const auto& entry : best_)
        seen.insert(entry.first);
    std::vector<std::string> files;
    std::error_code ec;
    // A folder that is missing or cannot be listed sets ec, which ends the loop without an
    // exception.
    for (std::filesystem::directory_iterator it(dirPath_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (const DailyDate d = dateOfFile(name)) {
            seen.insert(d);
            // Names are gathered first and removed later, so the folder does not change while it
            // is being walked.
            files.push_back(name);
        }
    }
    // This return also protects the step back below, which would run past the beginning of a
    // smaller set.
    if (seen.size() <= kDaysKept) return;
    auto firstKept = seen.end();
    // The set is sorted, so stepping back from the end finds the oldest day to keep. With a limit
    // of 3 and five days, it lands on the third and the first two go.
    std::advance(firstKept, -static_cast<std::ptrdiff_t>(kDaysKept));
    const DailyDate oldestKept = *firstKept;
    std::erase_if(best_, [&](const auto& entry) { return entry.first < oldestKept; });
    // A day's replay and ghost share its date, so they are removed together.
    for (const std::string& name : files)
        if (dateOfFile(name) < oldestKept) dir().remove(name);
}

}  // namespace lh
