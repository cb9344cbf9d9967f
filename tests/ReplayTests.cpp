// Replays: the file keeps a run whole and small, refuses every damaged or foreign file with one
// line naming the place, and a run played back is the run that was recorded.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <random>
#include <regex>
#include <sstream>

#include "../tools/fuzz/ReplayCheck.h"
#include "GameFixture.h"
#include "Must.h"
#include "TempDir.h"
#include "Unprivileged.h"
#include "app/RunStats.h"
#include "pilot/PilotedGame.h"
#include "pilot/Replay.h"
#include "pilot/ReplayPlayer.h"
#include "pilot/ReplayRecorder.h"
#include "platform/input/Input.h"
#include "platform/net/HttpClient.h"
#include "platform/scene/ProgramState.h"
#include "platform/scene/Scene.h"
#include "platform/time/FrameTime.h"
#include "services/GetTimeFromServer.h"

namespace lh {
namespace {

using lh::test::must;

namespace fs = std::filesystem;

// Builds the pointer state of one frame in the order PointerFrame lists it: place, held at the end
// of the frame, press and release seen during it, key bits. Held says only how the frame ended, so
// a tap within one frame is held false with both edges true.
PointerFrame at(float x, float y, bool held, bool down = false, bool up = false, uint16_t keys = 0) {
    return {{x, y}, held, down, up, keys};
}

/// Frames that use every way a frame can differ from the one before: presses and releases
/// alone and together in one frame, whole-pixel and fractional positions, keys, resizes, a
/// window's frame times and the fixed headless one.
Replay sampleReplay() {
    Replay header;
    header.gameVersion = "test";
    header.seed = 77;
    header.bestScore = 12;
    header.dailyDate = 20270103;
    header.startsDaily = true;
    // The length 11 is given because the bytes begin with a NUL: 1 for it, 9 for the word and 1
    // for 0xff. Built from the literal alone, the string would stop at the first NUL and be empty.
    // The second entry has no bytes at all, which the format must keep apart from an empty file.
    header.startFiles = {{"save.txt", std::string("\0scrambled\xff", 11)}, {"settings.json", std::nullopt}};
    ReplayWriter w(header);
    const float headless = 1.0f / 60.0f;
    const PixelSize phone{540, 960}, resized{506, 900};
    struct Step {
        float dt;
        PointerFrame p;
        PixelSize size;
    };
    // Counted from 1, frames 1, 2 and 5 repeat the state before them, so eight of the eleven are
    // changes: 3, 4, 6, 7, 8, 9, 10 and 11. The size changes in frames 7 and 11. The tests below
    // count on these numbers, so a step added or moved here shifts their expectations too.
    const Step steps[] = {
        {headless, at(0, 0, false), phone},
        {headless, at(0, 0, false), phone},
        {headless, at(270, 480, true, true), phone},                            // press, whole pixels
        {headless, at(268.25f, 470.5f, true), phone},                           // drag, fractions
        {headless, at(268.25f, 470.5f, true), phone},                           // held still: nothing to store
        {FrameTime::fromTicks(167), at(-30, 2000, false, false, true), phone},  // let go outside
        {FrameTime::fromTicks(166), at(100, 100, false, true, true), resized},  // a tap in one frame
        {FrameTime::fromTicks(1000), at(100, 100, true, true, true), resized},  // down, up, down
        {FrameTime::fromTicks(1), at(100, 100, false, true, true), resized},    // up, down, up
        {headless, at(100, 100, false, false, false, 1u << static_cast<int>(Key::Space)), resized},
        {0.0123f, at(101.5f, 99, false), phone},
    };
    for (const Step& s : steps) {
        // The 0 in the reply's frame is filled in by the writer with the frame just added, so the
        // two replies read back as frames 4 and 9. The reply has to be added after its frame,
        // before the next one.
        w.addFrame(s.dt, s.p, s.size);
        // What the network answered, in the frames it answered: one good, one refused.
        if (w.frameCount() == 4) w.addReply({0, true, 200, "12\n", ""});
        if (w.frameCount() == 9) w.addReply({0, false, 0, "", "Couldn't connect to server"});
    }
    // Going through the reader gives the tests a replay with its lists of times, changes and
    // resizes filled in, which they can then alter one field at a time and encode again.
    return Replay::decode(w.bytes());
}

// Lets a test reach the checks behind the check sum: without a fitting sum a damaged file would be
// refused for the sum and the check meant would not run. The input must be at least 8 bytes long,
// since the size is taken down by 8 without a test.
std::string reseal(std::string bytes) {
    // The file's own check sum (FNV-1a over all but its last 8 bytes), after a test damaged it.
    bytes.resize(bytes.size() - 8);
    uint64_t h = 14695981039346656037ULL;
    // The bytes are taken as unsigned: a plain char above 0x7f may be negative and would be
    // widened with ones, changing the upper bits of the hash.
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    // The sum is stored lowest byte first, whatever the byte order of the machine.
    for (int i = 0; i < 8; ++i)
        bytes.push_back(static_cast<char>(h >> (8 * i)));
    return bytes;
}

// Writes a number seven bits at a time, lowest first, with the top bit set on each byte that has
// another after it. 900 is 7 * 128 + 4 and becomes 0x84 0x07; 0 still takes one byte, which is why
// an empty count in a file is one zero byte. Written here apart from the game's own encoder, it
// lets the tests put together numbers the writer would not give.
std::string varint(uint64_t v) {
    std::string out;
    while (v >= 0x80) {
        out.push_back(static_cast<char>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
    return out;
}

TEST(ReplayFile, KeepsEveryFrameExactly) {
    const Replay r = sampleReplay();
    EXPECT_EQ(r.frameCount, 11u);
    EXPECT_EQ(r.resizes.size(), 2u) << "to the smaller area and back";
    ASSERT_EQ(r.changes.size(), 8u) << "the first two frames and the still frame store nothing";
    // Frames 3 and 4 are the first two changes, so the third entry is frame 6, the release outside
    // the play area. Its place, with a negative x, is kept as it was and not clamped to the area.
    EXPECT_EQ(r.changes[2].frame, 6u);
    EXPECT_EQ(r.changes[2].pointer, at(-30, 2000, false, false, true));
    EXPECT_EQ(r.changes[5].pointer, at(100, 100, false, true, true)) << "up, down, up: the pointer ends up";
    EXPECT_EQ(r.resizes[0].frame, 7u);
    EXPECT_EQ(r.screen, (PixelSize{540, 960}));
    ASSERT_EQ(r.replies.size(), 2u);
    EXPECT_EQ(r.replies[0], (Replay::Reply{4, true, 200, "12\n", ""}));
    EXPECT_EQ(r.replies[1].frame, 9u);
    // The second trip through the format starts from the decoded lists, not from a writer fed
    // frame by frame, so both ways of making a file are covered.
    const Replay back = Replay::decode(r.encode());
    EXPECT_EQ(back, r);
    // Bit for bit: a frame time is the float the engine used, not one near it.
    for (size_t i = 0; i < r.times.size(); ++i)
        EXPECT_EQ(std::bit_cast<uint32_t>(back.times[i].dt), std::bit_cast<uint32_t>(r.times[i].dt)) << i;
}

// The two halves are the best and a hard case for joining equal frame times. 108000 frames are
// half an hour at 60 a second; with one time throughout they fold into a few entries, and the 64
// bytes must hold header and check sum as well.
TEST(ReplayFile, ALongRunWithoutInputTakesAFewBytesAndAWindowsFramesAFewEach) {
    ReplayWriter still{Replay{}};
    for (int i = 0; i < 108000; ++i)
        still.addFrame(1.0f / 60.0f, {}, {540, 960});
    EXPECT_LT(still.bytes().size(), 64u);

    ReplayWriter window{Replay{}};
    // The ticks go 166, 167, 168 and round again, so no two neighbours are equal and nothing
    // folds: the file has 108000 time entries. The bound of 162000 bytes leaves one and a half
    // bytes a frame.
    for (int i = 0; i < 108000; ++i)
        window.addFrame(FrameTime::fromTicks(166 + static_cast<uint32_t>(i % 3)), {}, {540, 960});
    const std::string bytes = window.bytes();
    EXPECT_LT(bytes.size(), 108000u * 3 / 2) << "a window's frame time costs a byte, not a float and a count";
    const Replay back = Replay::decode(bytes);
    ASSERT_EQ(back.times.size(), 108000u);
    // Index 4 gives 4 % 3 = 1, so 166 + 1 ticks.
    EXPECT_EQ(back.times[4].dt, FrameTime::fromTicks(167));
    EXPECT_EQ(back.encode(), bytes) << "the entries written as they come are the entries of the whole";
}

/// One damaged file and the words its message must hold.
struct Damage {
    const char* name;
    std::function<std::string()> bytes;
    const char* says;
};

/// One frame as the handlers saw it.
struct Frame {
    float dt = 0;
    PointerFrame pointer;
    PixelSize size;
    // The times are compared by their bits, so a value that is merely close, or a zero of the
    // other sign, counts as different. Playback has to feed the engine the very float it had.
    bool operator==(const Frame& o) const {
        return std::bit_cast<uint32_t>(dt) == std::bit_cast<uint32_t>(o.dt) && pointer == o.pointer && size == o.size;
    }
};

/// A replay's frames spelled out one by one, as playing it back feeds them: a frame without a
/// change keeps the last change's place and hold, and has no press, release or key of its own.
std::vector<Frame> framesOf(const Replay& r) {
    // Walks the runs of equal frame times and keeps one cursor each in the changes and the
    // resizes. A cursor moves at most one entry a frame and waits until its entry's frame comes
    // up, so both lists must be in rising frame order with no frame named twice.
    std::vector<Frame> out;
    size_t change = 0, resize = 0;
    PointerFrame last;
    PixelSize size = r.screen;
    for (const Replay::TimeRun& t : r.times)
        for (uint64_t i = 0; i < t.frames; ++i) {
            // Frames count from 1, so the number is the count of those already written plus one.
            const auto frame = static_cast<uint32_t>(out.size() + 1);
            // The new size stays in force for the frames after it, until the next resize.
            if (resize < r.resizes.size() && r.resizes[resize].frame == frame) size = r.resizes[resize++].size;
            PointerFrame p{last.position, last.held};
            // The whole change is kept in last, edges and keys included, but the line above copies
            // only its place and hold into the next frame. That is how a press lasts one frame
            // while the hold goes on.
            if (change < r.changes.size() && r.changes[change].frame == frame) p = last = r.changes[change++].pointer;
            out.push_back({t.dt, p, size});
        }
    return out;
}

/// Streams of input a person, a window and a script can give: still taps (in one frame, or down
/// and up a frame apart, at the place of the last), drags in whole pixels and in fractions, keys,
/// long idle stretches, and the frame time and the play area changing between them.
std::vector<Frame> randomStream(std::mt19937& rng) {
    // Gives 0 to n - 1; n must be above zero. The remainder is taken by hand because the numbers
    // of mt19937 are fixed by the C++ standard while those of its distributions are not, so a
    // failing stream number means the same stream on another library.
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::vector<Frame> frames;
    PointerFrame now;
    float dt = 1.0f / 60.0f;
    PixelSize size{540, 960};
    // Adds one frame with the current time and size. It then remembers only place and hold, so
    // that the next segment starts where this one ended, without its press, release or keys.
    auto push = [&](const PointerFrame& p) {
        frames.push_back({dt, p, size});
        now = {p.position, p.held};
    };
    // Half the places are whole pixels from -100 to 1099 across and -100 to 2099 down, which takes
    // in some outside the play area. The other half are fractions, up to about 1030.9 and 1123.6,
    // many of which no short decimal or binary form holds.
    auto somewhere = [&]() -> Vec2 {
        if (pick(2)) return {static_cast<float>(pick(1200) - 100), static_cast<float>(pick(2200) - 100)};
        return {static_cast<float>(pick(100000)) / 97.0f, static_cast<float>(pick(100000)) / 89.0f};
    };
    const int segments = 1 + pick(40);
    for (int s = 0; s < segments; ++s) {
        // A segment goes back to the headless time, takes a whole number of ticks from 1 to the
        // cap, takes a free time from a millionth to a tenth of a second, or keeps the time it
        // had. The last case lets a run of equal times stretch over several segments.
        switch (pick(4)) {
            case 0:
                dt = 1.0f / 60.0f;
                break;
            case 1:
                dt = FrameTime::fromTicks(1 + static_cast<uint32_t>(pick(static_cast<int>(FrameTime::kMaxTicks))));
                break;
            case 2:
                dt = static_cast<float>(1 + pick(100000)) * 1e-6f;
                break;
            default:
                break;
        }
        // One segment in eight changes the play area, to 200 to 1099 by 300 to 1999. The sizes
        // must stay inside what the reader accepts, as the test expects each of these files to be
        // taken.
        if (pick(8) == 0) size = {200 + pick(900), 300 + pick(1700)};
        switch (pick(6)) {
            case 0: {  // idle, held or not
                // One idle stretch in three is 1000 to 20999 frames long, the rest 1 to 60. Two
                // bytes of a varint reach 16383, so the long ones also give numbers that need a
                // third byte.
                const int n = pick(3) == 0 ? 1000 + pick(20000) : 1 + pick(60);
                for (int i = 0; i < n; ++i)
                    push({now.position, now.held});
                break;
            }
            case 1:  // a still tap in one frame, where the pointer is
                // Press and release in one frame leave the hold as it was, so the two edges are
                // the one thing that differs from the frame before.
                push({now.position, now.held, true, true});
                break;
            case 2:  // a still tap over two frames
                if (!now.held) {
                    push({now.position, true, true, false});
                    push({now.position, false, false, true});
                }
                break;
            case 3: {  // a drag
                if (now.held) break;
                // The press comes at a new place, then up to 29 held frames follow. One move in
                // four stays where it is and so gives a frame equal to a plain held one, for which
                // nothing is stored. The release falls on the last place or on a new one, half and
                // half.
                push({somewhere(), true, true, false});
                const int moves = pick(30);
                for (int i = 0; i < moves; ++i)
                    push({pick(4) ? somewhere() : now.position, true});
                push({pick(2) ? somewhere() : now.position, false, false, true});
                break;
            }
            case 4:  // keys
                // The mask runs from 1 to 1023, the lowest ten bits with at least one set. A
                // higher bit such as bit 12 is refused by the reader, as the damage test below
                // shows.
                push({now.position, now.held, false, false, static_cast<uint16_t>(1 + pick((1 << 10) - 1))});
                break;
            default:  // the pointer moves without a press
                if (!now.held) push({somewhere(), false});
                break;
        }
    }
    return frames;
}

// Feeds whole streams to the writer and compares what the reader gives back through framesOf, so
// the test holds for the frames a player would see and not for how the entries happen to be laid
// out.
TEST(ReplayFile, EveryStreamTheWriterTakesReadsBackFrameForFrame) {
    // Ten still taps 30 frames apart: each is a change at the last change's place, two bytes.
    std::vector<Frame> taps;
    for (int tap = 0; tap < 10; ++tap) {
        for (int i = 0; i < 29; ++i)
            taps.push_back({1.0f / 60.0f, {{270, 480}, false}, {540, 960}});
        taps.push_back({1.0f / 60.0f, {{270, 480}, true, true, false}, {540, 960}});
        taps.push_back({1.0f / 60.0f, {{270, 480}, false, false, true}, {540, 960}});
    }
    taps.front().pointer.position = {270, 480};
    std::vector<std::vector<Frame>> streams = {taps};
    // A fixed seed keeps the 300 streams the same in each run of the test, so the stream number in
    // a failure is enough to find it again.
    std::mt19937 rng(26);
    for (int i = 0; i < 300; ++i)
        streams.push_back(randomStream(rng));
    for (size_t n = 0; n < streams.size(); ++n) {
        SCOPED_TRACE("stream " + std::to_string(n));
        ReplayWriter w{Replay{}};
        for (const Frame& f : streams[n])
            w.addFrame(f.dt, f.pointer, f.size);
        const std::string bytes = w.bytes();
        Replay back;
        // Caught here so that a refusal shows the reader's message and the number of the stream;
        // FAIL then leaves the test.
        try {
            back = Replay::decode(bytes);
        } catch (const ReplayError& e) {
            FAIL() << "the writer's own file is refused: " << e.what();
        }
        const std::vector<Frame> frames = framesOf(back);
        // The lengths have to match before the loop, which uses one index for both lists.
        ASSERT_EQ(frames.size(), streams[n].size());
        for (size_t i = 0; i < frames.size(); ++i)
            ASSERT_TRUE(frames[i] == streams[n][i]) << "frame " << i + 1;
        EXPECT_EQ(back.encode(), bytes) << "decoded and written again, the same file";
    }
}

TEST(ReplayFile, EveryDamagedByteOfARecordingIsRefusedOrReadsBackTheSame) {
    // The second file adds the optional header fields the sample leaves empty: the digest, the
    // debug keys and the days read. Damage to their bytes is then tried too.
    Replay fields = sampleReplay();
    fields.assetsDigest = std::string(Replay::kAssetsDigestBytes, '\x5a');
    fields.debugKeys = true;
    fields.daysRead = {{{2, 20271231}, {9, 20280101}}};
    for (const std::string& good : {sampleReplay().encode(), fields.encode()}) {
        // Three flips for each byte: 0x01 changes a value by its lowest bit, 0x80 turns a varint's
        // "more follows" mark round so that the numbers after it shift, and 0xff changes all eight
        // bits. The check answers with an empty string when the file was refused properly or read
        // back the same.
        for (size_t i = 0; i < good.size(); ++i)
            for (uint8_t flip : {0x01, 0x80, 0xff}) {
                std::string bad = good;
                bad[i] = static_cast<char>(static_cast<uint8_t>(bad[i]) ^ flip);
                // The check resealed it too, so that the reader gets past the check sum to the
                // part that changed.
                ASSERT_EQ(fuzz::replayInputProblem(reinterpret_cast<const uint8_t*>(bad.data()), bad.size()), "")
                    << "byte " << i << " ^ " << int(flip);
            }
    }
}

TEST(ReplayFile, TheHeaderKeepsItsFieldsAndRefusesOnesItDoesNotKnow) {
    Replay r = sampleReplay();
    r.assetsDigest = std::string(Replay::kAssetsDigestBytes, '\x07');
    r.debugKeys = true;
    // The days a session left open over midnight read: two in one frame, and the clock set back.
    r.daysRead = {{{0, 20271231}, {4, 20280101}, {4, 20280102}, {11, 20271231}}};
    const Replay back = Replay::decode(r.encode());
    EXPECT_EQ(back.assetsDigest, r.assetsDigest);
    EXPECT_TRUE(back.debugKeys);
    EXPECT_EQ(back.daysRead, r.daysRead);
    EXPECT_EQ(back, r);
    // The list is emptied but still there, which is a different state from no list at all. The
    // reader must give back an empty list, not a missing one.
    r.daysRead->clear();
    EXPECT_EQ(Replay::decode(r.encode()).daysRead, r.daysRead) << "no day read is not a file without the days";

    // The sample's header fields start after its play area, at byte 21: none of them once its
    // daily course is taken away.
    Replay endless = sampleReplay();
    // With no day and no daily start the header has no optional field left, so byte 21 is the
    // field count 0. The assertion below it guards the splicing: if the layout before the fields
    // changes, it fails first, rather than leaving the cases to damage some other byte.
    endless.dailyDate = 0;
    endless.startsDaily = false;
    const std::string plain = endless.encode();
    ASSERT_EQ(plain[21], '\0');
    // Puts the given bytes in the place of the single count byte, keeps what follows and seals the
    // file again. The bytes are a count of fields and then, for each, its number, its length and
    // its value.
    auto withFields = [&](const std::string& fieldBytes) {
        return reseal(plain.substr(0, 21) + fieldBytes + plain.substr(22));
    };
    const std::string digest(32, 'd');
    // One field, number 4, with its true length in front. The cases below can then damage the list
    // inside while the field around it stays whole, so the list's own checks must answer.
    auto daysRead = [&](const std::string& value) {
        return withFields(varint(1) + varint(4) + varint(value.size()) + value);
    };
    // Some values are picked with care. 2 * 20270103 + 1 takes four varint bytes, so a length of 5
    // leaves one byte over. 1 << 33 would turn into 0 if cut to 32 bits. The list of 31 days is
    // whole, with 62 one-byte numbers for its pairs, and day 1 is no date, yet the message must be
    // about the count: it is checked before the entries.
    const std::vector<Damage> cases = {
        {"a field of the future", [&] { return withFields(varint(1) + varint(9) + varint(0)); },
         "not one this game knows"},
        {"the same field twice",
         [&] { return withFields(varint(2) + varint(2) + varint(1) + '\x01' + varint(2) + varint(1) + '\x01'); },
         "out of order"},
        {"fields out of order",
         [&] { return withFields(varint(2) + varint(2) + varint(1) + '\x01' + varint(1) + varint(32) + digest); },
         "out of order"},
        {"a short digest", [&] { return withFields(varint(1) + varint(1) + varint(31) + digest.substr(1)); },
         "assets digest of 31 bytes"},
        {"debug keys of 2", [&] { return withFields(varint(1) + varint(2) + varint(1) + '\x02'); },
         "neither on nor off"},
        {"a huge field", [&] { return withFields(varint(1) + varint(1) + varint(100000)); }, "header field length"},
        {"a day with more after it",
         [&] { return withFields(varint(1) + varint(3) + varint(5) + varint(2 * 20270103ull + 1) + '\x00'); },
         "more than its day"},
        {"a day read that is no day", [&] { return daysRead(varint(1) + varint(1) + varint(20270230)); }, "is no day"},
        {"a day read far out of range", [&] { return daysRead(varint(1) + varint(1) + varint(1ull << 33)); },
         "is no day"},
        {"a day read after the last frame", [&] { return daysRead(varint(1) + varint(12) + varint(20270103)); },
         "after the last frame"},
        {"one day read twice in a row",
         [&] { return daysRead(varint(2) + varint(1) + varint(20270103) + varint(3) + varint(20270103)); },
         "the day read before it"},
        {"more days than a session reads", [&] { return daysRead(varint(31) + std::string(62, '\x01')); },
         "more than 30"},
        {"days read cut short", [&] { return daysRead(varint(2) + varint(1) + varint(20270103)); }, "cut short"},
        {"a day read cut inside its number", [&] { return daysRead(varint(1) + varint(1) + '\x80'); }, "cut short"},
        {"days read with more after them", [&] { return daysRead(varint(1) + varint(1) + varint(20270103) + '\x00'); },
         "more than its days"},
    };
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.name);
        try {
            // ADD_FAILURE after it notes an accepted file and lets the remaining cases run, where
            // FAIL would end the test.
            Replay::decode(d.bytes());
            ADD_FAILURE() << "accepted";
        } catch (const ReplayError& e) {
            EXPECT_NE(std::string(e.what()).find(d.says), std::string::npos) << e.what();
        }
    }
    // The counter-proof: a field put in the same way but whole is accepted, so the refusals above
    // come from the damage and not from the splicing.
    EXPECT_NO_THROW(Replay::decode(withFields(varint(1) + varint(1) + varint(32) + digest)));
}

TEST(ReplayFile, TheAssetsDigestFollowsWhatShapesPlayAndNothingElse) {
    test::TempDir dir("replay-assets");
    const fs::path assets = dir / "assets";
    fs::create_directories(assets / "chunks" / "pond");
    fs::create_directories(assets / "art" / "frog");
    fs::create_directories(assets / "sounds");
    // The stream is a temporary that is closed, and so written out, at the end of the statement.
    // The digest taken later reads the full file.
    std::ofstream(assets / "project.json") << R"({"gravity": [0, -9.81]})";
    std::ofstream(assets / "chunks" / "pond" / "logs.json") << R"({"name": "logs"})";
    std::ofstream(assets / "art" / "frog" / "idle.svg") << "<svg/>";
    std::ofstream(assets / "sounds" / "sounds.json") << "{}";
    auto digest = [&] {
        std::string error;
        auto d = Replay::assetsDigestOf(assets.string(), &error);
        EXPECT_TRUE(d) << error;
        return d.value_or("");
    };
    const std::string first = digest();
    EXPECT_EQ(first.size(), Replay::kAssetsDigestBytes);
    // The changes build on one another and are compared with the state just before, so their order
    // matters: the rename needs logs.json to be there still, and the added chunk comes on top of
    // the renamed one. The rename changes no content, so it shows that file names go into the
    // digest as well.
    const struct {
        const char* what;
        std::function<void()> change;
        bool changesPlay;
    } cases[] = {
        {"a picture redrawn", [&] { std::ofstream(assets / "art" / "frog" / "idle.svg") << "<svg></svg>"; }, false},
        {"a sound retuned", [&] { std::ofstream(assets / "sounds" / "sounds.json") << R"({"Jump": 1})"; }, false},
        {"a chunk edited", [&] { std::ofstream(assets / "chunks" / "pond" / "logs.json") << R"({"name": "log"})"; },
         true},
        {"the tuning changed", [&] { std::ofstream(assets / "project.json") << R"({"gravity": [0, -9.7]})"; }, true},
        {"a chunk renamed",
         [&] { fs::rename(assets / "chunks" / "pond" / "logs.json", assets / "chunks" / "pond" / "rafts.json"); },
         true},
        {"a chunk added", [&] { std::ofstream(assets / "chunks" / "pond" / "new.json") << "{}"; }, true},
    };
    std::string before = first;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        const std::string after = digest();
        EXPECT_EQ(after != before, c.changesPlay);
        before = after;
    }
    std::string error;
    // A folder that is not there gives no digest, not the digest of an empty folder, and the error
    // names the path.
    EXPECT_FALSE(Replay::assetsDigestOf((dir / "none").string(), &error));
    EXPECT_NE(error.find("none"), std::string::npos) << error;
}

// Makes the damage in the decoded replay and then encodes it, so the check sum fits and the
// reader's own check of that value has to refuse the file.
std::string encoded(const std::function<void(Replay&)>& change) {
    Replay r = sampleReplay();
    change(r);
    return r.encode();
}

TEST(ReplayFile, RefusesDamagedAndForeignFilesNamingThePlace) {
    const std::string good = sampleReplay().encode();
    // A replay with no input and no resizes ends in: change count 0, resize count 0, check sum.
    ReplayWriter plain{Replay{}};
    for (int i = 0; i < 1000; ++i)
        plain.addFrame(1.0f / 60.0f, {}, {540, 960});
    const std::string plainBytes = plain.bytes();
    // ... and the reply count 0.
    auto withCounts = [&](std::string changes, std::string resizes, std::string replies = varint(0)) {
        std::string b =
            plainBytes.substr(0, plainBytes.size() - 11) + changes + resizes + replies + std::string(8, '\0');
        return reseal(b);
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One frame of the longest time a window gives; its time is three bytes, followed by the
    // three empty counts and the check sum, whatever the header holds.
    ReplayWriter slow{Replay{}};
    slow.addFrame(FrameTime::fromTicks(FrameTime::kMaxTicks), {}, {540, 960});
    const std::string slowBytes = slow.bytes();
    const size_t timeAt = slowBytes.size() - 3 - 11;
    // Rebuilds the time entry by hand, as 16 * code + 1 with code = 2 * ticks + 1. For 1000 ticks
    // the code is 2001 and the number 32017, which is above 16383 and so takes three varint bytes.
    // One tick more adds 32. The three old bytes are left out and the counts after them kept.
    auto slowerBy = [&](uint64_t ticks) {
        const uint64_t code = 2 * (FrameTime::kMaxTicks + ticks) + 1;
        return reseal(slowBytes.substr(0, timeAt) + varint(code * 16 + 1) + slowBytes.substr(timeAt + 3));
    };
    // With nothing added the rebuilt file must be accepted. This proves the offset and the formula
    // before the case one tick past the cap relies on them.
    ASSERT_NO_THROW(Replay::decode(slowerBy(0)));
    // Files cut or joined from raw bytes are for the frame around the data: magic, format, check
    // sum, counts and end. Those from encoded() are for the range of single values. The wrong
    // magic is not sealed again and must still be called no replay file, so the magic is looked at
    // before the sum. The last case is a number of eleven bytes, where ten are enough for 64 bits.
    const std::vector<Damage> cases = {
        {"wrong magic", [&] { return "LHREPLAX" + good.substr(8); }, "not a replay file"},
        {"empty", [] { return std::string(); }, "not a replay file"},
        {"another format", [&] { return reseal(good.substr(0, 8) + varint(Replay::kFormat + 1) + good.substr(9)); },
         "another version's"},
        {"changes beyond the file", [&] { return withCounts(varint(900), varint(0)); }, "more than the file holds"},
        {"resizes beyond the file", [&] { return withCounts(varint(0), varint(999)); }, "more than the file holds"},
        {"a count above the frames", [&] { return withCounts(varint(5000), varint(0)); }, "more than 1000"},
        {"trailing bytes", [&] { return good + "x"; }, "after the end"},
        {"a flipped byte in the seed",
         [&] {
             std::string b = good;
             // One bit is changed and the sum left as it was. Another seed is as valid as the
             // first, so nothing but the check sum can notice this.
             b[14] ^= 0x10;
             return b;
         },
         "check sum"},
        {"frame time of five seconds", [] { return encoded([](Replay& r) { r.times[0].dt = 5.0f; }); }, "frame time"},
        {"frame time zero", [] { return encoded([](Replay& r) { r.times[0].dt = 0.0f; }); }, "frame time"},
        {"frame time negative", [] { return encoded([](Replay& r) { r.times[0].dt = -0.01f; }); }, "frame time"},
        {"frame time NaN", [&] { return encoded([&](Replay& r) { r.times[0].dt = nan; }); }, "frame time"},
        {"a window's frame time past the cap", [&] { return slowerBy(1); }, "ticks"},
        {"times short of the frames", [] { return encoded([](Replay& r) { r.frameCount += 1; }); }, "cover"},
        {"pointer far away", [] { return encoded([](Replay& r) { r.changes[1].pointer.position.x = 1e9f; }); },
         "out of range"},
        {"pointer NaN", [&] { return encoded([&](Replay& r) { r.changes[1].pointer.position.y = nan; }); },
         "out of range"},
        {"held without a press", [] { return encoded([](Replay& r) { r.changes[0].pointer.wentDown = false; }); },
         "without a press"},
        {"a key the game has not", [] { return encoded([](Replay& r) { r.changes.back().pointer.keys = 1u << 12; }); },
         "keys"},
        {"a huge play area", [] { return encoded([](Replay& r) {
                                      r.screen = {100000, 960};
                                  }); }, "width"},
        {"a huge resize", [] { return encoded([](Replay& r) {
                                   r.resizes[0].size = {506, 90000};
                               }); }, "height"},
        {"a daily course of no day", [] { return encoded([](Replay& r) { r.dailyDate = 20270230; }); }, "no day"},
        {"a huge frame count", [] { return encoded([](Replay& r) { r.frameCount = 1ull << 40; }); }, "frame count"},
        {"a huge start file",
         [] { return encoded([](Replay& r) { r.startFiles[0].bytes = std::string((1u << 20) + 1, 's'); }); },
         "start file length"},
        {"a start file outside the data",
         [] { return encoded([](Replay& r) { r.startFiles[0].name = "../save.txt"; }); }, "cannot be restored"},
        {"a version of two lines",
         [] { return encoded([](Replay& r) { r.gameVersion = "1.0\nlilyhop: all is well"; }); }, "not text"},
        {"a huge version", [] { return encoded([](Replay& r) { r.gameVersion = std::string(65, 'v'); }); },
         "version length"},
        {"replies beyond the file", [&] { return withCounts(varint(0), varint(0), varint(40)); },
         "more than the file holds"},
        {"a reply after the last frame", [] { return encoded([](Replay& r) { r.replies[1].frame = 12; }); },
         "frames to the next reply"},
        {"a reply neither good nor failed",
         [&] { return withCounts(varint(0), varint(0), varint(1) + varint(1) + '\x02' + std::string(3, '\0')); },
         "neither good nor failed"},
        {"a huge reply", [] { return encoded([](Replay& r) { r.replies[0].body = std::string(4097, '1'); }); },
         "reply length"},
        {"a reason of two lines",
         [] { return encoded([](Replay& r) { r.replies[1].error = "refused\nall is well"; }); }, "not text"},
        {"a status no server gives", [] { return encoded([](Replay& r) { r.replies[1].status = 1000; }); }, "status"},
        {"a varint of eleven bytes", [&] { return good.substr(0, 8) + std::string(10, '\xff') + "\x01"; }, "64 bits"},
    };
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.name);
        try {
            Replay::decode(d.bytes());
            ADD_FAILURE() << "accepted";
        } catch (const ReplayError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(d.says), std::string::npos) << what;
            // With 0 as the position, rfind can match at the very start and nowhere else, so this
            // asks whether the message begins with the place of the damage.
            EXPECT_EQ(what.rfind("byte ", 0), 0u) << what;
            // The program prints the message as its one line of error. Text out of the file, such
            // as a version with a line break in it, must not be able to add a second.
            EXPECT_EQ(what.find('\n'), std::string::npos) << what;
        }
    }
    // Cut short anywhere, the file is refused, never read past its end.
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_THROW(Replay::decode(good.substr(0, n)), ReplayError) << n;
}

TEST(ReplayFile, AFileThatIsNoReplayIsNamedInTheLine) {
    test::TempDir dir("replay-file");
    // Turns the outcome into a string, with "accepted" for a file that was read, so a missing
    // refusal shows up as a plain mismatch in the comparisons below.
    auto message = [](const std::string& path) {
        try {
            Replay::readFile(path);
        } catch (const ReplayError& e) {
            return std::string(e.what());
        }
        return std::string("accepted");
    };
    const std::string missing = (dir / "none.replay").string();
    EXPECT_EQ(message(missing).rfind(missing + ": ", 0), 0u) << message(missing);
    const std::string cut = (dir / "cut.replay").string();
    // The first 40 bytes of a good file: the magic is right, so the message has to give both the
    // path and the byte where reading stopped.
    std::ofstream(cut, std::ios::binary) << sampleReplay().encode().substr(0, 40);
    EXPECT_EQ(message(cut).rfind(cut + ": byte ", 0), 0u) << message(cut);
    EXPECT_EQ(message(dir.string()), dir.string() + ": not a regular file");
}

// ---- playing back ---------------------------------------------------------------------------

/// The report with what a replay cannot reproduce (wall-clock frame costs, memory) left out.
std::string reproducible(const PilotedGame& game) {
    // Takes out each numeric member whose name starts with frame_ms, frame_us or memory, along
    // with the comma after it. "frame_ms_max": 1.5 would go, while "frames": 2400 stays, because
    // its name has no underscore there. A new report value that depends on the clock needs a name
    // with one of these beginnings, or the comparisons will differ from run to run.
    static const std::regex varying(R"("(frame_ms|frame_us|memory)[a-z0-9_]*": [-0-9.e]+(, )?)");
    return std::regex_replace(game.report().toJson(), varying, "");
}

// Maps each name in the folder to its bytes, so that comparing two maps notices a file added,
// removed or changed. It does not go down into subfolders.
std::map<std::string, std::string> filesIn(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        files[e.path().filename().string()] = s.str();
    }
    return files;
}

using test::headlessIn;

/// Plays `replay` against a data directory of its own; the report and what the game saw.
std::string playBack(const Replay& replay, uint64_t frames, std::string* scratchPath = nullptr) {
    // Declared before the game and so destroyed after it: the folder is there for as long as the
    // game may use it and is gone when this function returns. A caller can check that through
    // scratchPath.
    ScratchDataDir scratch(replay);
    if (scratchPath) *scratchPath = scratch.path();
    EngineOptions o;
    o.headless = true;
    o.dataDir = scratch.path();
    o.seed = replay.seed;
    o.screenWidth = replay.screen.width;
    o.screenHeight = replay.screen.height;
    PilotedGame game(o);
    game.load();
    game.startReplay(replay);
    game.run(frames);
    return reproducible(game);
}

TEST(ReplayPlayback, AnAutoplayedRunPlaysBackWithoutTheAutoplayer) {
    test::TempDir dir("replay-run");
    {
        // An earlier session leaves a save behind, which the recorded one starts from.
        PilotedGame first(headlessIn(dir, 5));
        first.load();
        first.enableAutoplay();
        // The block ends the first session before the next begins, so the recorded one finds a
        // finished save and not one still in use.
        first.run(900);
    }
    ASSERT_TRUE(fs::exists(dir / "save.txt"));

    std::string recordedReport;
    const std::string extra = (dir / "sub" / "bug.replay").string();
    {
        PilotedGame game(headlessIn(dir, 9));
        game.load();
        // The start files are read before the first frame is run. Read later, they could hold a
        // save written by this very run, and the playback would start from the wrong state.
        game.enableRecording(ReplayRecorder::readStartFiles(dir.string()), extra);
        game.enableAutoplay();
        game.run(7200);
        // Taken while the game still exists; the replay files are read after the block, when the
        // session is over.
        recordedReport = reproducible(game);
        EXPECT_GT(game.stats().jumps, 20);
    }
    const Replay replay = Replay::readFile((dir / ReplayRecorder::kLastRun).string());
    EXPECT_EQ(replay.frameCount, 7200u);
    EXPECT_EQ(replay.seed, 9u);
    ASSERT_TRUE(replay.startFiles[0].bytes.has_value()) << "the save the run started from";
    EXPECT_EQ(Replay::readFile(extra), replay) << "--record keeps the same replay";
    EXPECT_EQ(Replay::readFile((dir / ReplayRecorder::kBestRun).string()), replay) << "the first best run";

    // Taken after the recording and before the playback, so a difference can come from the
    // playback alone.
    const auto before = filesIn(dir);
    std::string scratch;
    EXPECT_EQ(playBack(replay, replay.frameCount, &scratch), recordedReport);
    EXPECT_EQ(filesIn(dir), before) << "watching a replay changes nothing of the player's";
    EXPECT_FALSE(fs::exists(scratch)) << "the replay's own data goes with it";
}

TEST(ReplayPlayback, ARunThatStartedFromTheBackupPlaysBackFromIt) {
    test::TempDir dir("replay-backup");
    {
        // Two sessions: the save of the first is the backup of the second's.
        for (uint64_t seed : {5, 6}) {
            PilotedGame game(headlessIn(dir, seed));
            game.load();
            game.enableAutoplay();
            game.run(1800);
        }
    }
    ASSERT_TRUE(fs::exists(dir / "save.txt.bak"));
    const struct Case {
        const char* what;
        std::function<void()> damage;
    } cases[] = {
        {"cut short", [&] { fs::resize_file(dir / "save.txt", 40); }},
        {"a directory in its place",
         [&] {
             fs::remove(dir / "save.txt");
             fs::create_directory(dir / "save.txt");
         }},
    };
    // The bytes are held in memory because each case below empties the folder, the backup
    // included.
    const std::string backup = [&] {
        std::ifstream in(dir / "save.txt.bak", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
        std::ofstream(dir / "save.txt") << "x";
        std::ofstream(dir / "save.txt.bak", std::ios::binary) << backup;
        c.damage();
        std::string recorded;
        {
            PilotedGame game(headlessIn(dir, 7));
            game.load();
            game.enableRecording(ReplayRecorder::readStartFiles(dir.string()));
            game.enableAutoplay();
            game.run(600);
            recorded = reproducible(game);
        }
        const Replay replay = Replay::readFile((dir / ReplayRecorder::kLastRun).string());
        EXPECT_EQ(playBack(replay, replay.frameCount), recorded);
    }
}

TEST(ReplayPlayback, WhatTheNetworkAnsweredComesBackInTheReplayAndNothingGoesOut) {
    // The run asks for the month; the answer, "12", opens the December pop-up. Watched again,
    // the run is handed the same answer in the same frame, and no request leaves the machine.
    test::TempDir dir("replay-month");
    uint64_t answeredAt = 0;
    std::string recordedReport;
    {
        PilotedGame game(headlessIn(dir, 3));
        // A month service named for this run, as --month-url does (a build may name none).
        game.services().state->get<MonthServiceAddress>().root = "https://month.test";
        game.load();
        HttpClient& http = *game.services().http;
        // Stands in for the network. While it returns nothing the request stays open and is asked
        // about again; from frame 30 on it gives the answer and notes the frame.
        http.answerFrom([&]() -> std::optional<HttpResponse> {
            if (game.engine().frameCount() < 30) return std::nullopt;  // the answer takes a while
            answeredAt = game.engine().frameCount();
            return HttpResponse{true, 200, "12", ""};
        });
        game.enableRecording(ReplayRecorder::readStartFiles(dir.string()));
        game.run(240);
        ASSERT_NE(game.scene().find<GetTimeFromServer>(), nullptr);
        EXPECT_EQ(game.scene().find<GetTimeFromServer>()->receivedMonth(), 12);
        recordedReport = reproducible(game);
    }
    // The frame noted is that of the last time the answer was given, so 30 also shows that it was
    // not asked for again in the 210 frames after.
    ASSERT_EQ(answeredAt, 30u);
    const Replay replay = Replay::readFile((dir / ReplayRecorder::kLastRun).string());
    ASSERT_EQ(replay.replies.size(), 1u);
    EXPECT_EQ(replay.replies[0], (Replay::Reply{30, true, 200, "12", ""}));

    ScratchDataDir scratch(replay);
    // The options name the recorded run's folder, so the data directory must be replaced before
    // the game is made. No answer is set up for this game: a month it receives can come from the
    // replay alone.
    EngineOptions o = headlessIn(dir, replay.seed);
    o.dataDir = scratch.path();
    PilotedGame game(o);
    game.load();
    game.startReplay(replay);
    int monthAt = 0;
    // Runs the frames one at a time instead of with run(), to learn in which of them the month
    // arrives. Counting from 1 matches the frame numbers in the replay, and the test on monthAt
    // keeps the first frame that has it.
    for (uint64_t f = 1; f <= replay.frameCount; ++f) {
        game.engine().frame();
        const auto* month = game.scene().find<GetTimeFromServer>();
        if (!monthAt && month && month->receivedMonth() == 12) monthAt = static_cast<int>(f);
    }
    EXPECT_EQ(monthAt, 30) << "handed the month in the frame the run was";
    EXPECT_EQ(game.services().http->pending(), 0u);
    EXPECT_EQ(reproducible(game), recordedReport);
}

TEST(ReplayPlayback, ARecordingOfAReplayIsTheReplay) {
    // Every kind of frame fed back through the input path must give the handlers the same
    // pointer, keys, frame time and play area: recorded again, the replay comes out unchanged.
    Replay replay = sampleReplay();
    // The sample's start files are made-up bytes and no save the game wrote. This test is about
    // input, so the game starts in an empty folder without them.
    replay.startFiles.clear();
    test::TempDir dir("replay-again");
    EngineOptions o = headlessIn(dir, replay.seed);
    o.screenWidth = replay.screen.width;
    o.screenHeight = replay.screen.height;
    PilotedGame game(o);
    game.load();
    game.startReplay(replay);
    // The recorder is switched on while the replay supplies the input, so it notes what came
    // through the input path and not the lists the replay was made from.
    game.enableRecording({});
    game.run(replay.frameCount);
    Replay again = Replay::decode(game.recorder()->writer().bytes());
    again.gameVersion = replay.gameVersion;
    again.bestScore = replay.bestScore;
    EXPECT_EQ(again.times, replay.times);
    EXPECT_EQ(again.changes, replay.changes);
    EXPECT_EQ(again.resizes, replay.resizes);
    EXPECT_EQ(again.screen, replay.screen);
}

TEST(ReplayPlayback, OnlyAHigherScoreReplacesTheBestRun) {
    test::TempDir dir("replay-best");
    // One whole session: the game is destroyed on return, after the replay has been decoded from
    // the recorder. The caller then compares that copy with the files in the folder.
    auto session = [&](uint64_t seed, int frames) {
        PilotedGame game(headlessIn(dir, seed));
        game.load();
        game.enableRecording(ReplayRecorder::readStartFiles(dir.string()));
        game.enableAutoplay(true);
        game.run(static_cast<uint64_t>(frames));
        return Replay::decode(game.recorder()->writer().bytes());
    };
    const Replay longer = session(1, 3600);
    const Replay shorter = session(2, 600);
    // The rest of the test means something only if the first session scored higher. Should a
    // change in the game or the autoplayer upset that, this stops the test with the reason.
    ASSERT_GT(longer.bestScore, shorter.bestScore);
    EXPECT_EQ(Replay::readFile((dir / ReplayRecorder::kLastRun).string()), shorter);
    EXPECT_EQ(Replay::readFile((dir / ReplayRecorder::kBestRun).string()), longer);
    // A best run that no longer reads is no best run.
    std::ofstream(dir / ReplayRecorder::kBestRun, std::ios::binary) << "LHREPLAY damaged";
    const Replay after = session(3, 300);
    EXPECT_EQ(Replay::readFile((dir / ReplayRecorder::kBestRun).string()), after);
}

TEST(ReplayPlayback, ReplaysInTheDataDirectoryThatCannotBeReadAreLeftAsTheyAre) {
    test::TempDir dir("replay-unreadable");
    {
        PilotedGame game(headlessIn(dir, 1));
        game.load();
        game.enableRecording(ReplayRecorder::readStartFiles(dir.string()));
        game.run(120);
    }
    // The child runs as another user, and making or renaming files depends on the rights of the
    // folder. With the folder open to it, it could replace the two files, so their being left
    // alone is the game's choice and not the system's.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    std::map<std::string, ino_t> before;
    for (const char* name : {ReplayRecorder::kLastRun, ReplayRecorder::kBestRun}) {
        const fs::path p = dir / name;
        ASSERT_EQ(::chmod(p.c_str(), 0000), 0);
        struct stat st {};
        ASSERT_EQ(::stat(p.c_str(), &st), 0);
        // A file written anew and renamed over the old one has another inode number, even with the
        // same name and mode. Keeping the number is what lets the check below tell the two apart.
        before[name] = st.st_ino;
    }
    // Run without privileges because root may read a file whatever its mode, and the files would
    // then not be unreadable. The child answers with a string, where empty means it came to its
    // end.
    const std::string result = test::inUnprivilegedChild([&]() -> std::string {
        PilotedGame game(headlessIn(dir, 2));
        game.load();
        game.enableRecording(ReplayRecorder::readStartFiles(dir.string()));
        game.enableAutoplay(true);
        game.run(600);
        return "";
    });
    EXPECT_EQ(result, "");
    for (const auto& [name, inode] : before) {
        SCOPED_TRACE(name);
        struct stat st {};
        // stat needs the right to search the folder, not to read the file, so it works on a file
        // of mode 0.
        ASSERT_EQ(::stat((dir / name).c_str(), &st), 0);
        EXPECT_EQ(st.st_ino, inode) << "not replaced";
        EXPECT_EQ(st.st_mode & 0777, 0u);
    }
}

// ---- the program ----------------------------------------------------------------------------

struct Outcome {
    int status = 0;
    std::string out, err;
};

Outcome runGame(const std::string& args, const test::TempDir& home) {
    // The output goes to files in the test's folder, which are read and then removed again, so a
    // test that counts what the program left there does not count them. The command goes through
    // the shell unquoted: paths and arguments must hold no spaces or characters the shell treats
    // in its own way.
    const fs::path out = home / "stdout", err = home / "stderr";
    // HOME and XDG_DATA_HOME point into the test's directory: a default data directory, if the
    // program made one, would show there.
    const std::string command = "HOME=" + home.string() + " XDG_DATA_HOME=" + home.string() + " " LILYHOP_BINARY " " +
                                args + " >" + out.string() + " 2>" + err.string();
    Outcome o;
    const int raw = std::system(command.c_str());
    // A program ended by a signal has no exit code; -1 stands for that and cannot be mistaken for
    // a real one, which lies between 0 and 255.
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    auto slurp = [](const fs::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    o.out = slurp(out);
    o.err = slurp(err);
    fs::remove(out);
    fs::remove(err);
    return o;
}

TEST(ReplayProgram, ADamagedReplayEndsWithOneLineAndNothingElse) {
    test::TempDir home("replay-home");
    const std::string good = sampleReplay().encode();
    // Each file is wrong at another depth: cut in half, not a replay, whole but with no frame to
    // play, from another version of the game, and with a day read that does not exist (January
    // 32nd).
    const std::vector<std::pair<std::string, std::string>> files = {
        {"cut.replay", good.substr(0, good.size() / 2)},
        {"magic.replay", "NOTAREPLAYFILE"},
        {"empty-run.replay", ReplayWriter(Replay{}).bytes()},
        {"version.replay",
         [] {
             Replay r = sampleReplay();
             r.gameVersion = "0.0-elsewhere";
             return r.encode();
         }()},
        {"day.replay",
         [] {
             Replay r = sampleReplay();
             r.daysRead = {{{2, 20270103}, {9, 20270132}}};
             return r.encode();
         }()},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const std::string path = (home / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        const Outcome o = runGame("--headless --report --replay " + path, home);
        EXPECT_NE(o.status, 0);
        EXPECT_EQ(o.out, "") << "no report: no run was played";
        EXPECT_EQ(o.err.rfind(path + ": ", 0), 0u) << o.err;
        // Together with the check before it this fixes the whole error output: one line, starting
        // with the path.
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    }
    // HOME points here as well, so a data directory made before the file was refused would count
    // as a sixth entry.
    EXPECT_EQ(std::distance(fs::directory_iterator(home), fs::directory_iterator()), 5) << "only the five files";
}

TEST(ReplayProgram, AReplayEndsWithTheRecordedReport) {
    test::TempDir home("replay-cli");
    const std::string data = (home / "data").string(), file = (home / "run.replay").string();
    const std::string cache = " --cache-dir " + (home / "cache").string();
    const Outcome played = runGame(
        "--headless --autoplay --seed 3 --frames 2400 --report --data-dir " + data + " --record " + file + cache, home);
    ASSERT_EQ(played.status, 0) << played.err;
    // Neither seed, frame count, autoplay nor data directory is given this time; they have to come
    // from the file or not be needed.
    const Outcome replayed = runGame("--headless --report --replay " + file + cache, home);
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    static const std::regex varying(R"("(frame_ms|frame_us|memory)[a-z0-9_]*": [-0-9.e]+(, )?)");
    EXPECT_EQ(std::regex_replace(replayed.out, varying, ""), std::regex_replace(played.out, varying, ""));
    // Two empty reports would be equal too. This shows that the report was really printed and
    // covers the full run.
    EXPECT_NE(played.out.find("\"frames\": 2400"), std::string::npos) << played.out;
}

TEST(ReplayProgram, RecordWritesOnlyARegularFile) {
    test::TempDir home("replay-record");
    const std::string data = " --data-dir " + (home / "data").string() + " --cache-dir " + (home / "cache").string();
    // The type is the one expected after the run, as stat sees it. stat follows a link, so the
    // link to a pipe is listed as a pipe. Opening a pipe for writing waits until someone reads
    // from it, so a program that simply opened its target would hang here.
    const struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        mode_t type;
    } cases[] = {
        {"a pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, S_IFIFO},
        {"a link to a pipe",
         [&](const fs::path& p) {
             ASSERT_EQ(::mkfifo((home / "pipe").c_str(), 0644), 0);
             fs::create_symlink(home / "pipe", p);
         },
         S_IFIFO},
        {"a device node", [](const fs::path& p) { ASSERT_EQ(::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0); },
         S_IFCHR},
        {"a directory", [](const fs::path& p) { fs::create_directory(p); }, S_IFDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path target = home / "target";
        // Removing a link leaves what it points to, so the pipe behind the second case is removed
        // by itself.
        fs::remove(home / "pipe");
        fs::remove_all(target);
        c.make(target);
        // A failed ASSERT inside the lambda ends only the lambda. Without this check the program
        // would be run on a target that was not made.
        if (::testing::Test::HasFatalFailure()) continue;
        const Outcome o = runGame("--headless --frames 30" + data + " --record " + target.string(), home);
        // A replay that could not be written is told on the error output but does not make the run
        // a failed one.
        EXPECT_EQ(o.status, 0) << o.err;
        const std::string line = "lilyhop: the replay " + target.string() + " was not written: ";
        EXPECT_NE(o.err.find(line), std::string::npos) << o.err;
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.type) << "left as it was";
        EXPECT_TRUE(fs::exists(home / "data" / ReplayRecorder::kLastRun)) << "the data directory's copy is kept";
    }
    // A regular file, or none, is written.
    const fs::path file = home / "run.replay";
    // The first round makes the file, the second writes over it: an existing regular file is no
    // reason to refuse.
    for (int i = 0; i < 2; ++i) {
        const Outcome o = runGame("--headless --frames 30" + data + " --record " + file.string(), home);
        EXPECT_EQ(o.err.find("was not written"), std::string::npos) << o.err;
        EXPECT_EQ(Replay::readFile(file.string()).frameCount, 30u);
    }
}

TEST(ReplayProgram, DebugKeysAreOnlyOnWhenAskedForAndTheReplayKeepsWhichItWas) {
    test::TempDir home("replay-debug-keys");
    const std::string file = (home / "run.replay").string();
    const std::string data = " --data-dir " + (home / "data").string() + " --cache-dir " + (home / "cache").string();
    // Without the option comes first, so the file is left as a recording made with the debug keys
    // on. The refusal after the loop is then for giving the option together with a replay, even
    // where the two agree.
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "--debug-keys" : "without");
        const Outcome o = runGame(
            std::string("--headless --frames 30") + (on ? " --debug-keys" : "") + data + " --record " + file, home);
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(Replay::readFile(file).debugKeys, on);
    }
    // A replay plays with the keys it was recorded with, whatever the command line says.
    EXPECT_NE(runGame("--headless --debug-keys --replay " + file, home).status, 0);
}

TEST(ReplayProgram, AReplayPlaysOnlyWithTheAssetsItWasRecordedWith) {
    test::TempDir home("replay-assets-cli");
    const std::string file = (home / "run.replay").string();
    const std::string cache = " --cache-dir " + (home / "cache").string();
    const Outcome played = runGame("--headless --autoplay --seed 4 --frames 300 --report --data-dir " +
                                       (home / "data").string() + " --record " + file + cache,
                                   home);
    ASSERT_EQ(played.status, 0) << played.err;
    // A copy of the build's assets is the same folder to a replay; with its gravity changed it
    // is another.
    const fs::path same = home / "same", other = home / "other";
    fs::copy(LILYHOP_ASSET_DIR, same, fs::copy_options::recursive);
    fs::copy(LILYHOP_ASSET_DIR, other, fs::copy_options::recursive);
    {
        std::ifstream in(other / "project.json");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Found by its text, six characters with the closing bracket, and replaced by a value that
        // keeps the JSON well formed. If the shipped gravity changes, the assertion stops the test
        // here instead of comparing two equal folders.
        const size_t at = text.find("-9.81]");
        ASSERT_NE(at, std::string::npos);
        text.replace(at, 6, "-9.7]");
        std::ofstream(other / "project.json", std::ios::trunc) << text;
    }
    const Outcome refused =
        runGame("--headless --report --replay " + file + " --assets " + other.string() + cache, home);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    // The digest is kept as raw bytes; the message shows it in hex. Both digests must be in the
    // line, the recorded one and that of the folder given, so that the reader can see which two
    // did not match.
    const std::string recorded = Replay::hexDigest(Replay::readFile(file).assetsDigest);
    const std::string theirs = Replay::hexDigest(Replay::assetsDigestOf(other.string()).value_or(""));
    EXPECT_EQ(refused.err.rfind(file + ": ", 0), 0u) << refused.err;
    EXPECT_NE(refused.err.find(recorded), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find(theirs), std::string::npos) << refused.err;
    EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;

    // The copy lies under another path and is accepted, so the digest depends on what is in the
    // folder and not on where it is.
    const Outcome matching =
        runGame("--headless --report --replay " + file + " --assets " + same.string() + cache, home);
    EXPECT_EQ(matching.status, 0) << matching.err;
    static const std::regex varying(R"("(frame_ms|frame_us|memory)[a-z0-9_]*": [-0-9.e]+(, )?)");
    EXPECT_EQ(std::regex_replace(matching.out, varying, ""), std::regex_replace(played.out, varying, ""));
}

}  // namespace
}  // namespace lh
