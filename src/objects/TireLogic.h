#pragma once
#include "platform/scene/Behaviour.h"

namespace lh {

class TypeRegistry;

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
    friend void registerObjectTypes(TypeRegistry& types);
};

}  // namespace lh
