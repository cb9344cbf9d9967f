#include "platform/input/Input.h"

namespace lh {

void Input::beginFrame() {
    wentDown_ = false;
    wentUp_ = false;
    keys_.reset();
}

void Input::pointerDown(Vec2 screen) {
    position_ = screen;
    // A second down without an up (a lost release event) must not look like a new press.
    if (held_) return;
    held_ = true;
    wentDown_ = true;
}

void Input::pointerMove(Vec2 screen) { position_ = screen; }

void Input::pointerUp(Vec2 screen) {
    position_ = screen;
    // An up without a down (the button was pressed before the window had focus) is no release.
    if (!held_) return;
    held_ = false;
    wentUp_ = true;
}

void Input::keyDown(Key key) { keys_.set(static_cast<size_t>(key)); }

}  // namespace lh
