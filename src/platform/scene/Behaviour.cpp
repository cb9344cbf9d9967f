/*
 * Reaching a default handler here proves that the behaviour does not override it, so each one sets
 * a bit that marks the stage or event as one to leave out from then on. Enabling and timed
 * routines are passed on to the scene and the routine scheduler.
 */
#include "platform/scene/Behaviour.h"

#include "platform/scene/Entity.h"
#include "platform/scene/RoutineScheduler.h"
#include "platform/scene/Scene.h"

namespace lh {

void Behaviour::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Before the entity is live only the flag changes; the scene hears of real changes, as a
    // repeated value has returned above.
    if (entity().isLive()) scene().onBehaviourEnabledChanged(*this);
}

bool Behaviour::isActiveAndEnabled() const { return enabled_ && entity().activeInHierarchy(); }

void Behaviour::update() { idleStages_ |= kUpdateStage; }
void Behaviour::lateUpdate() { idleStages_ |= kLateStage; }
void Behaviour::fixedUpdate() { idleStages_ |= kFixedStage; }

void Behaviour::onCollisionEnter(const Collision&) { unhandled_ |= kCollisionEnter; }
void Behaviour::onCollisionExit(const Collision&) { unhandled_ |= kCollisionExit; }
void Behaviour::onTriggerEnter(Collider&) { unhandled_ |= kTriggerEnter; }
void Behaviour::onTriggerStay(Collider&) { unhandled_ |= kTriggerStay; }
void Behaviour::onTriggerExit(Collider&) { unhandled_ |= kTriggerExit; }

void Behaviour::startRoutine(Routine routine) {
    // A routine cannot run for an inactive entity: starting one is a no-op, as stopping
    // would have ended it at once.
    if (!entity().activeInHierarchy()) return;
    // The routine's first stretch, up to its first wait, runs inside this call.
    if (auto* r = services().routines) r->start(*this, std::move(routine));
}

void Behaviour::stopAllRoutines() {
    if (auto* r = services().routines) r->stopAll(*this);
}

}  // namespace lh
