#pragma once
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace lh {

class Body;
class EntityTemplate;
class Picture;

/// The frog's dead body. It dresses in the current skin (shedding the skin's item, if it wears
/// one), hops once, spins for as long as it exists and, a moment after the death, opens the
/// game-over screen. It is left to fall out of the picture; its template's `Lifetime` removes it
/// once it is far below, so that a continued run does not keep every death falling for ever.
class BodyScript : public Behaviour {
public:
    /// The body's physics body, given the hop.
    Ref<Body> rb;
    // The dead-body picture of each skin.
    const Picture* frog = nullptr;
    const Picture* blue = nullptr;
    const Picture* red = nullptr;
    const Picture* boot = nullptr;
    const Picture* chocolate = nullptr;
    const Picture* king = nullptr;
    const Picture* skeleton = nullptr;
    const Picture* metal = nullptr;
    const Picture* golden = nullptr;
    const Picture* felix = nullptr;
    const Picture* muikku = nullptr;
    const Picture* halloween = nullptr;
    const Picture* santa = nullptr;
    // The items the body sheds: the king's crown, the boot, the santa hat.
    const EntityTemplate* crown = nullptr;
    const EntityTemplate* dropBoot = nullptr;
    const EntityTemplate* dropSantaHat = nullptr;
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
            .field("frog", &BodyScript::frog)
            .field("blue", &BodyScript::blue)
            .field("red", &BodyScript::red)
            .field("boot", &BodyScript::boot)
            .field("chocolate", &BodyScript::chocolate)
            .field("king", &BodyScript::king)
            .field("skeleton", &BodyScript::skeleton)
            .field("metal", &BodyScript::metal)
            .field("golden", &BodyScript::golden)
            .field("felix", &BodyScript::felix)
            .field("muikku", &BodyScript::muikku)
            .field("halloween", &BodyScript::halloween)
            .field("santa", &BodyScript::santa)
            .field("crown", &BodyScript::crown)
            .field("dropBoot", &BodyScript::dropBoot)
            .field("dropSantaHat", &BodyScript::dropSantaHat)
            .field("facing", &BodyScript::facing)
            .field("isDone", &BodyScript::isDone);
    }
};

}  // namespace lh
