#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "state/DailyCourse.h"

namespace lh {

/// The frog as one frame of a daily run showed it: where its picture was, which of the skin's
/// seven sprites it wore and which way it faced, or that it was not there (dead, or gone); and
/// the run's score.
struct GhostSample {
    /// The sprites of a skin in the order PlayerSpriteTemplate lists them; kHidden: no frog.
    static constexpr uint8_t kHidden = 7;
    float x = 0, y = 0;
    uint8_t sprite = kHidden;
    bool flipX = false;
    int32_t score = 0;
    bool operator==(const GhostSample&) const = default;
};

/// The path of a day's best run, frame by frame from its first frame: what the ghost of the day
/// follows. Kept beside the run's replay; only what changes from frame to frame is stored.
struct GhostPath {
    static constexpr uint32_t kFormat = 1;
    /// About five and a half hours of one run at 60 frames a second.
    static constexpr uint64_t kMaxFrames = 1'200'000;
    /// A flying frame takes ten bytes, a still one nothing.
    static constexpr size_t kMaxFileBytes = 16u << 20;
    static constexpr size_t kMaxVersionBytes = 64;

    std::string gameVersion;
    DailyDate date = 0;
    int64_t score = 0;
    std::vector<GhostSample> frames;

    bool operator==(const GhostPath&) const = default;

    std::string encode() const;
    /// Throws GhostPathError naming the byte and what is wrong for anything but a whole path.
    static GhostPath decode(std::string_view bytes);
};

class GhostPathError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace lh
