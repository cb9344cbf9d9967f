/*
 * Turns a ghost path into a compact, checksummed byte string and back. encode merges equal
 * neighbouring frames into runs and writes for a run just the fields that changed; decode replays
 * those changes onto the previous sample. Both start from a default GhostSample, so altering its
 * defaults changes what existing files mean. decode reports bad input by throwing GhostPathError,
 * and no partly read path reaches the caller.
 */
#include "course/GhostPath.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace lh {

// The file, numbers as little-endian base-128 varints:
//
//   "LHGHOST!"  format  version(length, bytes)  date  zigzag(score)  frames  runs
//   each run: frames it lasts, flags (1 byte), [x: 4 bytes of a float], [y], [look (1 byte)],
//             [zigzag(score)]: each only when it differs from the run before
//   FNV-1a (8 bytes) of everything before it
//
// The positions are stored as their exact floats, so a ghost stands where the frog stood.

namespace {

constexpr std::string_view kMagic = "LHGHOST!";

enum Flag : uint8_t { kX = 1, kY = 2, kLook = 4, kScore = 8 };
constexpr uint8_t kKnownFlags = 15;
constexpr uint8_t kFlipBit = 8;

// The multiplication is meant to wrap at 64 bits. The sum detects accidental damage.
uint64_t fnv1a(std::string_view bytes) {
    uint64_t h = 14695981039346656037ULL;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

// Folds the sign into the lowest bit so that small negative numbers stay short as varints: 0, -1,
// 1, -2 become 0, 1, 2, 3.
uint64_t zigzag(int64_t v) {
    return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
}
int64_t unzigzag(uint64_t v) {
    return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
}

// Compares bits because == treats 0.0 and -0.0 as equal, and encode would then leave out a changed
// coordinate.
bool sameBits(float a, float b) {
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

// The sprite takes the low three bits and must stay below 8, where the flip bit begins. Sprite 5
// flipped gives 13.
uint8_t lookOf(const GhostSample& s) {
    return static_cast<uint8_t>(s.sprite | (s.flipX ? kFlipBit : 0));
}

struct Out {
    std::string bytes;
    void byte(uint8_t b) { bytes.push_back(static_cast<char>(b)); }
    // Seven bits go out at a time, lowest first, with the top bit set while more follow: 300
    // becomes 0xAC 0x02.
    void varint(uint64_t v) {
        while (v >= 0x80) {
            byte(static_cast<uint8_t>(v | 0x80));
            v >>= 7;
        }
        byte(static_cast<uint8_t>(v));
    }
    // Shifting the bits out fixes the byte order as little-endian whatever the machine.
    void f32(float f) {
        const auto bits = std::bit_cast<uint32_t>(f);
        for (int i = 0; i < 4; ++i)
            byte(static_cast<uint8_t>(bits >> (8 * i)));
    }
};

class In {
public:
    explicit In(std::string_view bytes) : in_(bytes) {}
    [[noreturn]] void fail(const std::string& what) const {
        throw GhostPathError("byte " + std::to_string(pos_) + ": " + what);
    }
    size_t pos() const { return pos_; }
    size_t left() const { return in_.size() - pos_; }
    uint8_t byte() {
        if (pos_ >= in_.size()) fail("the file ends early: it was cut short");
        return static_cast<uint8_t>(in_[pos_++]);
    }
    uint64_t varint() {
        uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const uint8_t b = byte();
            // The tenth byte has room for just bit 63, so a value above 1, or one that asks for
            // another byte, overflows and fails.
            if (shift == 63 && b > 1) break;
            v |= static_cast<uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
        fail("a number too large for 64 bits");
    }
    uint64_t count(uint64_t max, const char* what) {
        const uint64_t v = varint();
        if (v > max) fail(std::string(what) + " " + std::to_string(v) + " is more than " + std::to_string(max));
        return v;
    }
    float f32() {
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits |= static_cast<uint32_t>(byte()) << (8 * i);
        return std::bit_cast<float>(bits);
    }
    uint64_t u64() {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v |= static_cast<uint64_t>(byte()) << (8 * i);
        return v;
    }
    // Tests n against what is left, since pos_ + n could wrap for a huge n. The view points into
    // the caller's bytes, so decode copies the version into a string.
    std::string_view raw(size_t n) {
        if (n > left()) fail("a length of " + std::to_string(n) + " bytes runs past the end of the file");
        const std::string_view s = in_.substr(pos_, n);
        pos_ += n;
        return s;
    }

private:
    std::string_view in_;
    size_t pos_ = 0;
};

/// A place the game's course can hold: far beyond any run, never NaN.
bool plausible(float v) {
    return std::isfinite(v) && std::fabs(v) < 1.0e7f;
}

}  // namespace

std::string GhostPath::encode() const {
    Out o;
    o.bytes.append(kMagic);
    o.varint(kFormat);
    o.varint(gameVersion.size());
    o.bytes.append(gameVersion);
    o.varint(date);
    o.varint(zigzag(score));
    o.varint(frames.size());
    // Runs of equal frames first, so their count can lead.
    std::string runs;
    uint64_t runCount = 0;
    // The sample the first run is compared with. Three frames A and one B give two runs, of
    // lengths 3 and 1, and B's run holds just what differs from A.
    GhostSample last;
    for (size_t i = 0; i < frames.size();) {
        size_t j = i + 1;
        while (j < frames.size() && frames[j] == frames[i])
            ++j;
        const GhostSample& s = frames[i];
        Out r;
        r.varint(j - i);
        const auto flags =
            static_cast<uint8_t>((sameBits(s.x, last.x) ? 0 : kX) | (sameBits(s.y, last.y) ? 0 : kY) |
                                 (lookOf(s) == lookOf(last) ? 0 : kLook) | (s.score == last.score ? 0 : kScore));
        r.byte(flags);
        if (flags & kX) r.f32(s.x);
        if (flags & kY) r.f32(s.y);
        if (flags & kLook) r.byte(lookOf(s));
        if (flags & kScore) r.varint(zigzag(s.score));
        runs += r.bytes;
        ++runCount;
        last = s;
        i = j;
    }
    o.varint(runCount);
    o.bytes += runs;
    // Taken once everything else is in place, as it covers all the bytes before it.
    const uint64_t sum = fnv1a(o.bytes);
    for (int i = 0; i < 8; ++i)
        o.byte(static_cast<uint8_t>(sum >> (8 * i)));
    // The move is needed: a member of a local object would otherwise be copied on return.
    return std::move(o.bytes);
}

GhostPath GhostPath::decode(std::string_view bytes) {
    In in(bytes);
    if (bytes.size() > kMaxFileBytes) in.fail("larger than " + std::to_string(kMaxFileBytes) + " bytes");
    // substr shortens itself to what is there, so a file smaller than the magic fails this test
    // too.
    if (bytes.substr(0, kMagic.size()) != kMagic) in.fail("not a ghost path: it does not start with LHGHOST!");
    in.raw(kMagic.size());
    const uint64_t format = in.varint();
    if (format != kFormat) in.fail("ghost format " + std::to_string(format) + " is another version's");
    GhostPath out;
    out.gameVersion = std::string(in.raw(in.count(kMaxVersionBytes, "version length")));
    if (!std::all_of(out.gameVersion.begin(), out.gameVersion.end(), [](char c) { return c >= 0x20 && c < 0x7f; }))
        in.fail("the version is not text");
    const uint64_t date = in.varint();
    // The range test catches a number that looks like a day only after the cast has dropped its
    // high bits.
    if (!isValidDailyDate(static_cast<DailyDate>(date)) || date > UINT32_MAX)
        in.fail("not a day: " + std::to_string(date));
    out.date = static_cast<DailyDate>(date);
    out.score = unzigzag(in.varint());
    const uint64_t frameCount = in.count(kMaxFrames, "frame count");
    const uint64_t runCount = in.count(frameCount, "run count");
    // Each run takes two bytes at least: no count can make the reader hold more than the file.
    if (runCount > in.left() / 2) in.fail("run count " + std::to_string(runCount) + " is more than the file holds");
    out.frames.reserve(frameCount);
    GhostSample last;
    for (uint64_t i = 0; i < runCount; ++i) {
        const uint64_t length = in.varint();
        // Keeps the total at or below frameCount, so the subtraction cannot wrap. With 100 frames
        // declared and 90 filled, a length of 11 is refused.
        if (length == 0 || length > frameCount - out.frames.size()) in.fail("a run of frames beyond the frame count");
        const uint8_t flags = in.byte();
        if (flags & ~kKnownFlags) in.fail("unknown flags");
        GhostSample s = last;
        if (flags & kX) s.x = in.f32();
        if (flags & kY) s.y = in.f32();
        // Checked after unchanged values are carried over, so NaN, infinities and distant places
        // never enter the path.
        if (!plausible(s.x) || !plausible(s.y)) in.fail("a place no frog can be");
        if (flags & kLook) {
            const uint8_t look = in.byte();
            s.sprite = look & 7;
            s.flipX = look & kFlipBit;
            if (look & ~(7 | kFlipBit)) in.fail("a look the frog has not");
        }
        if (flags & kScore) {
            const int64_t score = unzigzag(in.varint());
            // The range makes the narrowing to 32 bits below lossless.
            if (score < 0 || score > INT32_MAX) in.fail("a score of " + std::to_string(score));
            s.score = static_cast<int32_t>(score);
        }
        out.frames.insert(out.frames.end(), length, s);
        last = s;
    }
    if (out.frames.size() != frameCount)
        in.fail("the runs cover " + std::to_string(out.frames.size()) + " of " + std::to_string(frameCount) +
                " frames");
    // Noted before u64 moves the position, as the sum covers the bytes up to here. It is tested
    // last, so the checks above must cope with damaged input by themselves.
    const size_t sumAt = in.pos();
    if (in.u64() != fnv1a(bytes.substr(0, sumAt))) in.fail("the check sum does not match: the file is damaged");
    if (in.left() != 0) in.fail(std::to_string(in.left()) + " bytes after the end");
    return out;
}

}  // namespace lh
