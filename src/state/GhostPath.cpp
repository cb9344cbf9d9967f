#include "state/GhostPath.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/core/ByteCodec.h"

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

bool sameBits(float a, float b) {
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

uint8_t lookOf(const GhostSample& s) {
    return static_cast<uint8_t>(s.sprite | (s.flipX ? kFlipBit : 0));
}

using bytes::fnv1a;
using bytes::unzigzag;
using bytes::zigzag;
using In = bytes::Reader<GhostPathError>;

/// A place the game's course can hold: far beyond any run, never NaN.
bool plausible(float v) {
    return std::isfinite(v) && std::fabs(v) < 1.0e7f;
}

}  // namespace

std::string GhostPath::encode() const {
    std::string out;
    bytes::Writer o(out);
    o.raw(kMagic);
    o.varint(kFormat);
    o.text(gameVersion);
    o.varint(date);
    o.varint(zigzag(score));
    o.varint(frames.size());
    // Runs of equal frames first, so their count can lead.
    std::string runs;
    uint64_t runCount = 0;
    GhostSample last;
    for (size_t i = 0; i < frames.size();) {
        size_t j = i + 1;
        while (j < frames.size() && frames[j] == frames[i])
            ++j;
        const GhostSample& s = frames[i];
        bytes::Writer r(runs);
        r.varint(j - i);
        const auto flags =
            static_cast<uint8_t>((sameBits(s.x, last.x) ? 0 : kX) | (sameBits(s.y, last.y) ? 0 : kY) |
                                 (lookOf(s) == lookOf(last) ? 0 : kLook) | (s.score == last.score ? 0 : kScore));
        r.byte(flags);
        if (flags & kX) r.f32(s.x);
        if (flags & kY) r.f32(s.y);
        if (flags & kLook) r.byte(lookOf(s));
        if (flags & kScore) r.varint(zigzag(s.score));
        ++runCount;
        last = s;
        i = j;
    }
    o.varint(runCount);
    o.raw(runs);
    o.u64(fnv1a(out));
    return out;
}

GhostPath GhostPath::decode(std::string_view bytes) {
    In in(bytes);
    if (bytes.size() > kMaxFileBytes) in.fail("larger than " + std::to_string(kMaxFileBytes) + " bytes");
    if (bytes.substr(0, kMagic.size()) != kMagic) in.fail("not a ghost path: it does not start with LHGHOST!");
    in.raw(kMagic.size());
    const uint64_t format = in.varint();
    if (format != kFormat) in.fail("ghost format " + std::to_string(format) + " is another version's");
    GhostPath out;
    out.gameVersion = std::string(in.raw(in.count(kMaxVersionBytes, "version length")));
    if (!std::all_of(out.gameVersion.begin(), out.gameVersion.end(), [](char c) { return c >= 0x20 && c < 0x7f; }))
        in.fail("the version is not text");
    const uint64_t date = in.varint();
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
        if (length == 0 || length > frameCount - out.frames.size()) in.fail("a run of frames beyond the frame count");
        const uint8_t flags = in.byte();
        if (flags & ~kKnownFlags) in.fail("unknown flags");
        GhostSample s = last;
        if (flags & kX) s.x = in.f32();
        if (flags & kY) s.y = in.f32();
        if (!plausible(s.x) || !plausible(s.y)) in.fail("a place no frog can be");
        if (flags & kLook) {
            const uint8_t look = in.byte();
            s.sprite = look & 7;
            s.flipX = look & kFlipBit;
            if (look & ~(7 | kFlipBit)) in.fail("a look the frog has not");
        }
        if (flags & kScore) {
            const int64_t score = unzigzag(in.varint());
            if (score < 0 || score > INT32_MAX) in.fail("a score of " + std::to_string(score));
            s.score = static_cast<int32_t>(score);
        }
        out.frames.insert(out.frames.end(), length, s);
        last = s;
    }
    if (out.frames.size() != frameCount)
        in.fail("the runs cover " + std::to_string(out.frames.size()) + " of " + std::to_string(frameCount) +
                " frames");
    const size_t sumAt = in.pos();
    if (in.u64() != fnv1a(bytes.substr(0, sumAt))) in.fail("the check sum does not match: the file is damaged");
    if (in.left() != 0) in.fail(std::to_string(in.left()) + " bytes after the end");
    return out;
}

}  // namespace lh
