/*
 * Owns the running tweens and sequences, steps them, and ends them by id or by target. Property
 * and value tweens are built by make, which appends to tweens_; update then seeks each one at its
 * own elapsed time and advances the sequences by the frame's step. Ending an entry only sets
 * killed_: update, kill and killAll raise busy_ through a BusyScope, and compact erases the marked
 * entries when the outermost scope closes. Until then a loop can meet killed entries or emptied
 * tween slots and has to skip them.
 */
#include "platform/tween/TweenManager.h"

#include <algorithm>

#include "platform/scene/Entity.h"

namespace lh {

namespace {
// Holds the manager busy for a scope, so actions that run inside cannot free a tween that is
// still on the call stack.
class BusyScope {
public:
    BusyScope(int& depth, std::function<void()> onLast) : depth_(depth), onLast_(std::move(onLast)) { ++depth_; }
    ~BusyScope() {
        // With update at depth 1, a kill called from an action goes to 2 and back to 1 without
        // compacting; only the exit of update reaches 0 and frees the ended entries.
        if (--depth_ == 0) onLast_();
    }
    // A copy would lower the depth twice for a single raise.
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    int& depth_;
    std::function<void()> onLast_;
};
}  // namespace

TweenManager::TweenManager() = default;
TweenManager::~TweenManager() = default;

// ---- making -------------------------------------------------------------------------------

Tween& TweenManager::make(Entity& target, Tween::Property property, float duration, Tween::Values to) {
    // The constructor is private, so std::make_unique could not call it. Tweens and sequences draw
    // from the same counter, so an id matches at most one of them.
    auto tween = std::unique_ptr<Tween>(new Tween(nextId_++, target, property, duration));
    tween->to_ = to;
    // Stays valid when the vector grows, since only the owning pointers move, not the tween.
    Tween& ref = *tween;
    tweens_.push_back(std::move(tween));
    return ref;
}

Tween& TweenManager::moveX(Entity& target, float x, float duration) {
    return make(target, Tween::Property::PositionX, duration, {x, 0, 0, 0});
}

Tween& TweenManager::moveY(Entity& target, float y, float duration) {
    return make(target, Tween::Property::PositionY, duration, {y, 0, 0, 0});
}

Tween& TweenManager::moveLocalY(Entity& target, float y, float duration) {
    return make(target, Tween::Property::LocalPositionY, duration, {y, 0, 0, 0});
}

Tween& TweenManager::move(Entity& target, Vec3 position, float duration) {
    return make(target, Tween::Property::Position, duration, {position.x, position.y, position.z, 0});
}

Tween& TweenManager::scale(Entity& target, Vec3 scale, float duration) {
    return make(target, Tween::Property::LocalScale, duration, {scale.x, scale.y, scale.z, 0});
}

Tween& TweenManager::scale(Entity& target, float scale, float duration) {
    return make(target, Tween::Property::LocalScale, duration, {scale, scale, scale, 0});
}

Tween& TweenManager::rotateZ(Entity& target, float degrees, float duration) {
    return make(target, Tween::Property::RotationZ, duration, {degrees, 0, 0, 0});
}

Tween& TweenManager::opacity(Entity& target, float opacity, float duration) {
    return make(target, Tween::Property::Opacity, duration, {opacity, 0, 0, 0});
}

Tween& TweenManager::colour(Entity& target, Color from, Color to, float duration,
                            std::function<void(Color)> setter) {
    return valueColor(target, from, to, duration, std::move(setter));
}

Tween& TweenManager::value(Entity& target, float from, float to, float duration,
                           std::function<void(float)> action) {
    Tween& t = make(target, Tween::Property::Value, duration, {to, 0, 0, 0});
    t.from_ = {from, 0, 0, 0};
    t.fromGiven_ = true;
    t.valueAction_ = std::move(action);
    return t;
}

Tween& TweenManager::valueColor(Entity& target, Color from, Color to, float duration,
                                std::function<void(Color)> action) {
    Tween& t = make(target, Tween::Property::Colour, duration, {to.r, to.g, to.b, to.a});
    t.from_ = {from.r, from.g, from.b, from.a};
    t.fromGiven_ = true;
    t.colourAction_ = std::move(action);
    return t;
}

Sequence& TweenManager::sequence(Entity& target) {
    auto s = std::unique_ptr<Sequence>(new Sequence(*this, nextId_++, target));
    Sequence& ref = *s;
    sequences_.push_back(std::move(s));
    return ref;
}

// Matches by address among the tweens that run on their own, so one that already sits inside a
// sequence is not found and gives nullptr. On success the caller becomes the owner, and a later
// compact drops the null slot.
std::unique_ptr<Tween> TweenManager::adopt(Tween& tween) {
    for (auto& slot : tweens_)
        if (slot.get() == &tween) {
            if (tween.killed_) return nullptr;
            // The slot stays (empty) so that an update walking the list keeps its place.
            return std::move(slot);
        }
    return nullptr;
}

// ---- running ------------------------------------------------------------------------------

void TweenManager::update(float dt) {
    // An action that advanced the tweens again would replay a part of this frame.
    if (busy_ > 0) return;
    BusyScope busy(busy_, [this] { compact(); });
    // A negative or NaN dt counts as 0. Tweens are still sought then, so one without length or
    // delay finishes even in a frame of 0 seconds.
    double step = dt > 0 ? dt : 0;

    // Only what existed when the frame began: a tween made by an action starts next frame.
    size_t tweenCount = tweens_.size();
    // Goes by index because an action may append a tween and reallocate the vector. Nothing is
    // erased while busy_ is raised, so each index keeps its entry.
    for (size_t i = 0; i < tweenCount; ++i) {
        Tween* t = tweens_[i].get();
        if (!t || t->killed_) continue;
        t->elapsed_ += step;
        Tween::Step s = t->seek(t->elapsed_);
        // When the tween's own action killed it during seek, end has already settled whether its
        // completion runs; going on here could run it a second time or against the caller's wish.
        if (s == Tween::Step::Playing || t->killed_) continue;
        // Marked before the completion runs, so a completion that kills this id gets false and
        // cannot set itself off again. A tween whose target is gone is marked too, but completes
        // nothing.
        t->killed_ = true;
        if (s == Tween::Step::Finished) t->runCompletion();
    }

    size_t sequenceCount = sequences_.size();
    for (size_t i = 0; i < sequenceCount; ++i) {
        Sequence* s = sequences_[i].get();
        // No null check as in the loop above: adopt empties slots of tweens_ alone.
        if (s->killed_) continue;
        Tween::Step result = s->advance(step);
        if (result == Tween::Step::Playing || s->killed_) continue;
        s->killed_ = true;
        if (result == Tween::Step::Finished) s->runCompletion();
    }
}

// ---- cancelling ---------------------------------------------------------------------------

bool TweenManager::end(Tween& tween, bool complete) {
    if (tween.killed_) return false;
    // Set before the jump, so an action or completion that ends the same tween again is turned
    // away by the check above.
    tween.killed_ = true;
    if (complete && tween.jumpToEnd()) tween.runCompletion();
    return true;
}

bool TweenManager::end(Sequence& sequence, bool complete) {
    if (sequence.killed_) return false;
    // Still running while it plays to its end, so its own callbacks and tweens take effect.
    bool reachedEnd = complete && sequence.jumpToEnd();
    if (sequence.killed_) return true;  // something it ran killed it already
    sequence.killed_ = true;
    if (reachedEnd) sequence.runCompletion();
    return true;
}

int TweenManager::kill(const Entity& target, bool complete) {
    BusyScope busy(busy_, [this] { compact(); });
    EntityRef ref(&target);
    int n = 0;
    // Only what exists now: a completion run by this call may start new tweens on `target`.
    size_t tweenCount = tweens_.size();
    size_t sequenceCount = sequences_.size();
    for (size_t i = 0; i < tweenCount; ++i) {
        Tween* t = tweens_[i].get();
        if (t && !t->killed_ && t->target_ == ref && end(*t, complete)) ++n;
    }
    for (size_t i = 0; i < sequenceCount; ++i) {
        Sequence* s = sequences_[i].get();
        if (s->killed_) continue;
        if (s->target_ == ref) {
            if (end(*s, complete)) ++n;
        } else {
            // A sequence on another entity keeps running and loses only its tweens on this target.
            // With 2 free tweens on the target and 1 inside such a sequence the result is 3, while
            // a sequence on the target itself adds 1 whatever it holds.
            n += s->killTweensOf(ref, complete);
        }
    }
    return n;
}

bool TweenManager::kill(TweenId id, bool complete) {
    BusyScope busy(busy_, [this] { compact(); });
    // Returning straight from the match matters: a completion may append to tweens_, which would
    // invalidate the iterator of this loop.
    for (auto& t : tweens_)
        if (t && t->id_ == id) return end(*t, complete);
    for (size_t i = 0; i < sequences_.size(); ++i) {
        Sequence* s = sequences_[i].get();
        if (s->id_ == id) return end(*s, complete);
        if (s->killed_) continue;
        if (Tween* inner = s->findTween(id)) {
            // Marked done in its sequence through `killed_`, which the sequence checks.
            return end(*inner, complete);
        }
    }
    return false;
}

int TweenManager::killAll() {
    BusyScope busy(busy_, [this] { compact(); });
    int n = 0;
    for (auto& t : tweens_)
        if (t && !t->killed_) {
            t->killed_ = true;
            ++n;
        }
    // Tweens inside a sequence stop because update no longer advances it; they are not counted
    // separately.
    for (auto& s : sequences_)
        if (!s->killed_) {
            s->killed_ = true;
            ++n;
        }
    return n;
}

// Must run only at depth 0. Erasing earlier would shift the indices that update and kill are
// walking by and could free a tween whose action is still on the call stack.
void TweenManager::compact() {
    std::erase_if(tweens_, [](const std::unique_ptr<Tween>& t) { return !t || t->killed_; });
    std::erase_if(sequences_, [](const std::unique_ptr<Sequence>& s) { return s->killed_; });
}

// ---- queries ------------------------------------------------------------------------------

const Tween* TweenManager::findRunning(TweenId id) const {
    // An id belongs to one tween, so a killed match settles the answer without a look into the
    // sequences.
    for (const auto& t : tweens_)
        if (t && t->id_ == id) return t->killed_ ? nullptr : t.get();
    for (const auto& s : sequences_)
        if (!s->killed_)
            if (const Tween* inner = s->findTween(id)) return inner;
    return nullptr;
}

bool TweenManager::isActive(TweenId id) const {
    if (findRunning(id)) return true;
    // findRunning knows tweens, including those inside sequences, but not the ids of sequences
    // themselves.
    for (const auto& s : sequences_)
        if (s->id_ == id) return !s->killed_;
    return false;
}

int TweenManager::count() const {
    int n = 0;
    for (const auto& t : tweens_)
        if (t && !t->killed_) ++n;
    for (const auto& s : sequences_)
        if (!s->killed_) ++n;
    return n;
}

int TweenManager::countFor(const Entity& target) const {
    EntityRef ref(&target);
    int n = 0;
    for (const auto& t : tweens_)
        if (t && !t->killed_ && t->target_ == ref) ++n;
    for (const auto& s : sequences_) {
        if (s->killed_) continue;
        // Splits the cases the same way kill does, so the two have to change together.
        n += s->target_ == ref ? 1 : s->countTweensOf(ref);
    }
    return n;
}

}  // namespace lh
