#include "platform/storage/CacheDir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/core/Digest.h"
#include "platform/storage/Storage.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/Browser.h"
#endif

namespace lh {

namespace {

// The header: the magic, the SHA-256 of the entry's kind and key, the payload's length and a
// 64-bit hash of the payload (all little-endian). Entries of the first format, without the
// payload's hash, read as missing and are made again.
constexpr char kMagic[8] = {'L', 'H', 'C', 'A', 'C', 'H', 'E', '2'};
constexpr size_t kDigestSize = 32;
constexpr size_t kHeaderSize = sizeof(kMagic) + kDigestSize + 8 + 8;
static_assert(kHeaderSize == CacheDir::kHeaderBytes && CacheDir::kHashAt == kHeaderSize - 8);

std::atomic<uint64_t> gCacheTempCounter{0};

std::optional<Sha256Digest> entryDigest(std::string_view kind, std::string_view key) {
    std::string text;
    text.reserve(kind.size() + 1 + key.size());
    text.append(kind);
    text.push_back('\0');  // "ab" + "c" must not be "a" + "bc"
    text.append(key);
    return sha256(text);
}

std::string hex(const Sha256Digest& d) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : d) {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 15]);
    }
    return out;
}

// The kind becomes part of a file name, so slashes, dots and capitals are refused. It cannot
// contain a zero byte either, which keeps the separator in entryDigest unambiguous whatever the
// key holds.
bool plainKind(std::string_view kind) {
    if (kind.empty() || kind.size() > 32) return false;
    for (char c : kind)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

// Lowest byte first on any machine: 300 is stored as 2C 01 and six zero bytes.
void putLength(std::string& out, uint64_t n) {
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
}

uint64_t getLength(std::string_view in) {
    uint64_t n = 0;
    // The cast to uint8_t comes first because char may be signed: a byte of FF would otherwise
    // widen to all ones and spoil the higher bytes.
    for (int i = 0; i < 8; ++i)
        n |= static_cast<uint64_t>(static_cast<uint8_t>(in[static_cast<size_t>(i)])) << (8 * i);
    return n;
}

/// What reading an entry came to.
enum class EntryRead {
    Found,
    Missing,     ///< none, or one that does not check out: made again and replaced
    Unreadable,  ///< there but it could not be read: made again, and left as it is
};

EntryRead readEntry(const std::string& path, const Sha256Digest& digest, size_t maxPayload,
                    const std::function<char*(size_t)>& place);

// A payload's hash need not stand up to an adversary (whoever can write the cache can write a
// matching hash); it must catch a flipped byte or a cut-and-patched file, and stay cheap beside
// the read: the sound table is megabytes, read at every start. Four lanes of multiply-rotate
// over 64-bit words, then a final mix. Each step is a bijection of the word it takes, so a
// change in any one word always changes the result.
constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ULL;
constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr uint64_t kPrime3 = 0x165667B19E3779F9ULL;

uint64_t rotl(uint64_t v, int r) {
    return (v << r) | (v >> (64 - r));
}
uint64_t mixWord(uint64_t acc, uint64_t word) {
    return rotl(acc + word * kPrime2, 31) * kPrime1;
}
uint64_t wordAt(const char* p) {
    uint64_t v = 0;
    std::memcpy(&v, p, 8);
    return v;  // the machines the game runs on are little-endian; the file is only ever read back here
}

uint64_t hashOf(const char* data, size_t n) {
    uint64_t lane[4] = {kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1};
    size_t i = 0;
    for (; i + 32 <= n; i += 32)
        for (int l = 0; l < 4; ++l)
            lane[l] = mixWord(lane[l], wordAt(data + i + 8 * l));
    uint64_t h = rotl(lane[0], 1) + rotl(lane[1], 7) + rotl(lane[2], 12) + rotl(lane[3], 18) + n;
    for (; i + 8 <= n; i += 8)
        h = rotl(h ^ mixWord(0, wordAt(data + i)), 27) * kPrime1 + kPrime3;
    if (i < n) {
        char tail[8] = {};
        std::memcpy(tail, data + i, n - i);
        h = rotl(h ^ mixWord(0, wordAt(tail)), 27) * kPrime1 + kPrime3;
    }
    h ^= h >> 33;
    h *= kPrime2;
    h ^= h >> 29;
    h *= kPrime3;
    return h ^ (h >> 32);
}

}  // namespace

CacheDir::CacheDir(std::string dir) : dir_(std::move(dir)) {
    // "/tmp/c//" becomes "/tmp/c", while a lone "/" is kept.
    while (dir_.size() > 1 && dir_.back() == '/')
        dir_.pop_back();
}

CacheDir::~CacheDir() = default;

std::string CacheDir::defaultDir() {
    // Relative paths in either variable are to be ignored: a cache must not land wherever the
    // program happens to be started.
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/lilyhop";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.cache/lilyhop";
    return {};
}

Storage& CacheDir::storage() const {
    std::call_once(storageMade_, [this] { storage_ = std::make_unique<Storage>(dir_, "cache directory"); });
    return *storage_;
}

uint64_t CacheDir::payloadHash(std::string_view payload) {
    return hashOf(payload.data(), payload.size());
}

std::optional<std::string> CacheDir::fileName(std::string_view kind, std::string_view key) {
    if (!plainKind(kind)) return std::nullopt;
    auto digest = entryDigest(kind, key);
    if (!digest) return std::nullopt;
    return std::string(kind) + "-" + hex(*digest);
}

void CacheDir::addReadOnly(std::string dir) {
    std::error_code ec;
    // Storage would make a missing directory; one that is not there has nothing to read.
    if (!dir.empty() && std::filesystem::is_directory(dir, ec))
        readOnly_.push_back(std::make_unique<Storage>(dir, "folder of prerendered entries"));
}

std::optional<std::string> CacheDir::read(std::string_view kind, std::string_view key, size_t maxPayload) const {
    std::string payload;
    if (!read(kind, key, maxPayload, [&](size_t n) {
            // An empty payload is still a hit: data() is not null for an empty string, so
            // readEntry does not take it for a refusal.
            payload.resize(n);
            return payload.data();
        }))
        return std::nullopt;
    return payload;
}

bool CacheDir::read(std::string_view kind, std::string_view key, size_t maxPayload,
                    const std::function<char*(size_t)>& place) const {
    if (!enabled() || !plainKind(kind)) return false;
    auto digest = entryDigest(kind, key);
    if (!digest) return false;
    const std::string name = std::string(kind) + "-" + hex(*digest);
    const EntryRead own = readEntry(storage().pathOf(name), *digest, maxPayload, place);
    if (own == EntryRead::Found) return true;
    if (own == EntryRead::Unreadable) {
        // Whatever is there may be whole: made again for this run, it is not written over.
        std::lock_guard lock(unreadableMutex_);
        unreadable_.insert(name);
    }
    for (const auto& dir : readOnly_)
        if (readEntry(dir->pathOf(name), *digest, maxPayload, place) == EntryRead::Found) return true;
    return false;
}

namespace {

enum class ReadAll { Done, Short, Failed };

ReadAll readAll(int fd, char* into, size_t n) {
    while (n > 0) {
        ssize_t got = ::read(fd, into, n);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return ReadAll::Failed;
        if (got == 0) return ReadAll::Short;
        into += got;
        n -= static_cast<size_t>(got);
    }
    return ReadAll::Done;
}

// Read straight into the caller's buffer, sized once from the header: a sound of megabytes is
// not copied on its way in, nor grown piece by piece.
EntryRead readEntry(const std::string& path, const Sha256Digest& digest, size_t maxPayload,
                    const std::function<char*(size_t)>& place) {
    if (path.empty()) return EntryRead::Missing;
    // Non-blocking so that a pipe in the entry's place is never waited on.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT ? EntryRead::Missing : EntryRead::Unreadable;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return EntryRead::Unreadable;
    if (!S_ISREG(st.st_mode)) return EntryRead::Missing;
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    if (size < kHeaderSize || size - kHeaderSize > maxPayload) return EntryRead::Missing;
    char header[kHeaderSize];
    if (readAll(fd, header, kHeaderSize) != ReadAll::Done) return EntryRead::Unreadable;
    if (std::memcmp(header, kMagic, sizeof(kMagic)) != 0) return EntryRead::Missing;
    if (std::memcmp(header + sizeof(kMagic), digest.data(), kDigestSize) != 0) return EntryRead::Missing;
    const uint64_t length = getLength(std::string_view(header + sizeof(kMagic) + kDigestSize, 8));
    if (length != size - kHeaderSize) return EntryRead::Missing;
    const uint64_t hash = getLength(std::string_view(header + sizeof(kMagic) + kDigestSize + 8, 8));
    char* into = place(static_cast<size_t>(length));
    if (!into) return EntryRead::Missing;
    const ReadAll got = readAll(fd, into, static_cast<size_t>(length));
    if (got != ReadAll::Done) return got == ReadAll::Short ? EntryRead::Missing : EntryRead::Unreadable;
    // A file that grew while it was read is not the entry its header describes.
    char extra;
    if (::read(fd, &extra, 1) != 0) return EntryRead::Missing;
    // A byte flipped inside the payload: the header alone would trust it for ever.
    return hashOf(into, static_cast<size_t>(length)) == hash ? EntryRead::Found : EntryRead::Missing;
}

}  // namespace

bool CacheDir::write(std::string_view kind, std::string_view key, std::string_view payload) const {
    if (!enabled() || !plainKind(kind)) return false;
    auto digest = entryDigest(kind, key);
    if (!digest) return false;
    const std::string name = std::string(kind) + "-" + hex(*digest);
    {
        std::lock_guard lock(unreadableMutex_);
        if (unreadable_.count(name)) return false;
    }
    const std::string target = storage().pathOf(name);
    if (target.empty()) return false;
    const std::string temp = target + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(gCacheTempCounter++);

    std::string header(kMagic, sizeof(kMagic));
    header.append(reinterpret_cast<const char*>(digest->data()), kDigestSize);
    putLength(header, payload.size());
    putLength(header, hashOf(payload.data(), payload.size()));

    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    auto writeAll = [fd](std::string_view bytes) {
        while (!bytes.empty()) {
            ssize_t n = ::write(fd, bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    };
    bool ok = writeAll(header) && writeAll(payload);
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
#ifdef __EMSCRIPTEN__
    // Kept for the page's next visit once it reaches the browser's storage.
    browser::persistStorage();
#endif
    return true;
}

}  // namespace lh
