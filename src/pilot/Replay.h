#pragma once
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/RenderTarget.h"

namespace lh {

/// The pointer and the keys as one frame's handlers saw them.
struct PointerFrame {
    Vec2 position;
    bool held = false;
    bool wentDown = false;
    bool wentUp = false;
    uint16_t keys = 0;  // bit i: Key i went down

    bool operator==(const PointerFrame&) const = default;
};

/// A run as everything it took from outside: the seed, the version of the game that played it,
/// the files of the data directory as they were at its start, the size of the play area, and
/// frame by frame the time and the input. A run depends on nothing else, so playing this back
/// gives the same run.
///
/// Kept compact: a frame that changes nothing costs nothing, and runs of equal frame times are
/// stored once with their length.
struct Replay {
    /// Bumped whenever the file or what a run depends on changes shape.
    static constexpr uint32_t kFormat = 3;
    /// Over 90 hours of play at 60 frames a second (a soak run is a few million frames), and
    /// still a replay that plays headless in about a minute.
    static constexpr uint64_t kMaxFrames = 20'000'000;
    /// A run of soak length (millions of frames) stays well under this; a bigger file is not ours.
    static constexpr size_t kMaxFileBytes = 64u << 20;
    static constexpr size_t kMaxStartFileBytes = 1u << 20;
    static constexpr size_t kMaxStartFiles = 8;
    static constexpr size_t kMaxVersionBytes = 64;
    static constexpr int kMaxScreenSide = 16384;
    /// Pointer positions are play-area pixels; a drag may leave the play area, but never by this.
    static constexpr float kMaxPointer = 65536.0f;
    /// A frame time above the engine's cap (0.1 s), with room for its rounding.
    static constexpr float kMaxFrameTime = 0.1001f;
    /// A run asks the network once or twice; the game's replies are a few bytes (the client
    /// stops reading long before this), their failures one line.
    static constexpr size_t kMaxReplies = 1024;
    static constexpr size_t kMaxReplyBytes = 4096;
    static constexpr size_t kMaxReplyErrorBytes = 512;
    static constexpr uint32_t kMaxReplyStatus = 999;
    /// The header's tagged fields (see Replay.cpp). A field this game does not know stops the
    /// read: whatever it says may change the run.
    enum class Field : uint8_t {
        AssetsDigest = 1,  ///< 32 bytes: assetsDigestOf the folder the run was played with
        DebugKeys = 2,     ///< 1 byte, 1: the run was played with --debug-keys
        Daily = 3,         ///< varint: the daily course's day × 2, + 1 when the session began in it
        DaysRead = 4,      ///< varint count, each: frames since the last (varint), the day (varint)
    };
    static constexpr size_t kAssetsDigestBytes = 32;
    static constexpr size_t kMaxFieldBytes = 256;
    /// Different days one session reads from the clock; each is at most 8 bytes of its field.
    static constexpr size_t kMaxDaysRead = 30;

    struct StartFile {
        std::string name;
        std::optional<std::string> bytes;  // nothing: there was no such file
        bool operator==(const StartFile&) const = default;
    };
    struct TimeRun {
        uint64_t frames = 0;
        float dt = 0;
        bool operator==(const TimeRun&) const = default;
    };
    // Frame numbers of a replay fit 32 bits; a long recording keeps millions of these.
    struct InputChange {
        uint32_t frame = 0;
        PointerFrame pointer;
        bool operator==(const InputChange&) const = default;
    };
    struct Resize {
        uint32_t frame = 0;
        PixelSize size;
        bool operator==(const Resize&) const = default;
    };
    /// An answer from the network as the game was handed it, and the frame it came in.
    struct Reply {
        uint32_t frame = 0;
        bool ok = false;
        uint32_t status = 0;
        std::string body;
        std::string error;
        bool operator==(const Reply&) const = default;
    };

    /// A day the session read from the clock that differs from the one it read before, and the
    /// frame it read it in.
    struct DayRead {
        uint32_t frame = 0;
        uint32_t day = 0;
        bool operator==(const DayRead&) const = default;
    };

    std::string gameVersion;
    uint64_t seed = 1;
    /// The highest score any run of the recording reached.
    int64_t bestScore = 0;
    uint64_t frameCount = 0;
    PixelSize screen;
    /// The day the session's daily course plays (YYYYMMDD), 0 when it plays none; and whether
    /// the session began in it rather than reaching it by the DAILY button.
    uint32_t dailyDate = 0;
    bool startsDaily = false;
    /// SHA-256 of the assets that shape play, as assetsDigestOf gives it; empty: not known.
    std::string assetsDigest;
    bool debugKeys = false;
    /// The days the session read, in order; nothing in a file of a game that kept its first day
    /// (`dailyDate`) all session, so that the day it played is that one.
    std::optional<std::vector<DayRead>> daysRead;
    std::vector<StartFile> startFiles;
    std::vector<TimeRun> times;        // covers frames 1 … frameCount in order
    std::vector<InputChange> changes;  // frames whose pointer or keys differ from the frame before
    std::vector<Resize> resizes;       // frames from which the play area has a new size
    std::vector<Reply> replies;        // in the order they were handed over

    bool operator==(const Replay&) const = default;

    /// The file's bytes, entries as they are (a replay made by hand may break the rules).
    std::string encode() const;
    /// Reads a replay file's bytes. Throws ReplayError naming the place (a byte offset and the
    /// part of the file) for anything that is not a whole replay of this format.
    static Replay decode(std::string_view bytes);
    /// The file at `path`, read with a bound. Throws ReplayError whose text starts with the path.
    static Replay readFile(const std::string& path);
    /// Writes `bytes` to the file at `path` atomically; false with `*error` set on failure.
    /// Something at `path` that is not a regular file (a pipe, a device, a directory) is refused
    /// and left as it is.
    static bool writeFile(const std::string& path, std::string_view bytes, std::string* error);

    /// A digest of what in the asset folder shapes a run: every file but the art and the sounds
    /// (the scene, the templates, the chunks, the stages and the project's tuning), by path and
    /// content. Nothing, with `*error` saying why, when a file cannot be read.
    static std::optional<std::string> assetsDigestOf(const std::string& assetDir, std::string* error = nullptr);
    /// The digest as 64 hexadecimal digits, for messages.
    static std::string hexDigest(std::string_view digest);
};

/// Makes a replay file as the frames come, holding only the file's bytes: a recording grows by
/// what its file grows by, a byte or so a frame, not by a frame's size in memory.
class ReplayWriter {
public:
    /// `header`'s seed, version, start files and best score; its frames are added here.
    explicit ReplayWriter(const Replay& header);

    /// Adds frame `frameCount() + 1`: only what differs from the frame before is kept.
    void addFrame(float dt, const PointerFrame& pointer, PixelSize size);
    /// An answer from the network handed to the game in the frame now being played.
    void addReply(Replay::Reply reply);
    void raiseBestScore(int64_t score);
    void setDaily(uint32_t date, bool startsDaily);
    /// The session read `day` from the clock in the frame now being played: kept from the first
    /// call on, up to kMaxDaysRead days.
    void addDayRead(uint32_t day);
    uint64_t frameCount() const { return header_.frameCount; }
    int64_t bestScore() const { return header_.bestScore; }
    /// The whole file as it stands.
    std::string bytes() const;

    // Entries as they are, in order, without the rules addFrame keeps (Replay::encode).
    void putTimes(const Replay::TimeRun& run);
    void putChange(const Replay::InputChange& change);
    void putResize(const Replay::Resize& resize);
    void putReply(const Replay::Reply& reply);
    void setFrames(uint64_t frames, PixelSize screen);

private:
    struct Section {
        std::string bytes;
        uint64_t count = 0;
    };
    Replay header_;
    Section times_, changes_, resizes_, replies_;
    std::optional<Replay::TimeRun> openRun_;
    PointerFrame last_;
    PixelSize lastSize_;
    // What the entries are stored against.
    int64_t lastTicks_ = 0;
    uint64_t lastChangeFrame_ = 0, lastResizeFrame_ = 0, lastReplyFrame_ = 0;
    int64_t lastPixelX_ = 0, lastPixelY_ = 0;
    Vec2 lastPosition_;
};

class ReplayError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace lh
