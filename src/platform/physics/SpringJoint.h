#pragma once
#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

class b2Joint;

namespace lh {

class Body;
class PhysicsWorld;

/// A spring between the Body on this entity (body A) and `connectedBody` (body B): a distance
/// joint with no hard limits whose stiffness and damping come from a frequency and a damping
/// ratio. The joint exists while the spring is enabled, its entity active and both bodies
/// present; switching it off removes the joint, switching it on makes a new one.
///
/// Field changes reach the world at the next step.
class SpringJoint : public Component {
public:
    ~SpringJoint() override;

    Ref<Body> connectedBody;
    float dampingRatio = 0;
    /// Rest length, world units.
    float distance = 1;
    /// Attachment points in the local frames of body A and body B.
    Vec2 anchor;
    Vec2 connectedAnchor;
    /// Take the rest length from the distance between the two anchors when the joint is
    /// first made (at creation of the tree, or once both bodies exist).
    bool autoDistance = false;

    /// Hz.
    float frequency() const { return frequency_; }
    void setFrequency(float hz) { frequency_ = hz; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    /// True while the joint exists in the world.
    bool isConnected() const { return joint_ != nullptr; }
    /// Current distance between the two anchors (0 while not connected).
    float currentLength() const;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class PhysicsWorld;
    void release();

    PhysicsWorld* world_ = nullptr;
    b2Joint* joint_ = nullptr;
    float frequency_ = 1;
    bool enabled_ = true;
    bool distanceTaken_ = false;
    // What the joint was made with, to notice changes.
    Body* bodyA_ = nullptr;
    Body* bodyB_ = nullptr;
    Vec2 madeAnchor_;
    Vec2 madeConnectedAnchor_;
    Body* ownBody_ = nullptr;  // the Body on its own entity, as last found

public:
    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("connectedBody", &SpringJoint::connectedBody)
            .property("frequency", [](SpringJoint& j, float hz) { j.setFrequency(hz); })
            .field("dampingRatio", &SpringJoint::dampingRatio)
            .field("distance", &SpringJoint::distance)
            .field("anchor", &SpringJoint::anchor)
            .field("connectedAnchor", &SpringJoint::connectedAnchor)
            .field("autoDistance", &SpringJoint::autoDistance);
    }
};

}  // namespace lh
