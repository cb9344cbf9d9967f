#pragma once
#include <string>

#include "platform/render/PlayArea.h"

namespace lh {

class Canvas;
class Scene;
class SettingsStore;
struct Vec2;

/// Where the play area sits on a page (or a window): play-area pixels (origin bottom left, y up)
/// to the page's CSS pixels (origin top left, y down).
struct PageMapping {
    double left = 0, top = 0;  // the canvas's top left corner on the page
    double cssPerPixel = 1;    // CSS pixels per drawable pixel
    PixelRect area;            // the play area in the drawable's pixels

    double pageX(float x) const { return left + (area.x + static_cast<double>(x)) * cssPerPixel; }
    double pageY(float y) const { return top + (area.y + area.h - static_cast<double>(y)) * cssPerPixel; }
};

/// What a test of the page reads to take hold of the game the way a player does: with a finger
/// on what the screen shows. JSON texts, "null" when there is nothing to show.
namespace pageProbe {

/// The slingshot's ball as a fraction of the play area (x, y; y up) and on the page (pageX,
/// pageY), the hook on the page, and a unit of the world and the longest pull in CSS pixels
/// (unit, reach), and whether the view is mirrored.
std::string ball(Scene& scene, const PageMapping& page);

/// The buttons a finger can reach now (name, caption, centre and size on the page), the open
/// pages over the play field, whether an advertisement covers the screen, and the two sound
/// switches: what a tap is seen to change.
std::string screen(Scene& scene, const Canvas& canvas, const SettingsStore* settings, bool adShowing,
                   const PageMapping& page);

}  // namespace pageProbe
}  // namespace lh
