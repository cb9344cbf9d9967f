/*
 * Turns a recorded run into a compact file and back, and takes a digest of the assets a run
 * depends on. During a run ReplayWriter encodes each closed run of frame times, input change,
 * resize and reply at once into its section's bytes; bytes() then joins the header, the sections
 * and a check sum, and can do so while frames are still coming. Replay::encode sends a finished
 * Replay through the same put functions, so there is one encoder. Replay::decode reads in the same
 * order, checks each value and throws ReplayError at the first fault. Most numbers are differences
 * from an earlier one, so writer and decoder must update their running values at the same points,
 * and a change to one side needs the same change to the other.
 */
#include "pilot/Replay.h"

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>

#include "platform/core/ByteCodec.h"
#include "platform/core/Digest.h"
#include "platform/input/Input.h"
#include "platform/storage/Storage.h"
#include "platform/time/FrameTime.h"
#include "state/DailyCourse.h"

namespace lh {

// The file, every number a little-endian base-128 varint unless said otherwise:
//
//   "LHREPLAY"  format  version(length, bytes)  seed  zigzag(bestScore)  frameCount  width  height
//   header fields: count, each tag, value(length, bytes); tags rising, each at most once, every
//                one known to the reader (Replay::Field): a new field is a new tag
//                (days read: count, each frames since the last day's, day; days real and each
//                unlike the one before)
//   start files: count, each name(length, bytes), present (1 byte), [length, bytes]
//   frame times: count, each code × 16 + frames (0: frames follow), [4 bytes of a float]
//                (code 0: a float follows; n: zigzag(n - 1) ticks more than the last run's)
//   input changes: count, each frames since the last change, flags (1 byte), [position], [keys]
//   resizes: count, each frames since the last resize, width, height
//   replies: count, each frames since the last reply (0: the same frame), ok (1 byte), status,
//            body(length, bytes), error(length, bytes)
//   FNV-1a (8 bytes) of everything before it
//
// A position is nothing when it is the last change's, two floats (4 bytes each), or, when both
// are whole pixels as a mouse gives them, two zigzag differences from the last whole-pixel one.

namespace {

constexpr std::string_view kMagic = "LHREPLAY";

// Every day the game reads has its place in the field: a count of one byte, and a frame gap and
// a day below 2^28 of four bytes each.
static_assert(Replay::kMaxDaysRead == DailyState::kMaxDaysRead);
// A varint holds seven bits a byte, so one byte counts to 127 and four bytes reach 2^28 - 1. The
// assertion after this one adds them up: 1 byte of count and 4 + 4 for each day.
static_assert(Replay::kMaxDaysRead < 128 && Replay::kMaxFrames < (1u << 28) && 99991231 < (1u << 28));
static_assert(1 + 8 * Replay::kMaxDaysRead <= Replay::kMaxFieldBytes);

enum Flag : uint8_t {
    kHeld = 1,
    kWentDown = 2,
    kWentUp = 4,
    kKeys = 8,
    kRawPosition = 16,
    kPixelPosition = 32,
};
// All six flags above together: 1 + 2 + 4 + 8 + 16 + 32. A new flag must be added here as well, or
// decode refuses the files that use it.
constexpr uint8_t kKnownFlags = 63;
// Runs of frame times shorter than this share a byte with the time: a window's are mostly one frame long.
constexpr uint64_t kRunInCode = 16;
// One bit for each key. decode accepts masks below 1 << kKeyCount and stores them in 16 bits, so
// the count must not pass 16.
constexpr uint32_t kKeyCount = static_cast<uint32_t>(Key::Other) + 1;
// Whole pixels up to this are exact floats.
constexpr float kMaxWholePixel = 16'777'216.0f;

/// Text the file gives that may end up in a message: printable, so that the message stays one line.
bool printable(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

// Compares bits, not values: 0.0 and -0.0 differ here and a NaN equals itself. A replay has to
// give back the very floats the run was played with, so == would be too loose.
bool sameBits(float a, float b) {
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

/// The frame time as ticks when it is a whole number of them (a window's), else 0.
uint32_t ticksOf(float dt) {
    // The negated test also turns away NaN, for which lround has no useful answer.
    if (!(dt > 0) || dt > 1.0f) return 0;
    const auto ticks = static_cast<uint32_t>(std::lround(dt * static_cast<float>(FrameTime::kTicksPerSecond)));
    // Rounding alone is not enough: the ticks count only if turning them back gives the same float
    // bit for bit. Any other time returns 0 and is stored as a raw float.
    return ticks >= 1 && ticks <= FrameTime::kMaxTicks && sameBits(FrameTime::fromTicks(ticks), dt) ? ticks : 0;
}

bool isWholePixel(float v) {
    return std::fabs(v) <= kMaxWholePixel && sameBits(static_cast<float>(static_cast<int32_t>(v)), v);
}

using bytes::fnv1a;
using bytes::unzigzag;
using bytes::zigzag;
using Writer = bytes::Writer;
using Reader = bytes::Reader<ReplayError>;

/// A move from one frame's pointer to the next that Input can make: the held state changes only
/// with a press or a release, and a press needs the pointer up (a release, down) at some point.
bool possibleStep(bool wasHeld, const PointerFrame& p) {
    // A press and a release in one frame fit any held state before and after: a quick tap goes
    // from up to up, and letting go and pressing again goes from held to held.
    if (p.wentDown && p.wentUp) return true;
    if (p.wentDown) return !wasHeld && p.held;
    if (p.wentUp) return wasHeld && !p.held;
    return p.held == wasHeld;
}

void checkPosition(Reader& r, Vec2 p) {
    auto ok = [](float v) { return std::isfinite(v) && std::fabs(v) <= Replay::kMaxPointer; };
    if (!ok(p.x) || !ok(p.y))
        r.fail("pointer position (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") is out of range");
}

PixelSize readSize(Reader& r) {
    const auto w = static_cast<int>(r.count(Replay::kMaxScreenSide, "play-area width"));
    const auto h = static_cast<int>(r.count(Replay::kMaxScreenSide, "play-area height"));
    if (w < 1 || h < 1) r.fail("an empty play area");
    return {w, h};
}

// The bound is tested before the cast, so a number 2^32 above a real day cannot wrap round to that
// day and pass.
bool isDay(uint64_t day) {
    return day <= UINT32_MAX && isValidDailyDate(static_cast<DailyDate>(day));
}

// Being noreturn lets the lambda in readDaysRead end in its catch block without returning a value.
[[noreturn]] void failDaysRead(const Reader& r, const std::string& what) {
    r.fail("the days read: " + what);
}

/// The days-read field's `value`; the file's reader `r` names the place of a fault.
std::vector<Replay::DayRead> readDaysRead(const Reader& r, std::string_view value, uint64_t frameCount) {
    // This inner reader counts its place from the start of the field, so its own errors would
    // point to the wrong spot in the file. They are caught in `next` and raised again through `r`.
    Reader field(value);
    auto next = [&]() -> uint64_t {
        if (field.left() == 0) failDaysRead(r, "the field is cut short");
        try {
            return field.varint();
        } catch (const ReplayError&) {
            failDaysRead(r, "the field is cut short");
        }
    };
    const uint64_t n = next();
    if (n > Replay::kMaxDaysRead)
        failDaysRead(r, std::to_string(n) + " days, more than " + std::to_string(Replay::kMaxDaysRead));
    std::vector<Replay::DayRead> days;
    uint64_t frame = 0;
    for (uint64_t i = 0; i < n; ++i) {
        const std::string which = "day " + std::to_string(i + 1) + " of " + std::to_string(n);
        const uint64_t gap = next();
        // `frame` never passes frameCount, so the subtraction cannot wrap. With 100 frames and the
        // last day read at frame 60, a gap of 40 passes and 41 is refused. A gap of 0 is allowed,
        // also for a day read before the first frame.
        if (gap > frameCount - frame) failDaysRead(r, which + " is read after the last frame");
        frame += gap;
        const uint64_t day = next();
        if (!isDay(day)) failDaysRead(r, which + ", " + std::to_string(day) + ", is no day");
        // Only neighbours are compared: a day may come back after a different one.
        if (!days.empty() && days.back().day == day) failDaysRead(r, which + " is the day read before it");
        days.push_back({static_cast<uint32_t>(frame), static_cast<uint32_t>(day)});
    }
    if (field.left() != 0) failDaysRead(r, "the field holds more than its days");
    return days;
}

}  // namespace

// Keeps what the header says of the run (version, seed, best score, start files, days) and drops
// the frame count and the four lists, which are built anew by addFrame and addReply, or by encode.
ReplayWriter::ReplayWriter(const Replay& header) : header_(header) {
    header_.frameCount = 0;
    header_.times.clear();
    header_.changes.clear();
    header_.resizes.clear();
    header_.replies.clear();
}

// Call once for each frame, in order. Frames are numbered from 1; the first one's size goes into
// the header, and later sizes become resizes only when they differ from the frame before.
void ReplayWriter::addFrame(float dt, const PointerFrame& pointer, PixelSize size) {
    const uint64_t frame = ++header_.frameCount;
    if (frame == 1)
        header_.screen = size;
    else if (!(size == lastSize_))
        putResize({static_cast<uint32_t>(frame), size});
    lastSize_ = size;
    // Equal times gather in one open run, which reaches times_ only when a different time comes.
    // After three frames of a and one of b, the run {3, a} has been written and {1, b} is open.
    if (openRun_ && sameBits(openRun_->dt, dt)) {
        ++openRun_->frames;
    } else {
        if (openRun_) putTimes(*openRun_);
        openRun_ = Replay::TimeRun{1, dt};
    }
    const bool moved =
        !sameBits(pointer.position.x, last_.position.x) || !sameBits(pointer.position.y, last_.position.y);
    // A frame without a change means the pointer stayed where it was, held or not as before, with
    // no press, release or keys. Keys therefore need a change in each frame that has them, while
    // their absence needs none.
    if (moved || pointer.held != last_.held || pointer.wentDown || pointer.wentUp || pointer.keys) {
        putChange({static_cast<uint32_t>(frame), pointer});
        last_ = pointer;
    }
}

// The reply takes the number of the last frame added, whatever `reply.frame` held. At least one
// frame must have been added, as decode refuses a reply at frame 0.
void ReplayWriter::addReply(Replay::Reply reply) {
    reply.frame = static_cast<uint32_t>(header_.frameCount);
    putReply(reply);
}

void ReplayWriter::raiseBestScore(int64_t score) {
    header_.bestScore = std::max(header_.bestScore, score);
}

// A start without a day is dropped here, because bytes() writes the two together and leaves the
// field out when the date is 0.
void ReplayWriter::setDaily(uint32_t date, bool startsDaily) {
    header_.dailyDate = date;
    header_.startsDaily = startsDaily && date != 0;
}

// The list comes into being with the first day: a missing list and an empty one are different
// things to startReplay. Days beyond the limit are dropped, since decode would refuse the whole
// file for them. The caller must pass real days, and none equal to the one before it.
void ReplayWriter::addDayRead(uint32_t day) {
    if (!header_.daysRead) header_.daysRead.emplace();
    if (header_.daysRead->size() < Replay::kMaxDaysRead)
        header_.daysRead->push_back({static_cast<uint32_t>(header_.frameCount), day});
}

// For encode, which hands over whole runs instead of frames and so never passes through addFrame's
// counting.
void ReplayWriter::setFrames(uint64_t frames, PixelSize screen) {
    header_.frameCount = frames;
    header_.screen = screen;
}

namespace {

// Code 0 is kept for a raw float, hence the + 1. If the last run had 100 ticks and this one has
// 102 for a single frame, zigzag(2) is 4, the code is 5 and the number written is 5 * 16 + 1 = 81.
// decode splits 81 into 5 and 1 and gets 102 back. A raw run leaves lastTicks alone, and decode
// does the same.
void appendTimes(std::string& bytes, int64_t& lastTicks, const Replay::TimeRun& t) {
    Writer w(bytes);
    const uint32_t ticks = ticksOf(t.dt);
    const uint64_t code = ticks ? zigzag(static_cast<int64_t>(ticks) - lastTicks) + 1 : 0;
    if (ticks) lastTicks = ticks;
    const bool shortRun = t.frames < kRunInCode;
    // A run of 16 or more leaves the low part 0, which no real run has, to say that the length
    // follows: code 5 with 20 frames is written as 80, then 20.
    w.varint(code * kRunInCode + (shortRun ? t.frames : 0));
    if (!shortRun) w.varint(t.frames);
    if (ticks == 0) w.f32(t.dt);
}

}  // namespace

void ReplayWriter::putTimes(const Replay::TimeRun& t) {
    ++times_.count;
    appendTimes(times_.bytes, lastTicks_, t);
}

// Writes the gap, the flags, the position and the keys in the order decode reads them. Changes
// must come with rising frame numbers: the gap is an unsigned difference, and decode refuses a gap
// of 0.
void ReplayWriter::putChange(const Replay::InputChange& c) {
    Writer w(changes_.bytes);
    ++changes_.count;
    const PointerFrame& p = c.pointer;
    w.varint(c.frame - lastChangeFrame_);
    lastChangeFrame_ = c.frame;
    const bool same = sameBits(p.position.x, lastPosition_.x) && sameBits(p.position.y, lastPosition_.y);
    lastPosition_ = p.position;
    const bool whole = isWholePixel(p.position.x) && isWholePixel(p.position.y);
    // A position takes at most one of the two position flags; neither means it is the same as the
    // last change's.
    const auto flags = static_cast<uint8_t>((p.held ? kHeld : 0) | (p.wentDown ? kWentDown : 0) |
                                            (p.wentUp ? kWentUp : 0) | (p.keys ? kKeys : 0) |
                                            (same    ? 0
                                             : whole ? kPixelPosition
                                                     : kRawPosition));
    w.byte(flags);
    if (whole && !same) {
        const auto x = static_cast<int64_t>(p.position.x), y = static_cast<int64_t>(p.position.y);
        w.varint(zigzag(x - lastPixelX_));
        w.varint(zigzag(y - lastPixelY_));
        // These move only with whole-pixel positions, unlike lastPosition_, which follows every
        // change. For x going 10, 10.5, 12, the last is written as +2 from 10, not as a difference
        // from 10.5.
        lastPixelX_ = x;
        lastPixelY_ = y;
    } else if (!same) {
        w.f32(p.position.x);
        w.f32(p.position.y);
    }
    if (p.keys) w.varint(p.keys);
}

void ReplayWriter::putResize(const Replay::Resize& r) {
    Writer w(resizes_.bytes);
    ++resizes_.count;
    w.varint(r.frame - lastResizeFrame_);
    lastResizeFrame_ = r.frame;
    w.varint(static_cast<uint64_t>(r.size.width));
    w.varint(static_cast<uint64_t>(r.size.height));
}

// The body and the reason are written with their lengths, even when empty, so a reply takes at
// least five bytes: the minimum decode counts on.
void ReplayWriter::putReply(const Replay::Reply& r) {
    Writer w(replies_.bytes);
    ++replies_.count;
    w.varint(r.frame - lastReplyFrame_);
    lastReplyFrame_ = r.frame;
    w.byte(r.ok ? 1 : 0);
    w.varint(r.status);
    w.text(r.body);
    w.text(r.error);
}

// Changes nothing in the writer, so it can be called at any moment of the run, and each call gives
// a complete file of the frames so far.
std::string ReplayWriter::bytes() const {
    std::string out;
    Writer w(out);
    w.raw(kMagic);
    w.varint(Replay::kFormat);
    w.text(header_.gameVersion);
    w.varint(header_.seed);
    w.varint(zigzag(header_.bestScore));
    w.varint(header_.frameCount);
    w.varint(static_cast<uint64_t>(header_.screen.width));
    w.varint(static_cast<uint64_t>(header_.screen.height));

    // The values are views: into header_, and into `daily` and `days`, which are declared outside
    // their blocks so that they live until the loop below has written them. The fields must be
    // added with rising tags, or decode refuses the file.
    std::vector<std::pair<Replay::Field, std::string_view>> fields;
    if (!header_.assetsDigest.empty()) fields.emplace_back(Replay::Field::AssetsDigest, header_.assetsDigest);
    if (header_.debugKeys) fields.emplace_back(Replay::Field::DebugKeys, "\x01");
    std::string daily;
    if (header_.dailyDate != 0) {
        // The day and whether the run starts with it share one number: the day doubled, plus 1 for
        // a start. decode halves it and takes the low bit.
        Writer(daily).varint(static_cast<uint64_t>(header_.dailyDate) * 2 + (header_.startsDaily ? 1 : 0));
        fields.emplace_back(Replay::Field::Daily, daily);
    }
    std::string days;
    if (header_.daysRead) {
        Writer d(days);
        d.varint(header_.daysRead->size());
        uint64_t frame = 0;
        for (const Replay::DayRead& read : *header_.daysRead) {
            d.varint(read.frame - frame);
            d.varint(read.day);
            frame = read.frame;
        }
        fields.emplace_back(Replay::Field::DaysRead, days);
    }
    w.varint(fields.size());
    for (const auto& [tag, value] : fields) {
        w.varint(static_cast<uint64_t>(tag));
        w.text(value);
    }

    w.varint(header_.startFiles.size());
    for (const Replay::StartFile& f : header_.startFiles) {
        w.text(f.name);
        w.byte(f.bytes ? 1 : 0);
        if (f.bytes) w.text(*f.bytes);
    }
    // The run still open is the last, and more frames may yet join it: it is written apart.
    std::string openRun;
    // A copy, so that writing the open run does not move the writer's own lastTicks_. That run
    // will be encoded again, perhaps longer, and must still be measured from the last closed one.
    int64_t ticks = lastTicks_;
    if (openRun_) appendTimes(openRun, ticks, *openRun_);
    out.reserve(out.size() + 3 * 10 + times_.bytes.size() + openRun.size() + changes_.bytes.size() +
                resizes_.bytes.size() + replies_.bytes.size() + 8);
    w.varint(times_.count + (openRun_ ? 1 : 0));
    w.raw(times_.bytes);
    w.raw(openRun);
    // The order here is the file's order; the sections carry no tags, so decode relies on it.
    for (const Section* section : {&changes_, &resizes_, &replies_}) {
        w.varint(section->count);
        w.raw(section->bytes);
    }
    // The sum is computed before u64 appends it, so it covers everything up to its own first byte.
    w.u64(fnv1a(out));
    return out;
}

// The lists are written as they stand, without merging or checking. The runs of `times` must add
// up to frameCount for decode to take the result.
std::string Replay::encode() const {
    ReplayWriter w(*this);
    w.setFrames(frameCount, screen);
    for (const TimeRun& t : times)
        w.putTimes(t);
    for (const InputChange& c : changes)
        w.putChange(c);
    for (const Resize& r : resizes)
        w.putResize(r);
    for (const Reply& r : replies)
        w.putReply(r);
    return w.bytes();
}

// Returns a replay only when the whole file holds together; any fault throws. r.at names the part
// being read, for the messages.
Replay Replay::decode(std::string_view bytes) {
    Reader r(bytes);
    r.at("header");
    // Tested before raw() takes the bytes, so that a short foreign file is reported as no replay.
    if (bytes.size() < kMagic.size() || bytes.substr(0, kMagic.size()) != kMagic)
        r.fail("not a replay file: it does not start with " + std::string(kMagic));
    r.raw(kMagic.size());
    const uint64_t format = r.varint();
    if (format != kFormat)
        r.fail("replay format " + std::to_string(format) + " is another version's; this game reads format " +
               std::to_string(kFormat));
    Replay out;
    out.gameVersion = r.text(kMaxVersionBytes, "version length");
    if (!printable(out.gameVersion)) r.fail("the version is not text");
    out.seed = r.varint();
    out.bestScore = unzigzag(r.varint());
    out.frameCount = r.count(kMaxFrames, "frame count");
    out.screen = readSize(r);

    r.at("header fields");
    constexpr uint64_t kMaxFields = 64;
    // The 2 is the least a field can take: a byte of tag and a byte of length. The other calls of
    // entries pass the minimum of their own entries in the same way.
    const uint64_t fieldCount = r.entries(kMaxFields, 2, "header field count");
    uint64_t lastTag = 0;
    for (uint64_t i = 0; i < fieldCount; ++i) {
        r.at("header field " + std::to_string(i + 1) + " of " + std::to_string(fieldCount));
        const uint64_t tag = r.varint();
        // lastTag starts at 0, so this refuses a tag of 0 too.
        if (tag <= lastTag) r.fail("header fields out of order or twice");
        lastTag = tag;
        std::string value = r.text(kMaxFieldBytes, "header field length");
        switch (static_cast<Field>(tag)) {
            case Field::AssetsDigest:
                if (value.size() != kAssetsDigestBytes)
                    r.fail("an assets digest of " + std::to_string(value.size()) + " bytes");
                out.assetsDigest = std::move(value);
                break;
            case Field::DebugKeys:
                if (value != "\x01") r.fail("debug keys neither on nor off");
                out.debugKeys = true;
                break;
            case Field::Daily: {
                Reader field(value);
                const uint64_t daily = field.varint();
                if (field.left() != 0) r.fail("the daily course's field holds more than its day");
                // Below 2 the day would be 0, which stands for no daily course and is never
                // written. The clamp keeps a day beyond 32 bits from being cut down to a real one
                // by the cast.
                if (daily < 2 ||
                    !isValidDailyDate(static_cast<DailyDate>(std::min<uint64_t>(daily / 2, UINT32_MAX))))
                    r.fail("the daily course's day " + std::to_string(daily / 2) + " is no day");
                out.dailyDate = static_cast<uint32_t>(daily / 2);
                out.startsDaily = daily & 1;
                break;
            }
            case Field::DaysRead:
                // The days are checked against the frame count, which the fixed part of the header
                // has already given.
                out.daysRead = readDaysRead(r, value, out.frameCount);
                break;
            default:
                r.fail("header field " + std::to_string(tag) + " is not one this game knows");
        }
    }

    r.at("start files");
    const uint64_t fileCount = r.entries(kMaxStartFiles, 2, "start file count");
    std::set<std::string, std::less<>> names;
    for (uint64_t i = 0; i < fileCount; ++i) {
        r.at("start file " + std::to_string(i + 1) + " of " + std::to_string(fileCount));
        StartFile f;
        f.name = r.text(kMaxVersionBytes, "name length");
        // insert stands last, so a name enters the set only after it has passed the other tests.
        // The message leaves the name out, as it may not be printable.
        if (!printable(f.name) || !Storage::isValidName(f.name) || !names.insert(f.name).second)
            r.fail("a start file of that name cannot be restored");
        const uint8_t present = r.byte();
        if (present > 1) r.fail("a start file is neither there nor missing");
        if (present) f.bytes = r.text(kMaxStartFileBytes, "start file length");
        out.startFiles.push_back(std::move(f));
    }

    r.at("frame times");
    const uint64_t runCount = r.entries(out.frameCount, 1, "frame time run count");
    uint64_t covered = 0;
    int64_t lastTicks = 0;
    for (uint64_t i = 0; i < runCount; ++i) {
        r.at("frame time run " + std::to_string(i + 1) + " of " + std::to_string(runCount));
        TimeRun t;
        const uint64_t packed = r.varint();
        const uint64_t code = packed / kRunInCode;
        t.frames = packed % kRunInCode;
        if (t.frames == 0) t.frames = r.count(out.frameCount - covered, "run of frames");
        // Needed for both forms, since a length packed with the code has had no check yet. With 10
        // frames and 8 covered, a run of 3 is refused. This keeps `covered` within frameCount, so
        // the subtractions cannot wrap.
        if (t.frames == 0 || t.frames > out.frameCount - covered) r.fail("a run of frames beyond the frame count");
        if (code != 0) {
            // The code is a 64-bit number divided by 16, so its difference is far too small to
            // overflow the sum, and lastTicks is always a value that has passed the check below.
            const int64_t ticks = lastTicks + unzigzag(code - 1);
            if (ticks < 1 || ticks > static_cast<int64_t>(FrameTime::kMaxTicks))
                r.fail("frame time of " + std::to_string(ticks) + " ticks is not one a frame can take");
            lastTicks = ticks;
            t.dt = FrameTime::fromTicks(static_cast<uint32_t>(ticks));
        } else {
            t.dt = r.f32();
        }
        if (!(std::isfinite(t.dt) && t.dt > 0 && t.dt <= kMaxFrameTime))
            r.fail("frame time " + std::to_string(t.dt) + " s is not one a frame can take");
        covered += t.frames;
        out.times.push_back(t);
    }
    // Too many frames were refused in the loop, so what is left to find here is too few.
    if (covered != out.frameCount)
        r.fail("frame times cover " + std::to_string(covered) + " of " + std::to_string(out.frameCount) + " frames");

    r.at("input changes");
    // A change at the last change's place without keys is two bytes: the frames since, the flags.
    const uint64_t changeCount = r.entries(out.frameCount, 2, "input change count");
    out.changes.reserve(changeCount);
    uint64_t frame = 0;
    int64_t lastX = 0, lastY = 0;
    Vec2 last;
    bool held = false;
    for (uint64_t i = 0; i < changeCount; ++i) {
        r.at("input change " + std::to_string(i + 1) + " of " + std::to_string(changeCount));
        const uint64_t gap = r.count(out.frameCount - frame, "frames to the next change");
        if (gap == 0) r.fail("two changes in one frame");
        frame += gap;
        const uint8_t flags = r.byte();
        if (flags & ~kKnownFlags) r.fail("unknown input flags");
        PointerFrame p;
        p.held = flags & kHeld;
        p.wentDown = flags & kWentDown;
        p.wentUp = flags & kWentUp;
        const bool rawPosition = flags & kRawPosition, pixelPosition = flags & kPixelPosition;
        if (rawPosition && pixelPosition) r.fail("a pointer position stored two ways");
        // Without a position flag the pointer is where the last change left it, however that one
        // was stored.
        if (!rawPosition && !pixelPosition) {
            p.position = last;
        } else if (pixelPosition) {
            // Differences of the file's choosing: kept within range before they are added up.
            const int64_t dx = unzigzag(r.varint()), dy = unzigzag(r.varint());
            // Twice the limit is the longest move between two allowed places, from one edge to the
            // other. checkPosition then tests the sum, so lastX and lastY are in range again
            // before the next difference is added.
            const auto limit = static_cast<int64_t>(kMaxPointer);
            if (dx < -2 * limit || dx > 2 * limit || dy < -2 * limit || dy > 2 * limit) r.fail("pointer moves too far");
            lastX += dx;
            lastY += dy;
            p.position = {static_cast<float>(lastX), static_cast<float>(lastY)};
        } else {
            p.position.x = r.f32();
            p.position.y = r.f32();
        }
        checkPosition(r, p.position);
        last = p.position;
        if (flags & kKeys) {
            const uint64_t keys = r.varint();
            // The flag promises keys, so a mask of 0 contradicts it; the writer sets the flag only
            // for a mask that is not 0.
            if (keys == 0 || keys >= (1u << kKeyCount)) r.fail("keys that are not the game's");
            p.keys = static_cast<uint16_t>(keys);
        }
        // The pointer starts out up, so the first change cannot be a plain hold or a release
        // without a press.
        if (!possibleStep(held, p)) r.fail("the pointer is held or let go without a press or a release");
        held = p.held;
        out.changes.push_back({static_cast<uint32_t>(frame), p});
    }

    r.at("resizes");
    const uint64_t resizeCount = r.entries(out.frameCount, 3, "resize count");
    frame = 0;
    for (uint64_t i = 0; i < resizeCount; ++i) {
        r.at("resize " + std::to_string(i + 1) + " of " + std::to_string(resizeCount));
        const uint64_t gap = r.count(out.frameCount - frame, "frames to the next resize");
        // A gap of 0 would be a second resize in one frame, or one before any frame. Frame 1 has
        // none because its size is the header's.
        if (gap == 0 || frame + gap == 1) r.fail("a resize at a frame that cannot have one");
        frame += gap;
        out.resizes.push_back({static_cast<uint32_t>(frame), readSize(r)});
    }

    r.at("replies");
    const uint64_t replyCount = r.entries(kMaxReplies, 5, "reply count");
    frame = 0;
    for (uint64_t i = 0; i < replyCount; ++i) {
        r.at("reply " + std::to_string(i + 1) + " of " + std::to_string(replyCount));
        Reply reply;
        // Unlike changes and resizes, several replies may share a frame, so a gap of 0 is fine
        // after the first.
        frame += r.count(out.frameCount - frame, "frames to the next reply");
        if (frame == 0) r.fail("a reply before the first frame");
        reply.frame = static_cast<uint32_t>(frame);
        const uint8_t ok = r.byte();
        if (ok > 1) r.fail("a reply neither good nor failed");
        reply.ok = ok == 1;
        reply.status = static_cast<uint32_t>(r.count(kMaxReplyStatus, "status"));
        reply.body = r.text(kMaxReplyBytes, "reply length");
        reply.error = r.text(kMaxReplyErrorBytes, "reason length");
        if (!printable(reply.error)) r.fail("the reason of a failed reply is not text");
        if (reply.ok && !reply.error.empty()) r.fail("a good reply with a reason for failing");
        out.replies.push_back(std::move(reply));
    }

    r.at("end");
    // The place is taken before u64 reads the sum, as the sum does not cover itself. It is
    // compared only after all sections have been parsed, so the checks above must hold for damaged
    // bytes too.
    const size_t sumAt = r.pos();
    if (r.u64() != fnv1a(bytes.substr(0, sumAt))) r.fail("the check sum does not match: the file is damaged");
    if (r.left() != 0) r.fail(std::to_string(r.left()) + " bytes after the end");

    return out;
}

// Each failure, whether in reading or in decoding, leaves as a ReplayError whose message begins
// with the path.
Replay Replay::readFile(const std::string& path) {
    std::string error;
    ReadFault fault = ReadFault::None;
    std::optional<std::string> bytes = Storage::readFile(path, &error, &fault, kMaxFileBytes);
    if (!bytes) {
        switch (fault) {
            case ReadFault::Missing:
                throw ReplayError(path + ": there is no such file");
            case ReadFault::NotAFile:
                throw ReplayError(path + ": not a regular file");
            case ReadFault::TooLarge:
                throw ReplayError(path + ": larger than " + std::to_string(kMaxFileBytes) + " bytes, not a replay");
            default:
                throw ReplayError(path + ": " + error);
        }
    }
    try {
        return decode(*bytes);
    } catch (const ReplayError& e) {
        throw ReplayError(path + ": " + e.what());
    }
}

bool Replay::writeFile(const std::string& path, std::string_view bytes, std::string* error) {
    const std::filesystem::path p(path);
    const std::string name = p.filename().string();
    // Only the last part of the path has to be a valid storage name; the directory before it is
    // not tested here.
    if (!Storage::isValidName(name)) {
        if (error) *error = "'" + path + "' names no file";
        return false;
    }
    // The rename would replace a pipe or a device node (as root, /dev/null itself) with the
    // file: only a regular file, or nothing, is written over.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            if (error) *error = "'" + path + "' is not a regular file; it is left as it is";
            return false;
        }
    } else if (errno != ENOENT) {
        if (error) *error = "cannot look at '" + path + "': " + std::strerror(errno);
        return false;
    }
    // A bare name such as run.bin has no parent path, so the current directory stands in for it.
    Storage dir(p.has_parent_path() ? p.parent_path().string() : std::string("."), "replay's directory");
    return dir.writeAtomic(name, bytes, error);
}

}  // namespace lh

namespace lh {

std::string Replay::hexDigest(std::string_view digest) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    // The bytes are taken as unsigned: with a signed char, 0x80 and above would give a negative
    // index. 0xAF becomes "af".
    for (unsigned char b : digest) {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 15]);
    }
    return out;
}

// Digests each file, lists the names with those digests in sorted order, and digests that list. A
// renamed, added or removed file thus changes the result as much as an edited one. On failure it
// returns nothing and puts the reason in `error` when given.
std::optional<std::string> Replay::assetsDigestOf(const std::string& assetDir, std::string* error) {
    namespace fs = std::filesystem;
    auto fail = [error](std::string why) -> std::optional<std::string> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    // What the run does not depend on: pictures and sounds change the look and the mix only.
    auto looksOnly = [](const fs::path& rel) {
        // Only the first part of the path counts: art/a.png is left out, while levels/art/a.png is
        // part of the digest.
        const std::string top = rel.begin()->string();
        return top == "art" || top == "sounds";
    };
    // Far above the folder's few hundred kilobytes of data, far below what would hurt to read.
    constexpr size_t kMaxFileBytes = 16u << 20;
    constexpr size_t kMaxFiles = 100000;
    std::vector<std::string> files;
    std::error_code ec;
    fs::recursive_directory_iterator it(assetDir, ec), end;
    if (ec) return fail("cannot list the assets in '" + assetDir + "': " + ec.message());
    for (; it != end; it.increment(ec)) {
        if (ec) return fail("cannot list the assets in '" + assetDir + "': " + ec.message());
        const fs::path rel = it->path().lexically_relative(assetDir);
        if (looksOnly(rel)) {
            // Keeps the walk from going down into a folder whose files would all be skipped
            // anyway.
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        if (it->is_directory(ec)) continue;
        // The generic form has forward slashes on every platform, so the same folder gives the
        // same names.
        files.push_back(rel.generic_string());
        if (files.size() > kMaxFiles)
            return fail("more than " + std::to_string(kMaxFiles) + " files in '" + assetDir + "'");
    }
    // Directory order is the file system's: the digest must not depend on it.
    std::sort(files.begin(), files.end());
    std::string all;
    Writer w(all);
    for (const std::string& rel : files) {
        std::string why;
        // The limit is the local kMaxFileBytes of 16 MiB, which hides the replay's own limit of
        // that name used by readFile.
        std::optional<std::string> bytes = Storage::readFile(assetDir + "/" + rel, &why, nullptr, kMaxFileBytes);
        if (!bytes) return fail(why);
        const std::optional<Sha256Digest> one = sha256(*bytes);
        if (!one) return fail("cannot take the digest of '" + rel + "'");
        // The name goes in with its length and the digest has a fixed size, so two different sets
        // of files cannot run together into the same list.
        w.text(rel);
        w.raw(std::string_view(reinterpret_cast<const char*>(one->data()), one->size()));
    }
    const std::optional<Sha256Digest> digest = sha256(all);
    if (!digest) return fail("cannot take the digest of the assets");
    // These are the raw 32 bytes of a SHA-256, not text; hexDigest makes them readable.
    return std::string(reinterpret_cast<const char*>(digest->data()), digest->size());
}

}  // namespace lh
