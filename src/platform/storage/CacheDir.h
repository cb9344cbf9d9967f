#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace lh {

class Storage;

/// Work the game can always redo, kept between runs: rendered sounds, rasterised pictures.
/// An entry is found by the text of what made it (a recipe, a picture and its size) and a kind;
/// its file is named by the SHA-256 of both.
///
/// Whatever is read back is hostile input: someone else may have written the directory, a disk
/// may have cut a file short or flipped a byte. An entry is bounded in size, carries a header
/// that repeats its key's digest, its exact length and a hash of its payload, and anything that
/// does not check out reads as missing, so the caller makes the thing afresh and writes it
/// again. An entry that is there but cannot be read (no permission, an I/O error) is made afresh
/// too, but never written over. Writes go to a temporary file
/// renamed into place: a reader sees the old entry, the new one, or none, never half of one. No
/// fsync: a lost entry costs one more rendering, nothing more.
class CacheDir {
public:
    /// `dir` empty: no cache, reads find nothing and writes do nothing.
    explicit CacheDir(std::string dir);
    ~CacheDir();
    CacheDir(const CacheDir&) = delete;
    CacheDir& operator=(const CacheDir&) = delete;

    /// $XDG_CACHE_HOME/lilyhop, else ~/.cache/lilyhop; empty when neither can be found.
    static std::string defaultDir();

    /// Also look for entries in `dir`, never writing there: the sound table and the first
    /// frame's rasters made when the game was built, so that even a first start with an empty
    /// cache need not make them.
    void addReadOnly(std::string dir);

    bool enabled() const { return !dir_.empty(); }
    const std::string& dir() const { return dir_; }

    /// The payload stored for `key` of `kind`, if there is a sound entry of at most `maxPayload`
    /// bytes.
    std::optional<std::string> read(std::string_view kind, std::string_view key, size_t maxPayload) const;
    /// The same into a buffer of the caller's: `place(n)` gives room for the n bytes of a payload
    /// that passed its header, or null to refuse that size. False when there was no such entry
    /// (or the read failed part way; the buffer then holds nothing to use).
    bool read(std::string_view kind, std::string_view key, size_t maxPayload,
              const std::function<char*(size_t)>& place) const;
    /// Stores `payload` for `key` of `kind`; false when it could not (the cache is only a help).
    bool write(std::string_view kind, std::string_view key, std::string_view payload) const;

    /// The file name an entry has in the directory (for tests that spoil one).
    static std::optional<std::string> fileName(std::string_view kind, std::string_view key);
    /// An entry's header: magic (8 bytes), the key's digest (32), the payload's length (8) and
    /// the payload's hash (8); the payload follows.
    static constexpr size_t kHeaderBytes = 56;
    static constexpr size_t kHashAt = 48;
    /// The hash the header holds for `payload` (for tests that rewrite an entry whole).
    static uint64_t payloadHash(std::string_view payload);

private:
    Storage& storage() const;

    std::string dir_;
    // Made on first use, by whichever thread comes first (the sounds may load on a worker).
    mutable std::once_flag storageMade_;
    mutable std::unique_ptr<Storage> storage_;
    std::vector<std::unique_ptr<Storage>> readOnly_;
    // Entries found but not readable this run, by file name: not to be replaced.
    mutable std::mutex unreadableMutex_;
    mutable std::set<std::string, std::less<>> unreadable_;
};

}  // namespace lh
