#pragma once

union SDL_Event;

namespace lh {

class Input;

/// Where the play area sits in the window, in the units of SDL's mouse events (window
/// coordinates, origin top left, y down). The play area is letterboxed: the viewport may leave
/// bars on either side or above and below.
struct ViewportMapping {
    int viewportX = 0, viewportY = 0, viewportW = 0, viewportH = 0;
    int windowW = 0, windowH = 0;
};

/// Feeds one SDL event to Input: the left mouse button and the first finger on the screen drive
/// the pointer, keys become Key presses. Positions come out in play-area pixels, origin bottom
/// left, y up; points outside the viewport are passed on unclamped so a drag that leaves the
/// play area keeps following the pointer. Events of no interest are ignored.
///
/// The coordinates must be the window's own, and a finger's normalised over the whole window: SDL's
/// renderer rewrites finger events into its current viewport, so the renderer leaves that viewport
/// at the whole output between frames. A renderer that rescales events itself (a logical render
/// size) would need an identity mapping here.
void handleSdlEvent(Input& input, const SDL_Event& event, const ViewportMapping& map);

}  // namespace lh
