#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace lh {

/// Why a read gave nothing.
enum class ReadFault {
    None,
    Missing,     ///< there is no such file
    Unreadable,  ///< it is there but could not be read: no permission, an I/O error
    NotAFile,    ///< a directory, a pipe, a device: never a file the game wrote
    TooLarge,    ///< larger than the caller's bound
    BadName,     ///< the name was refused
};

/// The game's private data directory. Every file is addressed by a plain name inside it:
/// a name that is empty, holds a '/', a "..", or a NUL byte is refused by every operation, so a
/// name that came from outside can never reach a file elsewhere.
class Storage {
public:
    /// Creates `dataDir` (and its parents) if missing. A directory that cannot be created is
    /// reported on the debug log as the `role` it plays ("data directory", "cache directory"
    /// ...); the operations then fail with their own messages.
    explicit Storage(std::string dataDir, std::string_view role = "data directory");
    ~Storage();
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    /// The platform's per-user data directory for the game, without a trailing '/'.
    static std::string defaultDataDir();

    /// A name every operation accepts.
    static bool isValidName(std::string_view name);

    const std::string& dir() const { return dir_; }
    /// Full path of `name`; empty for a refused name.
    std::string pathOf(std::string_view name) const;
    /// False only when there is surely no such file (the system says so, or the name is
    /// refused). A look that fails for any other reason (no permission, an I/O error, a loop of
    /// links) is no proof of absence: whatever is there may be the player's.
    bool exists(std::string_view name) const;

    /// What a read of the file would meet, without reading it: None for a regular file that
    /// opens, else the fault readText would give (TooLarge aside), with `*error` saying why.
    ReadFault probe(std::string_view name, std::string* error = nullptr) const;

    /// The lock file in the directory that one game at a time holds.
    static constexpr std::string_view kLockFile = "lock";
    /// Takes the advisory lock of the directory for as long as this lives, without waiting.
    /// False when another process holds it (heldElsewhere() from then on) or it could not be
    /// taken; `*error` says which. A lock of a process that has ended is free: the system
    /// releases it with the process.
    bool lock(std::string* error = nullptr);
    /// Another game held the directory's lock when lock() was called: this one must not save.
    bool heldElsewhere() const { return heldElsewhere_; }
    /// Far above any file the game writes (the save record is about 2 KB), far below what would
    /// hurt to hold in memory.
    static constexpr size_t kDefaultMaxRead = 1 << 20;

    /// The whole file, bytes as they are. Nothing if it is missing, unreadable, not a regular
    /// file (a pipe is never waited on, a device never read), longer than `maxBytes`, or the name
    /// is refused; `*error` says which in words and `*fault` as a value.
    std::optional<std::string> readText(std::string_view name, std::string* error = nullptr,
                                        ReadFault* fault = nullptr, size_t maxBytes = kDefaultMaxRead) const;
    /// The same read of a file anywhere, named by its path (a file the player hands the game).
    static std::optional<std::string> readFile(const std::string& path, std::string* error = nullptr,
                                               ReadFault* fault = nullptr, size_t maxBytes = kDefaultMaxRead);

    /// Replaces the file with `bytes` so that the file is, at every moment and after a crash or a
    /// full disk, either the old content or the new one, never a mix. On failure the old file is
    /// untouched, no temporary file is left and `*error` (if given) says what went wrong.
    bool writeAtomic(std::string_view name, std::string_view bytes, std::string* error = nullptr);
    /// Renames a file of the directory (replacing `to` if it exists).
    bool rename(std::string_view from, std::string_view to, std::string* error = nullptr);
    /// Moves a file that did not load out of the way of the next write, so that a player's data
    /// can still be recovered by hand: to "<name>.damaged", or ".damaged.2", ".damaged.3" … when
    /// those are taken; never over another file. True (with the new name in `*keptAs`) when it
    /// moved or when there was nothing to move.
    bool keepAside(std::string_view name, std::string* keptAs = nullptr, std::string* error = nullptr);
    /// Removes a file; false if it was not there or could not be removed.
    /// Removes temporary files that an interrupted writeAtomic of `name` left behind (a crash or a
    /// kill between writing and renaming); returns how many went. Call it before the first write.
    int removeStaleTemporaries(std::string_view name);
    bool remove(std::string_view name, std::string* error = nullptr);

private:
    bool checkName(std::string_view name, std::string* error) const;

    std::string dir_;
    int lockFd_ = -1;
    bool heldElsewhere_ = false;
};

}  // namespace lh
