/*
 * Binds the text names used in data to C++ component types and their members, in one pass over the
 * registry passed in. The strings are separate from the C++ identifiers: renaming a member leaves
 * its data name intact, while changing a string breaks data that still uses the old one. A new
 * member stays unknown to data until it gets an entry here.
 */
#include "platform/ui/UiTypes.h"

#include "platform/assets/TypeRegistry.h"
#include "platform/render/Picture.h"
#include "platform/ui/Bar.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasRoot.h"
#include "platform/ui/FloatingJoystick.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"

namespace lh {

void registerUiTypes(TypeRegistry& types) {
    types.add<CanvasRoot>("CanvasRoot").field("sortOrder", &CanvasRoot::sortOrder);
    // Until a field is written, a UiRect keeps its member defaults: centred anchor and pivot, a
    // size of 100 by 100 and order 0.
    types.add<UiRect>("UiRect")
        .field("anchor", &UiRect::anchor)
        .field("pivot", &UiRect::pivot)
        .field("size", &UiRect::size)
        .field("order", &UiRect::order);
    types.add<Label>("Label")
        .field("text", &Label::text)
        .field("fontSize", &Label::fontSize)
        .field("color", &Label::color)
        .field("bold", &Label::bold)
        .field("alignment", &Label::alignment)
        .field("lineSpacing", &Label::lineSpacing)
        .field("outlineColor", &Label::outlineColor)
        .field("outline", &Label::outline);
    // The data name differs from the class name here: data must say "Image", not "UiImage".
    types.add<UiImage>("Image")
        .field("picture", &UiImage::picture)
        .field("color", &UiImage::color)
        .field("preserveAspect", &UiImage::preserveAspect)
        .field("blocksPointer", &UiImage::blocksPointer)
        .field("textureOffset", &UiImage::textureOffset);
    types.add<Button>("Button")
        .field("target", &Button::target)
        .field("operation", &Button::operation)
        .field("hasArgument", &Button::hasArgument)
        .field("argument", &Button::argument)
        .field("interactable", &Button::interactable);
    // The fill goes through setFill instead of a member pointer, so a value from data takes the
    // same path as one set by code.
    types.add<Bar>("Bar").property<float>("fill", [](Bar& b, float f) { b.setFill(f); }).field("color", &Bar::color);
    types.add<FloatingJoystick>("FloatingJoystick")
        .field("radius", &FloatingJoystick::radius)
        .field("baseSize", &FloatingJoystick::baseSize)
        .field("knobSize", &FloatingJoystick::knobSize)
        .field("basePicture", &FloatingJoystick::basePicture)
        .field("knobPicture", &FloatingJoystick::knobPicture)
        .field("baseColor", &FloatingJoystick::baseColor)
        .field("knobColor", &FloatingJoystick::knobColor);
}

}  // namespace lh
