/*
 * Collects input actions keyed by frame and replays them into Input. The building calls all go
 * through add and return the script itself, so they chain; apply leaves the script unchanged, so
 * it can be played again.
 */
#include "platform/input/InputScript.h"

namespace lh {

InputScript& InputScript::add(uint64_t frame, Action action) {
    actions_.emplace(frame, action);
    return *this;
}

InputScript& InputScript::press(uint64_t frame, Vec2 screen) {
    // Key::Other only fills the field; apply does not read it for pointer actions.
    return add(frame, {ActionKind::Press, screen, Key::Other});
}

InputScript& InputScript::move(uint64_t frame, Vec2 screen) {
    return add(frame, {ActionKind::Move, screen, Key::Other});
}

InputScript& InputScript::release(uint64_t frame, Vec2 screen) {
    return add(frame, {ActionKind::Release, screen, Key::Other});
}

InputScript& InputScript::key(uint64_t frame, Key k) { return add(frame, {ActionKind::Key, {}, k}); }

InputScript& InputScript::drag(uint64_t startFrame, Vec2 from, Vec2 to, uint32_t frames) {
    press(startFrame, from);
    // With frames = 4 and x from 0 to 8, this adds moves to 2, 4 and 6. For frames of 0 or 1 the
    // loop is skipped, so nothing divides by zero.
    for (uint32_t i = 1; i < frames; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(frames);
        move(startFrame + i, {lerp(from.x, to.x, t), lerp(from.y, to.y, t)});
    }
    // The last step lands exactly on `to`, not on whatever the interpolation rounds to.
    move(startFrame + frames, to);
    return release(startFrame + frames, to);
}

void InputScript::apply(uint64_t frame, Input& input) const {
    // A frame without actions gives an empty range. Frames the caller skips are not caught up
    // later.
    auto [begin, end] = actions_.equal_range(frame);
    for (auto it = begin; it != end; ++it) {
        const Action& a = it->second;
        switch (a.kind) {
            case ActionKind::Press: input.pointerDown(a.position); break;
            case ActionKind::Move: input.pointerMove(a.position); break;
            case ActionKind::Release: input.pointerUp(a.position); break;
            case ActionKind::Key: input.keyDown(a.key); break;
        }
    }
}

}  // namespace lh
