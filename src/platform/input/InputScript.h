#pragma once
#include <cstddef>
#include <cstdint>
#include <map>

#include "platform/core/Math.h"
#include "platform/input/Input.h"

namespace lh {

/// Input written in advance: pointer and key actions, each at a frame number. Headless runs and
/// tests feed it to Input exactly where a window backend would feed its events.
class InputScript {
public:
    enum class ActionKind { Press, Move, Release, Key };
    struct Action {
        ActionKind kind = ActionKind::Move;
        Vec2 position;       // screen pixels of the play area (pointer actions)
        Key key = Key::Other;  // key actions
    };

    InputScript& press(uint64_t frame, Vec2 screen);
    InputScript& move(uint64_t frame, Vec2 screen);
    InputScript& release(uint64_t frame, Vec2 screen);
    InputScript& key(uint64_t frame, Key k);
    /// Presses at `from` on `startFrame`, moves in even steps over the next `frames` frames and
    /// releases at `to` on the last of them, `startFrame + frames`. With `frames == 0` all three
    /// happen on `startFrame`.
    InputScript& drag(uint64_t startFrame, Vec2 from, Vec2 to, uint32_t frames);

    /// Feeds the actions of `frame`, in the order they were added. Call after Input::beginFrame.
    void apply(uint64_t frame, Input& input) const;

    bool empty() const { return actions_.empty(); }
    size_t size() const { return actions_.size(); }
    /// The frame of the last action (0 for an empty script).
    uint64_t lastFrame() const { return actions_.empty() ? 0 : actions_.rbegin()->first; }
    void clear() { actions_.clear(); }

private:
    InputScript& add(uint64_t frame, Action action);

    // A multimap keeps actions of one frame in the order they were added.
    std::multimap<uint64_t, Action> actions_;
};

}  // namespace lh
