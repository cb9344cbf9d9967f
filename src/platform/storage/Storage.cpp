#include "platform/storage/Storage.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/core/Log.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/Browser.h"
#endif

namespace lh {

namespace {

/// In the browser the files live in memory until they are written back to its lasting storage:
/// after every change, so that what the game saved survives a reload of the page.
void changed() {
#ifdef __EMSCRIPTEN__
    browser::persistStorage();
#endif
}

/// Owns a POSIX file descriptor.
class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    /// Closes now and reports the result: close can be where a delayed write error shows up.
    int close() {
        int rc = fd_ >= 0 ? ::close(fd_) : 0;
        fd_ = -1;
        return rc;
    }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

void setError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

std::string errnoText(int err) { return std::strerror(err); }

std::string inQuotes(std::string_view s) { return "'" + std::string(s) + "'"; }

std::atomic<unsigned> gTempCounter{0};

}  // namespace

Storage::Storage(std::string dataDir, std::string_view role) : dir_(std::move(dataDir)) {
    // An empty directory would turn every name into a path at the root of the file system.
    if (dir_.empty()) dir_ = ".";
    while (dir_.size() > 1 && dir_.back() == '/') dir_.pop_back();
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    if (ec) debugLog::line("storage: cannot create " + std::string(role) + " " + inQuotes(dir_) + ": " + ec.message());
}

std::string Storage::defaultDataDir() {
#ifdef __EMSCRIPTEN__
    // The page mounts the browser's lasting storage here before the game starts.
    return "/lilyhop";
#endif
    // SDL_GetPrefPath needs no SDL_Init and creates the directory itself.
    if (char* pref = SDL_GetPrefPath("Lilyhop", "lilyhop")) {
        std::string dir = pref;
        SDL_free(pref);
        while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
        if (!dir.empty()) return dir;
    }
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/lilyhop";
    return "lilyhop-data";
}

bool Storage::isValidName(std::string_view name) {
    return !name.empty() && name != "." && name.find('/') == std::string_view::npos &&
           name.find("..") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

bool Storage::checkName(std::string_view name, std::string* error) const {
    if (isValidName(name)) return true;
    setError(error, "refused file name " + inQuotes(name) + ": must be a plain name inside the data directory");
    return false;
}

std::string Storage::pathOf(std::string_view name) const {
    if (!isValidName(name)) return {};
    return dir_ + "/" + std::string(name);
}

bool Storage::exists(std::string_view name) const {
    if (!isValidName(name)) return false;
    struct stat st {};
    return ::stat(pathOf(name).c_str(), &st) == 0 || errno != ENOENT;
}

ReadFault Storage::probe(std::string_view name, std::string* error) const {
    if (!checkName(name, error)) return ReadFault::BadName;
    const std::string path = pathOf(name);
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd.valid()) {
        const int e = errno;
        setError(error, "cannot open " + inQuotes(path) + ": " + errnoText(e));
        return e == ENOENT ? ReadFault::Missing : ReadFault::Unreadable;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        setError(error, "cannot read " + inQuotes(path) + ": " + errnoText(errno));
        return ReadFault::Unreadable;
    }
    if (!S_ISREG(st.st_mode)) {
        setError(error, inQuotes(path) + " is not a regular file");
        return ReadFault::NotAFile;
    }
    return ReadFault::None;
}

Storage::~Storage() {
    // Closing the descriptor releases the lock.
    if (lockFd_ >= 0) ::close(lockFd_);
}

bool Storage::lock(std::string* error) {
#ifdef __EMSCRIPTEN__
    // A page is the only game of its origin's storage.
    (void)error;
    return true;
#else
    if (lockFd_ >= 0) return true;
    const std::string path = pathOf(kLockFile);
    // Read-only is enough for the lock, so a game of another user can still take it.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0644));
    if (!fd.valid()) {
        setError(error, "cannot open the lock " + inQuotes(path) + ": " + errnoText(errno));
        return false;
    }
    // Never waits: a second game plays on without saving rather than hang at its start.
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) {
            heldElsewhere_ = true;
            setError(error, "another game holds " + dir_ + ": this one will not save");
        } else {
            setError(error, "cannot lock " + inQuotes(path) + ": " + errnoText(errno));
        }
        return false;
    }
    lockFd_ = fd.release();
    return true;
#endif
}

std::optional<std::string> Storage::readText(std::string_view name, std::string* error, ReadFault* fault,
                                             size_t maxBytes) const {
    if (fault) *fault = ReadFault::None;
    if (!checkName(name, error)) {
        if (fault) *fault = ReadFault::BadName;
        return std::nullopt;
    }
    return readFile(pathOf(name), error, fault, maxBytes);
}

std::optional<std::string> Storage::readFile(const std::string& path, std::string* error, ReadFault* fault,
                                             size_t maxBytes) {
    auto fail = [&](ReadFault why, std::string text) -> std::optional<std::string> {
        if (fault) *fault = why;
        setError(error, std::move(text));
        return std::nullopt;
    };
    if (fault) *fault = ReadFault::None;
    // Non-blocking, so that a pipe in the file's place cannot hold the game at its start; what
    // it is gets checked on the open descriptor, so nothing can be swapped in between.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd.valid()) {
        const int e = errno;
        return fail(e == ENOENT ? ReadFault::Missing : ReadFault::Unreadable,
                    "cannot open " + inQuotes(path) + ": " + errnoText(e));
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return fail(ReadFault::Unreadable, "cannot read " + inQuotes(path) + ": " + errnoText(errno));
    if (!S_ISREG(st.st_mode)) return fail(ReadFault::NotAFile, inQuotes(path) + " is not a regular file");
    auto tooLarge = [&] {
        return fail(ReadFault::TooLarge, inQuotes(path) + " is larger than " + std::to_string(maxBytes) + " bytes");
    };
    if (static_cast<uint64_t>(st.st_size) > maxBytes) return tooLarge();
    std::string bytes;
    char buffer[16 * 1024];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(ReadFault::Unreadable, "cannot read " + inQuotes(path) + ": " + errnoText(errno));
        }
        // A file that grows while it is read is held to the same bound.
        if (bytes.size() + static_cast<size_t>(n) > maxBytes) return tooLarge();
        bytes.append(buffer, static_cast<size_t>(n));
    }
    return bytes;
}

bool Storage::writeAtomic(std::string_view name, std::string_view bytes, std::string* error) {
    if (!checkName(name, error)) return false;
    const std::string target = pathOf(name);
    // Unique per process and per call, so two writers (or two writes of one file in flight) never
    // share a temporary file. It lives in the same directory because rename is atomic only within
    // one file system.
    const std::string temp = target + ".tmp-" + std::to_string(::getpid()) + "-" +
                             std::to_string(gTempCounter.fetch_add(1));

    UniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (!fd.valid()) {
        setError(error, "cannot create " + inQuotes(temp) + ": " + errnoText(errno));
        return false;
    }
    auto fail = [&](const std::string& what, int err) {
        fd.reset();
        ::unlink(temp.c_str());
        setError(error, what + " " + inQuotes(target) + ": " + errnoText(err));
        return false;
    };

    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd.get(), p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("cannot write", errno);
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // Without the fsync a crash shortly after the rename could leave the new name pointing at a
    // file whose data never reached the disk.
    if (::fsync(fd.get()) != 0) return fail("cannot flush", errno);
    if (fd.close() != 0) return fail("cannot close", errno);
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        setError(error, "cannot replace " + inQuotes(target) + ": " + errnoText(err));
        return false;
    }
    // Makes the rename itself durable. The new content is already in place at this point, so a
    // directory that cannot be synced (some file systems refuse) does not make the write fail.
    UniqueFd dirFd(::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.valid()) ::fsync(dirFd.get());
    changed();
    return true;
}

bool Storage::rename(std::string_view from, std::string_view to, std::string* error) {
    if (!checkName(from, error) || !checkName(to, error)) return false;
    const std::string a = pathOf(from), b = pathOf(to);
    if (::rename(a.c_str(), b.c_str()) != 0) {
        setError(error, "cannot rename " + inQuotes(a) + " to " + inQuotes(b) + ": " + errnoText(errno));
        return false;
    }
    changed();
    return true;
}

bool Storage::keepAside(std::string_view name, std::string* keptAs, std::string* error) {
    if (!checkName(name, error)) return false;
    const std::string from = pathOf(name);
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0 && errno == ENOENT) return true;
    constexpr int kMostCopies = 1000;
    for (int n = 1; n <= kMostCopies; ++n) {
        const std::string aside = std::string(name) + ".damaged" + (n == 1 ? "" : "." + std::to_string(n));
        const std::string to = pathOf(aside);
        // Never over an earlier copy, also when another process makes one in between.
#ifdef __EMSCRIPTEN__
        // The page is the only writer of its file system, so a look before the rename is as
        // safe as the kernel's no-replace rename, which the browser's file system lacks.
        struct stat taken {};
        if (::lstat(to.c_str(), &taken) == 0) continue;
        if (::rename(from.c_str(), to.c_str()) == 0) {
            if (keptAs) *keptAs = aside;
            changed();
            return true;
        }
#else
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
            if (keptAs) *keptAs = aside;
            return true;
        }
#endif
        if (errno == EEXIST) continue;
        setError(error, "cannot keep " + inQuotes(from) + " aside as " + inQuotes(to) + ": " + errnoText(errno));
        return false;
    }
    setError(error, "cannot keep " + inQuotes(from) + " aside: " + std::to_string(kMostCopies) + " copies kept already");
    return false;
}

bool Storage::remove(std::string_view name, std::string* error) {
    if (!checkName(name, error)) return false;
    const std::string path = pathOf(name);
    if (::unlink(path.c_str()) != 0) {
        setError(error, "cannot remove " + inQuotes(path) + ": " + errnoText(errno));
        return false;
    }
    changed();
    return true;
}

}  // namespace lh

namespace lh {

int Storage::removeStaleTemporaries(std::string_view name) {
    if (!isValidName(name)) return 0;
    const std::string prefix = std::string(name) + ".tmp-";
    int removed = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir(), ec)) {
        const std::string file = entry.path().filename().string();
        if (file.rfind(prefix, 0) == 0 && entry.is_regular_file(ec) && std::filesystem::remove(entry.path(), ec))
            ++removed;
    }
    return removed;
}

}  // namespace lh
