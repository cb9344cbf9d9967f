/*
 * Builds a timeline out of items with fixed start times and plays it back as time passes. Building
 * calls only add to the item list. `advance` then turns elapsed time into a position within the
 * current pass, `playTo` splits the way there at item boundaries, and `stepTo` runs whatever is
 * due at each stop. The done flags and `position_` describe the current pass alone, so `rewind`
 * resets both before the next one.
 */
#include "platform/tween/Sequence.h"

#include <algorithm>
#include <numeric>

#include "platform/core/Log.h"
#include "platform/scene/Entity.h"
#include "platform/tween/TweenManager.h"

namespace lh {

Sequence::Sequence(TweenManager& manager, TweenId id, const Entity& target)
    : manager_(&manager), id_(id), target_(&target) {}

// ---- building -----------------------------------------------------------------------------

void Sequence::add(double at, Tween& tween) {
    std::unique_ptr<Tween> owned = manager_->adopt(tween);
    if (!owned) {
        // Taking a tween twice would leave two timelines writing one property.
        debugLog::line("Tween: a tween can be put into one sequence only, while it is still running");
        return;
    }
    // `end` and `duration` need a finite length to place later items.
    if (owned->loops_ < 0) owned->loops_ = 1;
    lastStart_ = at;
    Item item;
    item.at = at;
    item.tween = std::move(owned);
    items_.push_back(std::move(item));
}

Sequence& Sequence::append(Tween& tween) {
    // `duration` is the latest end, not the end of the last item added: after a tween over 0..3
    // and one inserted over 1..2, this one starts at 3.
    add(duration(), tween);
    return *this;
}

Sequence& Sequence::appendInterval(float seconds) {
    Item item;
    item.at = duration();
    item.length = seconds > 0 ? seconds : 0;
    // A `join` after a wait starts with the wait, not after it: a 2 s tween, a 1 s wait, then
    // `join` gives a start at 2.
    lastStart_ = item.at;
    items_.push_back(std::move(item));
    return *this;
}

Sequence& Sequence::insert(float atTime, Tween& tween) {
    add(atTime > 0 ? atTime : 0, tween);
    return *this;
}

Sequence& Sequence::join(Tween& tween) {
    add(lastStart_, tween);
    return *this;
}

Sequence& Sequence::appendCallback(std::function<void()> action) {
    return insertCallback(duration(), std::move(action));
}

Sequence& Sequence::insertCallback(float atTime, std::function<void()> action) {
    Item item;
    item.at = atTime > 0 ? atTime : 0;
    item.callback = std::move(action);
    // Stored empty, it would pass for a wait. Leaving before `lastStart_` changes keeps `join`
    // tied to the previous item.
    if (!item.callback) return *this;
    lastStart_ = item.at;
    items_.push_back(std::move(item));
    return *this;
}

Sequence& Sequence::onComplete(std::function<void()> action) {
    onComplete_ = std::move(action);
    return *this;
}

Sequence& Sequence::delay(float seconds) {
    delay_ = seconds > 0 ? seconds : 0;
    return *this;
}

Sequence& Sequence::loops(int count) {
    loops_ = count < 0 ? -1 : (count == 0 ? 1 : count);
    return *this;
}

double Sequence::end(const Item& item) const {
    return item.at + (item.tween ? static_cast<double>(item.tween->totalDuration()) : item.length);
}

float Sequence::duration() const {
    double d = 0;
    for (const Item& item : items_) d = std::max(d, end(item));
    return static_cast<float>(d);
}

// ---- playing ------------------------------------------------------------------------------

Tween::Step Sequence::advance(double dt) {
    if (stopped()) return Tween::Step::Gone;
    elapsed_ += dt;
    double t = elapsed_ - delay_;
    if (t < 0) return Tween::Step::Playing;
    for (;;) {
        double length = duration();
        // One long frame may cross several passes. With a length of 2, three loops and t = 5, two
        // passes play out, `passStart_` becomes 4 and the third is played to 1.
        double local = t - passStart_;
        if (local < length) return playTo(local) ? Tween::Step::Playing : Tween::Step::Gone;
        if (!playTo(length)) return Tween::Step::Gone;
        if (duration() > length) continue;  // a callback lengthened the pass
        ++passesDone_;
        if (loops_ >= 0 && passesDone_ >= loops_) return Tween::Step::Finished;
        rewind();
        // An endless loop of nothing would spin here forever: one pass per frame is plenty.
        if (length <= 0) return Tween::Step::Playing;
        passStart_ += length;
    }
}

bool Sequence::playTo(double time) {
    // Stop at every start and end of an item on the way, so that over a long frame effects
    // still happen in time order: a tween starting when another ends reads the value that
    // one left, and a callback between two tweens sees the first finished and not the second.
    for (;;) {
        double next = time;
        for (const Item& item : items_) {
            if (item.done) continue;
            // Strictly after `position_`, so the loop moves forward and does not stop twice at one
            // boundary. With tweens over 0..1 and 1..3, going from 0 to 2.5 stops at 1 and then at
            // 2.5.
            if (item.at > position_ && item.at < next) next = item.at;
            double e = end(item);
            if (e > position_ && e < next) next = e;
        }
        position_ = next;
        stepTo(next);
        if (stopped()) return false;
        if (next >= time) return true;
    }
}

void Sequence::stepTo(double time) {
    std::vector<size_t> order(items_.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // Stable, so items with equal starts run in the order they were added.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return items_[a].at < items_[b].at; });

    // Items are looked up by index every time: tween actions and callbacks may add items.
    for (size_t i : order) {
        if (stopped()) return;
        Item& item = items_[i];
        if (item.done || time < item.at) continue;
        if (item.callback) {
            // Marked first, so that stepping again from inside the action can't run it twice.
            item.done = true;
            // A copy, because the action may add items, and a growing `items_` would move the
            // function while it runs.
            auto action = item.callback;
            action();
            continue;
        }
        if (!item.tween) {
            item.done = time >= end(item);
            continue;
        }
        Tween& tween = *item.tween;
        if (tween.killed_) {
            item.done = true;
            continue;
        }
        Tween::Step step;
        if (time >= end(item))
            step = tween.jumpToEnd() ? Tween::Step::Finished : Tween::Step::Gone;
        else
            step = tween.seek(time - item.at);
        if (step == Tween::Step::Playing) continue;
        // `item` may dangle by now if the tween's actions added items; `tween` still holds, as it
        // lives on the heap.
        items_[i].done = true;
        if (step == Tween::Step::Finished && !tween.killed_) tween.runCompletion();
    }
}

void Sequence::rewind() {
    position_ = 0;
    for (Item& item : items_) item.done = false;
}

bool Sequence::jumpToEnd() {
    if (stopped()) return false;
    return playTo(duration());
}

void Sequence::runCompletion() const {
    // Called through a copy, so the action may itself replace `onComplete_`.
    if (auto action = onComplete_) action();
}

// ---- the tweens inside --------------------------------------------------------------------

int Sequence::killTweensOf(const EntityRef& target, bool complete) {
    // A killed tween keeps its place: `duration` still counts it and later items don't move up.
    // `killed_` outlasts `rewind`, so `stepTo` passes over it in later passes too.
    int killed = 0;
    size_t n = items_.size();
    for (size_t i = 0; i < n; ++i) {
        Tween* tween = items_[i].tween.get();
        if (!tween || items_[i].done || tween->killed_ || !(tween->target_ == target)) continue;
        ++killed;
        // Both flags are set before the completion runs, so a nested call skips this tween.
        tween->killed_ = true;
        items_[i].done = true;
        if (complete && tween->jumpToEnd()) tween->runCompletion();
    }
    return killed;
}

// Counts what is still to finish in the current pass; in a looping sequence, finished tweens count
// again after `rewind`.
int Sequence::countTweensOf(const EntityRef& target) const {
    int n = 0;
    for (const Item& item : items_)
        if (item.tween && !item.done && !item.tween->killed_ && item.tween->target_ == target) ++n;
    return n;
}

Tween* Sequence::findTween(TweenId id) const {
    for (const Item& item : items_)
        if (item.tween && item.tween->id_ == id && !item.done && !item.tween->killed_) return item.tween.get();
    return nullptr;
}

}  // namespace lh
