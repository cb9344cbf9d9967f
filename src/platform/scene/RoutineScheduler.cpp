#include "platform/scene/RoutineScheduler.h"

#include <algorithm>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Entity.h"

namespace lh {

RoutineScheduler::~RoutineScheduler() { stopEverything(); }

void RoutineScheduler::start(Behaviour& owner, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return;
    h.promise().now = &now_;
    h.promise().ticks = &finishedTicks_;
    entries_.push_back({&owner, h, true});
    resume(entries_.size() - 1);
    if (depth_ == 0) compact();
}

void RoutineScheduler::resume(size_t index) {
    Routine::Handle h = entries_[index].handle;
    ++depth_;
    h.resume();
    --depth_;
    // The routine may have stopped itself (or its owner) while running; entries_ may have
    // grown, so look the entry up by index again.
    Entry& e = entries_[index];
    if (h.done()) e.alive = false;
}

void RoutineScheduler::stopAll(const Behaviour& owner) {
    for (auto& e : entries_)
        if (e.alive && e.owner == &owner) e.alive = false;
    if (depth_ == 0) compact();
}

void RoutineScheduler::stopAll(const Entity& entity) {
    for (auto& e : entries_)
        if (e.alive && &e.owner->entity() == &entity) e.alive = false;
    if (depth_ == 0) compact();
}

void RoutineScheduler::stopEverything() {
    for (auto& e : entries_) e.alive = false;
    if (depth_ == 0) compact();
}

void RoutineScheduler::tick(double now) {
    now_ = now;
    // Routines started during this tick wait for the next one: only look at what exists now.
    size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        if (!entries_[i].alive) continue;
        auto& p = entries_[i].handle.promise();
        bool ready;
        if (p.suspendedAt >= finishedTicks_)
            ready = false;
        else if (p.waitOp)
            ready = p.opDone(p.waitOp);
        else if (p.waitingFrame)
            ready = true;
        else
            ready = now_ + 1e-9 >= p.resumeAt;
        if (ready) resume(i);
    }
    ++finishedTicks_;
    if (depth_ == 0) compact();
}

void RoutineScheduler::compact() {
    // Destroying a frame can run destructors that start or stop routines; take the dead ones
    // out first so that re-entry sees a consistent list.
    std::vector<Routine::Handle> dead;
    auto it = std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        if (!e.alive) dead.push_back(e.handle);
        return !e.alive;
    });
    entries_.erase(it, entries_.end());
    for (auto h : dead) h.destroy();
}

size_t RoutineScheduler::count() const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.alive; }));
}

size_t RoutineScheduler::countOf(const Behaviour& owner) const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(),
                                             [&](const Entry& e) { return e.alive && e.owner == &owner; }));
}

}  // namespace lh
