#pragma once
// The layers a skin adds to the frog: boots, crowns, capes, hats, wrappers, markings...
#include <string_view>

#include "frog/art/FrogPoses.h"
#include "frog/art/SvgWriter.h"

namespace lh::frogart {

/// Where an accessory goes among the frog's own layers.
enum class Slot {
    Behind,  // before the body (capes, tails, ears)
    Body,    // over the belly, under the arms (wrappers, boots, markings)
    Face,    // over the mouth and eyes (whiskers, gills)
    Head     // last (hats, crowns, glints)
};

using Draw = void (*)(SvgWriter&, const Pose&, const Frame&, const Ink&);

struct Accessory {
    const char* name;
    Slot slot;
    /// Worn over the legs, which are then left out (the boot).
    bool hidesLegs;
    /// Null for accessories that only change how the frog's own layers are drawn.
    Draw draw;
    /// Items only: the part of the canvas the item's own picture shows (x, y, width, height in
    /// drawing units).
    float box[4];
    /// Scales the pupils: eyes in dark sockets glow through small ones.
    float pupilScale = 1;
};

/// The accessory called `name` in skins.json; null when there is none.
const Accessory* findAccessory(std::string_view name);

}  // namespace lh::frogart
