#pragma once
#include "platform/scene/Behaviour.h"

namespace lh {

/// A tyre that bulges once, briefly, at the frog's first landing on it, and never again.
class TireLogic : public Behaviour {
public:
    void ScaleUp();
    void ScaleDown();

    void onCollisionEnter(const Collision& collision) override;

private:
    /// The tyre has bulged.
    bool isScaled = false;
    /// Nothing reads it.
    int buffer = 0;

public:
    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("isScaled", &TireLogic::isScaled).field("buffer", &TireLogic::buffer);
    }
};

}  // namespace lh
