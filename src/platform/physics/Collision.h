#pragma once
#include "platform/core/Math.h"

namespace lh {

class Entity;
class Collider;

/// One solid contact as seen from one of its two sides. The receiving side is `collider`;
/// `other` and `otherCollider` are the far side.
struct Collision {
    Entity* other = nullptr;
    Collider* otherCollider = nullptr;
    Collider* collider = nullptr;
    /// World point of the contact (the middle of the contact points). Zero on an exit: by
    /// then the shapes no longer touch.
    Vec2 point;
    /// Unit normal pointing from the other collider toward this one: the direction this side
    /// is pushed out. Zero on an exit.
    Vec2 normal;
    /// Velocity of the other side relative to this one (other − this): at the contact point as
    /// the contact began, before the solver separated the bodies; on an exit, of the two bodies
    /// as the contact ended.
    Vec2 relativeVelocity;
};

}  // namespace lh
