#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace lh {

/// The game's private data directory. Every file is addressed by a plain name inside it:
/// a name that is empty, holds a '/', a "..", or a NUL byte is refused by every operation, so a
/// name that came from outside can never reach a file elsewhere.
class Storage {
public:
    /// Creates `dataDir` (and its parents) if missing. A directory that cannot be created is
    /// reported on the debug log; the operations then fail with their own messages.
    explicit Storage(std::string dataDir);

    /// The platform's per-user data directory for the game, without a trailing '/'.
    static std::string defaultDataDir();

    /// A name every operation accepts.
    static bool isValidName(std::string_view name);

    const std::string& dir() const { return dir_; }
    /// Full path of `name`; empty for a refused name.
    std::string pathOf(std::string_view name) const;
    bool exists(std::string_view name) const;
    /// The whole file, bytes as they are; nothing if it is missing, unreadable or the name is refused.
    std::optional<std::string> readText(std::string_view name, std::string* error = nullptr) const;

    /// Replaces the file with `bytes` so that the file is, at every moment and after a crash or a
    /// full disk, either the old content or the new one, never a mix. On failure the old file is
    /// untouched, no temporary file is left and `*error` (if given) says what went wrong.
    bool writeAtomic(std::string_view name, std::string_view bytes, std::string* error = nullptr);
    /// Renames a file of the directory (replacing `to` if it exists).
    bool rename(std::string_view from, std::string_view to, std::string* error = nullptr);
    /// Removes a file; false if it was not there or could not be removed.
    /// Removes temporary files that an interrupted writeAtomic of `name` left behind (a crash or a
    /// kill between writing and renaming); returns how many went. Call it before the first write.
    int removeStaleTemporaries(std::string_view name);
    bool remove(std::string_view name, std::string* error = nullptr);

private:
    bool checkName(std::string_view name, std::string* error) const;

    std::string dir_;
};

}  // namespace lh
