#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace lh {

/// The December pop-up: it scales in, and a hold of the pointer once it has been open for 60
/// frames closes it and wins skin 13.
class SantaPopUp : public Behaviour {
public:
    /// The panel scaled in and out; deactivated once closed.
    EntityRef popup;
    /// Frames counted since the pop-up began to run.
    float buffer = 0;
    /// The line that asks for a touch: faint while a touch would be ignored.
    EntityRef hint;

    void TweenOut();
    /// Escape: the hold's close, under the hold's guard.
    void CloseWhenAllowed();

    void onEnable() override;
    void update() override;

    /// The closing hold has been taken.
    bool clicked() const { return isClick; }

private:
    bool isClick = false;
};

}  // namespace lh
