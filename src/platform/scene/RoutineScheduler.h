#pragma once
#include <cstddef>
#include <vector>

#include "platform/time/Routine.h"

namespace lh {

class Behaviour;
class Entity;

/// Runs the timed routines of every behaviour. A routine resumes in the routine stage of the
/// first frame whose time has reached its wait; stopping destroys the coroutine frame, so no
/// code after its current wait ever runs.
class RoutineScheduler {
public:
    RoutineScheduler() = default;
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    /// Takes the routine and runs it at once up to its first wait.
    void start(Behaviour& owner, Routine routine);
    void stopAll(const Behaviour& owner);
    void stopAll(const Entity& entity);
    void stopEverything();

    /// Resumes every routine whose wait is over at `now` (seconds since start).
    void tick(double now);
    void setNow(double now) { now_ = now; }
    double now() const { return now_; }

    size_t count() const;
    size_t countOf(const Behaviour& owner) const;

private:
    struct Entry {
        Behaviour* owner;
        Routine::Handle handle;
        bool alive;
    };
    void resume(size_t index);
    void compact();

    std::vector<Entry> entries_;
    double now_ = 0;
    uint64_t finishedTicks_ = 0;  // a routine never resumes in the tick of the frame it waited in
    int depth_ = 0;  // > 0 while resuming: removals are deferred
};

}  // namespace lh
