#include "platform/storage/CacheDir.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/core/Digest.h"
#include "platform/storage/Storage.h"

namespace lh {

namespace {

constexpr char kMagic[8] = {'L', 'H', 'C', 'A', 'C', 'H', 'E', '1'};
constexpr size_t kDigestSize = 32;
constexpr size_t kHeaderSize = sizeof(kMagic) + kDigestSize + 8;

std::atomic<uint64_t> gTempCounter{0};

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

bool plainKind(std::string_view kind) {
    if (kind.empty() || kind.size() > 32) return false;
    for (char c : kind)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

void putLength(std::string& out, uint64_t n) {
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
}

uint64_t getLength(std::string_view in) {
    uint64_t n = 0;
    for (int i = 0; i < 8; ++i)
        n |= static_cast<uint64_t>(static_cast<uint8_t>(in[static_cast<size_t>(i)])) << (8 * i);
    return n;
}

std::optional<std::string> readEntry(const Storage& dir, const std::string& name, const Sha256Digest& digest,
                                     size_t maxPayload);

}  // namespace

CacheDir::CacheDir(std::string dir) : dir_(std::move(dir)) {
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
    if (!storage_) storage_ = std::make_unique<Storage>(dir_);
    return *storage_;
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
    if (!dir.empty() && std::filesystem::is_directory(dir, ec)) readOnly_.push_back(std::make_unique<Storage>(dir));
}

std::optional<std::string> CacheDir::read(std::string_view kind, std::string_view key, size_t maxPayload) const {
    if (!enabled() || !plainKind(kind)) return std::nullopt;
    auto digest = entryDigest(kind, key);
    if (!digest) return std::nullopt;
    const std::string name = std::string(kind) + "-" + hex(*digest);
    if (auto payload = readEntry(storage(), name, *digest, maxPayload)) return payload;
    for (const auto& dir : readOnly_)
        if (auto payload = readEntry(*dir, name, *digest, maxPayload)) return payload;
    return std::nullopt;
}

namespace {

std::optional<std::string> readEntry(const Storage& dir, const std::string& name, const Sha256Digest& digest,
                                     size_t maxPayload) {
    std::optional<std::string> bytes = dir.readText(name, nullptr, nullptr, kHeaderSize + maxPayload);
    if (!bytes || bytes->size() < kHeaderSize) return std::nullopt;
    std::string_view b = *bytes;
    if (std::memcmp(b.data(), kMagic, sizeof(kMagic)) != 0) return std::nullopt;
    if (std::memcmp(b.data() + sizeof(kMagic), digest.data(), kDigestSize) != 0) return std::nullopt;
    if (getLength(b.substr(sizeof(kMagic) + kDigestSize, 8)) != b.size() - kHeaderSize) return std::nullopt;
    bytes->erase(0, kHeaderSize);
    return bytes;
}

}  // namespace

bool CacheDir::write(std::string_view kind, std::string_view key, std::string_view payload) const {
    if (!enabled() || !plainKind(kind)) return false;
    auto digest = entryDigest(kind, key);
    if (!digest) return false;
    const std::string target = storage().pathOf(std::string(kind) + "-" + hex(*digest));
    if (target.empty()) return false;
    const std::string temp = target + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(gTempCounter++);

    std::string header(kMagic, sizeof(kMagic));
    header.append(reinterpret_cast<const char*>(digest->data()), kDigestSize);
    putLength(header, payload.size());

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
    return true;
}

}  // namespace lh
