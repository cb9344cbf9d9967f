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
    enum Kind { OnTarget, Elsewhere, Water, Restless, OffScreen } kind = Restless;
    lh::Vec2 at;
};

const char* kindName(Outcome::Kind k);

// A hop to fly: which chunks are in the world where, where the frog stands, what it must reach.
struct Hop {
    std::vector<std::pair<const Chunk*, float>> placed;  // a chunk and the x of its origin
    Top from, to;
    float standX = 0;
    lh::Vec2 hook(const PlaySetup& s) const { return {standX, from.y + s.frogHalfHeight + s.hookAboveFrog}; }
};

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

private:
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
