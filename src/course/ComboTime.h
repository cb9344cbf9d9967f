#pragma once
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace lh {

class UiRect;

/// A time bar that runs down once: its rectangle's width shows the time left, and when none
/// is left the `combo` entity is switched off. Four seconds from full to empty.
class ComboTime : public Behaviour {
public:
    /// What goes off when the time has run out.
    EntityRef combo;
    /// The bar, scaled across by the time left.
    Ref<UiRect> _comboTime;
    /// Time left as a share of the full bar (no unit: 1 is full, 4 s).
    float scale = 1;

    void update() override;

    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("combo", &ComboTime::combo)
            .field("_comboTime", &ComboTime::_comboTime)
            .field("scale", &ComboTime::scale);
    }
};

}  // namespace lh
