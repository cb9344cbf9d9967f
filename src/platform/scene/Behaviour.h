#pragma once
#include <cstdint>
#include <string_view>

#include "platform/scene/Component.h"
#include "platform/time/Routine.h"

namespace lh {

class Collider;
struct Collision;

/// A game behaviour. The scene calls the handlers in the order of the frame:
/// start (once, before the first update), fixedUpdate and the physics events in each fixed
/// step, the pointer handlers, update, lateUpdate. Handlers run only while the behaviour is
/// enabled and its entity active.
class Behaviour : public Component {
public:
    Behaviour() { behaviour_ = this; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const;
    bool hasStarted() const { return started_; }

    // The frame's stages. Like the physics events below, a behaviour that does not override
    // one is left out of that stage from then on: most behaviours use one stage or none.
    virtual void start() {}
    virtual void update();
    virtual void lateUpdate();
    virtual void fixedUpdate();

    // The physics events. A behaviour that does not override one is not called for it again
    // after the first time: trigger stays come every step for every overlapping pair. (An
    // override that calls the one here counts as not handling it.)
    virtual void onCollisionEnter(const Collision&);
    virtual void onCollisionExit(const Collision&);
    virtual void onTriggerEnter(Collider&);
    virtual void onTriggerStay(Collider&);
    virtual void onTriggerExit(Collider&);

    enum PhysicsEvent : uint8_t {
        kCollisionEnter = 1,
        kCollisionExit = 2,
        kTriggerEnter = 4,
        kTriggerStay = 8,
        kTriggerExit = 16,
    };
    /// False once the behaviour has shown that it leaves this event to the default handler.
    bool handles(PhysicsEvent e) const { return (unhandled_ & e) == 0; }

    /// The pointer went down on a collider of this behaviour's entity.
    virtual void onPointerDown() {}
    /// The pointer came up after going down on a collider of this entity (wherever it is now).
    virtual void onPointerUp() {}

    // Timed routines owned by this behaviour. They stop when the entity is deactivated or
    // destroyed. A started routine runs at once up to its first wait.
    void startRoutine(Routine routine);
    void stopAllRoutines();

private:
    friend class Scene;
    bool enabled_ = true;
    bool started_ = false;
    bool awoken_ = false;
    uint8_t unhandled_ = 0;
    enum Stage : uint8_t { kFixedStage = 1, kUpdateStage = 2, kLateStage = 4 };
    uint8_t idleStages_ = 0;  // stages whose default handler it has shown it keeps
};

}  // namespace lh
