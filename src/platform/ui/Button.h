#pragma once
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace lh {

class Canvas;

/// Calls a named operation of a behaviour when pressed: the pointer went down inside the
/// button and came up inside the same button. Its look comes from the graphics on its entity
/// and under it, which are drawn smaller and darker while the finger is on it and dimmed
/// while it is not interactable. Buttons meant for a thumb are at least 120 canvas units.
class Button : public Component {
public:
    /// The entity whose behaviour gets the call; empty means the button's own entity.
    EntityRef target;
    std::string operation;
    bool hasArgument = false;
    int argument = 0;
    bool interactable = true;

    /// The finger went down on this button and is on it now.
    bool isPressed() const { return pressed_; }

    /// Calls the operation on the first behaviour of the target whose type has it. False (and
    /// one debug-log line) when the target is gone or none of its behaviours has the operation.
    bool invoke();

    void onDisable() override { pressed_ = false; }

private:
    friend class Canvas;
    bool pressed_ = false;

public:
    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("target", &Button::target)
            .field("operation", &Button::operation)
            .field("hasArgument", &Button::hasArgument)
            .field("argument", &Button::argument)
            .field("interactable", &Button::interactable);
    }
};

}  // namespace lh
