#pragma once
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace lh {

/// A fountain's water column that rises and falls between two heights for ever.
class WaterFountain : public Behaviour {
public:
    /// The upper height.
    EntityRef PositionA;
    /// The lower height.
    EntityRef PositionB;
    /// Seconds of each rise or fall.
    float factor = 1;

    void TweenDown();
    void TweenUp();
    /// Seconds after which the column repeats: one fall and one rise.
    float cycle() const { return 2 * factor; }

    void onEnable() override;

private:
    void moveTo(const EntityRef& height, void (WaterFountain::*next)());

public:
    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("PositionA", &WaterFountain::PositionA)
            .field("PositionB", &WaterFountain::PositionB)
            .field("factor", &WaterFountain::factor);
    }
};

}  // namespace lh
