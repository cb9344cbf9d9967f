#pragma once
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace lh {

class BoxCollider;
class PlayerScript;

/// A rope or thin ledge: the frog passes through it from below and stands on it from above,
/// and its picture sags a little while anything rests on it.
class RopeBehavior : public Behaviour {
public:
    /// The frog controller, looked up anew each frame.
    Ref<PlayerScript> ps;
    /// The rope's collider, switched between solid and pass-through.
    Ref<BoxCollider> box;

private:
    /// The rope's picture, which sags.
    EntityRef sprite;
    /// The picture's sagging y.
    float yy = 0;
    /// The picture's rest y.
    float yx = 0;
    /// Contacts open now: the rope sags while there is one.
    int touching = 0;
    bool restTaken = false;

public:
    void onEnable() override;
    void onDisable() override;
    void update() override;
    void onCollisionEnter(const Collision& collision) override;
    void onCollisionExit(const Collision& collision) override;

    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("ps", &RopeBehavior::ps)
            .field("box", &RopeBehavior::box)
            .field("sprite", &RopeBehavior::sprite)
            .field("yy", &RopeBehavior::yy)
            .field("yx", &RopeBehavior::yx);
    }
};

}  // namespace lh
