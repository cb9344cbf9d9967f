#pragma once
#include <bitset>
#include <cstdint>
#include <optional>

#include "platform/core/Math.h"

namespace lh {

enum class Key { Space, E, F11, Escape, Enter, Left, Right, Up, Down, Other };

/// This frame's pointer (mouse or first finger) and key presses. Positions are screen pixels of
/// the play area, origin bottom left, y up.
///
/// A backend or a script feeds it at the start of each frame, before any handler runs:
/// beginFrame(), then the events of the frame in order. Everything the frame's handlers ask is
/// then fixed for the whole frame.
class Input {
public:
    // Feeding.
    /// Forgets the previous frame's went-down, went-up and key presses; held and position stay.
    void beginFrame();
    void pointerDown(Vec2 screen);
    void pointerMove(Vec2 screen);
    void pointerUp(Vec2 screen);
    void keyDown(Key key);

    // Queries.
    Vec2 pointerPosition() const { return position_; }
    /// The pointer went down this frame (also when it came up again in the same frame).
    bool pointerWentDown() const { return wentDown_; }
    bool pointerHeld() const { return held_; }
    /// The pointer came up this frame (also when it went down in the same frame).
    bool pointerWentUp() const { return wentUp_; }
    bool keyWentDown(Key key) const { return keys_.test(static_cast<size_t>(key)); }

    /// The touch finger that drives the pointer, if one does. Kept here rather than in the
    /// backend so that the backend stays a plain function: other fingers are ignored until this
    /// one lifts.
    std::optional<int64_t> pointerFinger() const { return finger_; }
    void setPointerFinger(std::optional<int64_t> finger) { finger_ = finger; }

private:
    Vec2 position_;
    bool held_ = false;
    bool wentDown_ = false;
    bool wentUp_ = false;
    std::bitset<static_cast<size_t>(Key::Other) + 1> keys_;
    std::optional<int64_t> finger_;
};

}  // namespace lh
