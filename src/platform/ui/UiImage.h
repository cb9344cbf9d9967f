#pragma once
#include "platform/core/Color.h"
#include "platform/core/Math.h"
#include "platform/ui/UiGraphic.h"

namespace lh {

class Picture;

/// The "Image" of data: a picture stretched over its element's rectangle, or a plain rectangle of `color` when it
/// has no picture (backdrops, dimming).
class UiImage : public UiGraphic {
public:
    const Picture* picture = nullptr;
    /// Tint of the picture, or the colour of the rectangle.
    Color color = Color::white();
    /// Fits the picture inside the rectangle, centred, keeping its proportions.
    bool preserveAspect = false;
    /// A pop-up's backdrop keeps presses from reaching the buttons under it; set false for
    /// decoration drawn over buttons.
    bool blocksPointer = true;
    /// How far the picture is shifted inside its rectangle, in whole pictures (x left, y down);
    /// what leaves one edge comes back in at the other, so a seamless picture can scroll forever.
    Vec2 textureOffset;

    void setColor(Color c) { color = c; }

    void draw(const UiDrawContext& context) override;
    bool isPointerTarget() const override { return blocksPointer; }

    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("picture", &UiImage::picture)
            .field("color", &UiImage::color)
            .field("preserveAspect", &UiImage::preserveAspect)
            .field("blocksPointer", &UiImage::blocksPointer)
            .field("textureOffset", &UiImage::textureOffset);
    }
};

}  // namespace lh
