#pragma once

namespace lh {

class TypeRegistry;

/// Lets data name the canvas's components: CanvasRoot, UiRect, Label, Image, Button, Bar and
/// FloatingJoystick, with their fields.
void registerUiTypes(TypeRegistry& types);

}  // namespace lh
