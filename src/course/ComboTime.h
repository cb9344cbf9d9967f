#pragma once
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace lh {

class UiRect;

/// A time bar that runs down once: its rectangle's width shows the time left, and when none
/// is left the `combo` entity is switched off. Four seconds from full to empty.
class ComboTime : public Behaviour {
public:
    EntityRef combo;
    Ref<UiRect> _comboTime;
    /// Time left as a share of the full bar.
    float scale = 1;

    void update() override;
};

}  // namespace lh
