#pragma once
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace lh {

class Body;

/// The frog's dead body. It dresses in the current skin's dead picture of the skin table (shedding
/// the skin's item, if it wears one), hops once, spins for as long as it exists and, a moment after the death, opens the
/// game-over screen. It is left to fall out of the picture; its template's `Lifetime` removes it
/// once it is far below, so that a continued run does not keep every death falling for ever.
class BodyScript : public Behaviour {
public:
    /// The body's physics body, given the hop.
    Ref<Body> rb;
    /// Read from data and not used.
    int facing = 0;
    /// The hop has been given.
    bool isDone = false;

    /// Opens the game-over screen a moment after the death.
    Routine killObject();
    /// Removes the body 2 s from now.
    void TweenDestroy();

    void onEnable() override;
    void fixedUpdate() override;

private:
    void dress(int skin);

public:
    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("rb", &BodyScript::rb)
            .field("facing", &BodyScript::facing)
            .field("isDone", &BodyScript::isDone);
    }
};

}  // namespace lh
