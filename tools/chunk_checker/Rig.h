#pragma once
// The rig: the chunks of a hop, the play camera, the frog and its anchor in a small scene of the
// real game, and one flight through it: the pointer pulls the ball as a person would, the real
// physics flies the frog, and the frog comes to rest somewhere (or does not).
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Library.h"

namespace lh {
class Input;
}  // namespace lh

namespace chunkcheck {

struct Shot {
    float angle = 0;  // radians, the direction of the launch
    float pull = 0;   // units
};

struct Outcome {
    enum Kind {
        OnTarget,
        Elsewhere,
        Water,
        Killed,
        Restless,
        OffScreen,
        CarriedIntoWater,
        CarriedIntoWall,
        CarriedOff
    };
    Kind kind = Restless;
    lh::Vec2 at;
    float targetX = 0;  // the middle of the target's top when it ended (a moving top moves)
    // Where the frog came to rest and when, in frames from the start of the hop's clock: the
    // next hop from a moving part starts there.
    int frame = 0;
    bool carried() const { return kind == CarriedIntoWater || kind == CarriedIntoWall || kind == CarriedOff; }
};

const char* kindName(Outcome::Kind k);

// Where and when a frog came to rest on a moving part, the hop's clock counted in frames.
struct Arrival {
    lh::Vec2 at;
    int frame = 0;
};

// A hop to fly: which chunks are in the world where, where the frog stands, what it must reach.
struct Hop {
    std::vector<std::pair<const Chunk*, float>> placed;  // a chunk and the x of its origin
    Top from, to;
    float standX = 0;
    int fromChunk = 0, toChunk = 0;  // which of `placed` each top is in
    // Moving parts. The frog stands `wait` seconds before the pull; on a moving `from` it
    // steps on where and when the hop onto it came to rest; on a moving `to` it rides for
    // `ride` seconds after the landing.
    float wait = 0;
    std::optional<Arrival> arrived;
    float ride = 0;
    lh::Vec2 hook(const PlaySetup& s) const {
        if (arrived) return {arrived->at.x, arrived->at.y + s.hookAboveFrog};
        return {standX, from.y + s.frogHalfHeight + s.hookAboveFrog};
    }
};

// Frames of a hop's clock: it starts after the scene has settled, when the frog begins to wait.
inline constexpr float kFramesPerSecond = 60;
// From the start of the pull to the let-go: the press, the drag, the hold.
inline constexpr int kPullFrames = 3;

// One game, reused: each flight reloads a small scene of the chunks, the camera, the frog and
// its anchor, and feeds the pointer through the same input path a person uses.
class Rig {
public:
    Rig(lh::Game& game, const PlaySetup& setup);

    int flights() const { return flights_; }
    const PlaySetup& setup() const { return setup_; }

    // `anywhere`: the built-in player drags wherever its aim says, on the screen or not.
    Outcome fly(const Hop& hop, Shot shot, bool anywhere = false);
    // Where the frog's centre was in each frame of the last flight, from the release on.
    const std::vector<lh::Vec2>& lastPath() const { return path_; }
    // The target's top in each of the first `frames` frames of the hop's clock, the frog
    // standing still: where a moving target will be.
    std::vector<Top> track(const Hop& hop, int frames);
    // The frog stands where `hop` puts it for `seconds` and nobody pulls: where a hazard that
    // gives no warning killed it, if one did. Those that do warn (a chomper that bites after the
    // frog lingers, a startled bee, a snail in sight) are switched off for it.
    std::optional<lh::Vec2> killedWaiting(const Hop& hop, float seconds);
    // Where and when, counted from the scene's start, a flight of `hop` that ended in `o` came
    // to rest: the arrival of the next hop from the same part.
    Arrival arrivalOf(const Hop& hop, const Outcome& o) const;

private:
    // Loads the hop's scene and runs it to the start of its clock; false without a frog.
    bool prepare(const Hop& hop);
    std::optional<Top> liveTop(const Top& t, int chunk) const;
    Outcome ride(const Hop& hop, float water);
    std::optional<float> waterOf(const Hop& hop) const;
    std::string sceneText(const Hop& hop) const;

    lh::Game& game_;
    PlaySetup setup_;
    std::function<void(lh::Input&)> pending_;
    int flights_ = 0;
    std::vector<lh::Vec2> path_;
};

// Every chunk as the play camera sees it, one picture every screen width from its first
// platform on, with the frog standing there: for looking at the course without playing it.
void takePictures(const std::vector<const Chunk*>& chunks, const PlaySetup& setup, const std::string& dir,
                  const std::string& assetDir);

}  // namespace chunkcheck
