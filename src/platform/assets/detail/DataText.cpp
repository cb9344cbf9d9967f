/*
 * Reads data files and parses them as JSON under tighter limits than the parser's own.
 * readWholeFile accepts just regular files up to a size cap. parseDataText runs the parser with a
 * callback into ParseTrail, which follows the events to know the current JSON path and refuses
 * deep nesting, repeated keys and out-of-range numbers as they appear. The float check is also
 * used by the field readers and the project settings.
 */
#include "platform/assets/detail/DataText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iomanip>
#include <limits>
#include <sstream>
#include <unordered_set>
#include <vector>

#include "platform/core/JsonPointer.h"

namespace lh {

using nlohmann::json;

FileRead readWholeFile(const std::string& path, std::string& out) {
    // Non-blocking, so that a pipe in a file's place cannot hold the start-up; what the path is
    // gets checked on the open descriptor.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        std::error_code ec;
        // A folder that could not be opened, for example for lack of permission, is still reported
        // as a folder.
        return std::filesystem::is_directory(path, ec) ? FileRead::folder : FileRead::missing;
    }
    // Closes the descriptor on each of the returns below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return FileRead::missing;
    if (S_ISDIR(st.st_mode)) return FileRead::folder;
    if (!S_ISREG(st.st_mode)) return FileRead::notAFile;
    // Refuses an oversized file before reading it. The loop checks again, because the file can
    // grow after fstat. `out` is cleared after these tests, so a refusal up to here leaves it as
    // it was, while a failure during reading can leave part of the file in it.
    if (static_cast<uint64_t>(st.st_size) > kMaxDataFileBytes) return FileRead::tooLarge;
    out.clear();
    char buffer[16 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            // A signal interrupted the read before any data arrived, so it is simply tried again.
            if (errno == EINTR) continue;
            return FileRead::missing;
        }
        if (out.size() + static_cast<size_t>(n) > kMaxDataFileBytes) return FileRead::tooLarge;
        out.append(buffer, static_cast<size_t>(n));
    }
    return FileRead::ok;
}

std::string fileReadProblem(FileRead r) {
    switch (r) {
        case FileRead::folder: return "is a folder, not a file";
        case FileRead::notAFile: return "is not a regular file";
        case FileRead::tooLarge: return "is larger than " + std::to_string(kMaxDataFileBytes) + " bytes";
        // Covers `missing`, which also stands for a failed fstat or read. `ok` would land here
        // too, so callers should ask only after a failure.
        default: return "cannot open the file";
    }
}

std::string dataFloatProblem(const json& j) {
    // An empty result means "no problem found", also for values that are not numbers; callers
    // check the kind themselves.
    if (!j.is_number()) return {};
    const double v = j.get<double>();
    if (std::isfinite(v) && std::fabs(v) <= kMaxDataMagnitude) return {};
    std::ostringstream what;
    // Fixed notation without decimals prints the limit as plain digits instead of in exponent
    // form.
    what << "number " << j.dump() << " is out of range (game data stays within ±" << std::fixed << std::setprecision(0)
         << kMaxDataMagnitude << ")";
    return what.str();
}

namespace {

std::string integerProblem(const json& j) {
    constexpr int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    // The unsigned branch avoids reading a value above the int64_t range as negative: 2147483648
    // is one more than hi and is refused here.
    bool fits = j.is_number_unsigned() ? j.get<uint64_t>() <= static_cast<uint64_t>(hi)
                                       : j.get<int64_t>() >= lo && j.get<int64_t>() <= hi;
    return fits ? std::string() : "integer " + j.dump() + " is out of range (data integers fit in 32 bits)";
}

/// Where the parser is, kept from its events: the JSON pointer of the value being read, and the
/// keys each open object has had so far.
class ParseTrail {
public:
    explicit ParseTrail(std::string_view file) : file_(file) {}

    bool onEvent(json::parse_event_t event, json& parsed) {
        switch (event) {
            case json::parse_event_t::object_start:
            case json::parse_event_t::array_start:
                // Tested before the push, so exactly kMaxJsonDepth levels may be open and the next
                // one fails, at the path where it would start.
                if (static_cast<int>(open_.size()) >= kMaxJsonDepth)
                    fail("nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
                open_.push_back({event == json::parse_event_t::object_start, {}, {}, 0});
                break;
            case json::parse_event_t::object_end:
            case json::parse_event_t::array_end:
                open_.pop_back();
                // The container that just closed was itself a value in its parent, so the parent's
                // index moves on. In [10, [20], 30] the outer index becomes 1 after 10 and 2 after
                // [20], which puts 30 at /2.
                elementDone();
                break;
            case json::parse_event_t::key: {
                Level& top = open_.back();
                top.key = parsed.get<std::string>();
                // The parser itself accepts repeated keys, so they are caught here. top.key is
                // already set, so the error points at the repeated key.
                if (!top.keys.insert(top.key).second) fail("the key \"" + top.key + "\" is given twice");
                break;
            }
            case json::parse_event_t::value:
                if (parsed.is_number_float()) {
                    if (std::string p = dataFloatProblem(parsed); !p.empty()) fail(p);
                } else if (parsed.is_number()) {
                    if (std::string p = integerProblem(parsed); !p.empty()) fail(p);
                }
                elementDone();
                break;
        }
        return true;
    }

    // Joins the open levels from the outside in: an object with current key "a" holding an array
    // at index 2 gives /a/2. With nothing open the result is empty, which is the JSON pointer of
    // the whole document.
    std::string pointer() const {
        std::string out;
        for (const Level& l : open_)
            out += "/" + (l.object ? jsonPointerToken(l.key) : std::to_string(l.index));
        return out;
    }

    [[noreturn]] void fail(const std::string& what) const { throw LoadError(file_, pointer(), what); }

private:
    struct Level {
        bool object;
        std::unordered_set<std::string> keys;
        std::string key;
        // Index of the array element being read; it is not used for objects.
        size_t index;
    };

    void elementDone() {
        if (!open_.empty() && !open_.back().object) ++open_.back().index;
    }

    // A view, not a copy: the name must outlive the trail, which holds here because the trail is a
    // local of parseDataText.
    std::string_view file_;
    std::vector<Level> open_;
};

}  // namespace

json parseDataText(std::string_view text, std::string_view file) {
    ParseTrail trail(file);
    try {
        return json::parse(
            text, [&trail](int, json::parse_event_t event, json& parsed) { return trail.onEvent(event, parsed); });
    } catch (const json::parse_error& e) {
        // parse_error derives from json::exception, so it has to be caught first. It carries the
        // byte offset of the syntax error, which is passed on in place of a JSON path.
        throw JsonSyntaxError(file, e.what(), e.byte);
    } catch (const json::exception& e) {
        // The parser's own range check (1e999): the trail still points at the number.
        trail.fail(std::string("not valid JSON (") + e.what() + ")");
    }
}

}  // namespace lh
