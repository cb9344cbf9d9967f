#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/storage/Storage.h"
#include "state/DailyCourse.h"
#include "state/GhostPath.h"

namespace lh {

/// The daily course's records in the data directory: `daily.json` holds the best score of each
/// day kept, `daily/<date>.replay` the session that made it and `daily/<date>.ghost` that run's
/// path. Every file is read with a bound; one that does not load is said once on the debug log
/// and kept aside (".damaged") before anything replaces it. The newest kDaysKept days are kept.
class DailyStore {
public:
    static constexpr std::string_view kIndexFile = "daily.json";
    static constexpr std::string_view kDir = "daily";
    static constexpr size_t kDaysKept = 30;
    /// Thirty members of a dozen bytes: anything much larger is not ours.
    static constexpr size_t kMaxIndexBytes = 4096;
    /// A day's best replay is the session up to that run: a day of play, frame by frame.
    static constexpr size_t kMaxReplayBytes = 64u << 20;
    /// Checks a replay's bytes; false with `*error` saying where it is damaged.
    using ReplayCheck = std::function<bool(std::string_view bytes, std::string* error)>;

    /// Reads the index; a damaged one is kept aside now and the store starts empty.
    explicit DailyStore(Storage& dataDir);

    static std::string replayName(DailyDate date);
    static std::string ghostName(DailyDate date);

    /// The best score kept for `date`.
    std::optional<int64_t> best(DailyDate date) const;
    /// The days kept, oldest first.
    std::vector<DailyDate> days() const;
    /// The path of `date`'s best run. A file that does not load (nor its replay, when `check` is
    /// given) is kept aside: the day plays on without a ghost.
    std::optional<GhostPath> loadGhost(DailyDate date, const ReplayCheck& check = {});
    /// The bytes of `date`'s best replay, read with a bound.
    std::optional<std::string> replayBytes(DailyDate date);
    /// Keeps `score` as the best of `date` with its replay and path, then drops the oldest days
    /// beyond kDaysKept. False (with `*error`) when a file could not be written.
    bool keepBest(DailyDate date, int64_t score, std::string_view replay, const GhostPath& path,
                  std::string* error = nullptr);

private:
    void loadIndex();
    bool writeIndex(std::string* error);
    void prune();
    void keepAside(Storage& storage, std::string_view name, const std::string& why);

    /// The daily folder, made at the first write: reading a day never leaves a folder behind.
    Storage& dir();
    /// The daily folder if it is there.
    Storage* existingDir();

    Storage* data_;
    std::string dirPath_;
    std::optional<Storage> dir_;
    std::map<DailyDate, int64_t> best_;
    // An index that is there but unreadable is the player's: it is neither moved nor replaced.
    bool indexLocked_ = false;
};

}  // namespace lh
