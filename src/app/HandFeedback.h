#pragma once
#include <cstdint>

namespace lh {

class Engine;
class RunStats;

/// The phone answering the hand: a short buzz at each launch and a firmer one at a death (none
/// while the sound effects are off: a player who silenced the game wants it still), and the
/// screen kept awake from a launch until the run ends or the game is paused.
class HandFeedback {
public:
    /// After each frame, with the counts the frame left.
    void observe(Engine& engine, const RunStats& stats);
    /// The game went to the background (true) or came back (false).
    void paused(Engine& engine, bool paused);

private:
    void applyScreen(Engine& engine);

    int64_t jumps_ = 0;
    int64_t deaths_ = 0;
    bool playing_ = false;
    bool paused_ = false;
};

}  // namespace lh
