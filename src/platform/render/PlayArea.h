#pragma once

namespace lh {

/// A rectangle of whole pixels, origin top left, y down (the layout of windows and surfaces).
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    constexpr bool operator==(const PixelRect&) const = default;
};

/// The game is played in portrait, 9 wide by 16 high, whatever the window's shape.
inline constexpr int kPlayAspectW = 9;
inline constexpr int kPlayAspectH = 16;

/// Where the play area sits in an output of `w` x `h` pixels. A screen as tall as 9:16 or taller
/// (a phone held upright) is the play area whole: the view keeps its width and shows more above
/// and below. A wider one (a phone on its side, a desktop window) plays the largest 9:16
/// rectangle centred in it, the bars on either side.
constexpr PixelRect fitPlayArea(int w, int h) {
    if (w <= 0 || h <= 0) return {0, 0, 0, 0};
    if (static_cast<long long>(w) * kPlayAspectH <= static_cast<long long>(h) * kPlayAspectW) return {0, 0, w, h};
    // Compare w/h with 9/16 in integers to keep exact outputs (540 x 960) exact.
    if (static_cast<long long>(w) * kPlayAspectH > static_cast<long long>(h) * kPlayAspectW) {
        int pw = static_cast<int>((static_cast<long long>(h) * kPlayAspectW + kPlayAspectH / 2) / kPlayAspectH);
        if (pw < 1) pw = 1;
        return {(w - pw) / 2, 0, pw, h};
    }
    int ph = static_cast<int>((static_cast<long long>(w) * kPlayAspectH + kPlayAspectW / 2) / kPlayAspectW);
    if (ph > h) ph = h;
    if (ph < 1) ph = 1;
    return {0, (h - ph) / 2, w, ph};
}

}  // namespace lh
