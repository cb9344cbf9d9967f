/*
 * Binds the names used in data to the component types of the canvas. The strings are what data
 * must spell, whatever the class is called: UiImage goes by "Image".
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
    types.add<CanvasRoot>("CanvasRoot");
    types.add<UiRect>("UiRect");
    types.add<Label>("Label");
    types.add<UiImage>("Image");
    types.add<Button>("Button");
    types.add<Bar>("Bar");
    types.add<FloatingJoystick>("FloatingJoystick");
}

}  // namespace lh
