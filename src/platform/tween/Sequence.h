#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/scene/Handle.h"
#include "platform/tween/Tween.h"

namespace lh {

class Entity;
class TweenManager;

/// A timeline of tweens, waits and callbacks on one target entity, made by the
/// `TweenManager`. Tweens put into a sequence belong to it from then on and no longer run on
/// their own; their delays hold within the sequence and endless loops count as one pass.
/// Each tween reads its start value when the sequence reaches it, so a tween appended after
/// another starts where that one ended.
class Sequence {
public:
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;

    /// Starts `tween` at the end of everything added so far.
    Sequence& append(Tween& tween);
    /// A wait of `seconds` at the end of everything added so far.
    Sequence& appendInterval(float seconds);
    /// Starts `tween` at `atTime` seconds into the sequence, whatever else runs then.
    Sequence& insert(float atTime, Tween& tween);
    /// Starts `tween` together with the item added last.
    Sequence& join(Tween& tween);
    /// Calls `action` at the end of everything added so far.
    Sequence& appendCallback(std::function<void()> action);
    /// Calls `action` at `atTime` seconds into the sequence.
    Sequence& insertCallback(float atTime, std::function<void()> action);
    /// Runs once, when the last pass ends (not when killed without completion).
    Sequence& onComplete(std::function<void()> action);
    /// Seconds before the sequence starts.
    Sequence& delay(float seconds);
    /// `count` passes in all (1 = play once); −1 loops until killed. Every pass replays the
    /// tweens from the start values they read in the first pass.
    Sequence& loops(int count);

    TweenId id() const { return id_; }
    /// The target, or nullptr once it is gone.
    Entity* target() const { return target_.get(); }
    /// One pass, seconds: where the last item ends.
    float duration() const;

private:
    friend class TweenManager;

    struct Item {
        double at = 0;
        double length = 0;              // waits only
        std::unique_ptr<Tween> tween;   // or
        std::function<void()> callback; // or neither: a wait
        bool done = false;              // in the current pass
    };

    Sequence(TweenManager& manager, TweenId id, const Entity& target);

    Tween::Step advance(double dt);
    /// Plays the rest of the current pass at once. False if the target is gone.
    bool jumpToEnd();
    void runCompletion() const;
    /// Kills (or completes) the tweens inside that target `target`; their count.
    int killTweensOf(const EntityRef& target, bool complete);
    int countTweensOf(const EntityRef& target) const;
    Tween* findTween(TweenId id) const;

    void add(double at, Tween& tween);
    double end(const Item& item) const;
    bool playTo(double time);
    void stepTo(double time);
    void rewind();
    bool stopped() const { return killed_ || !target_.get(); }

    TweenManager* manager_;
    TweenId id_;
    EntityRef target_;
    std::vector<Item> items_;  // in the order they were added
    double lastStart_ = 0;     // where `join` puts its tween
    double delay_ = 0;
    int loops_ = 1;
    int passesDone_ = 0;
    double passStart_ = 0;     // sequence time at which the current pass began
    double elapsed_ = 0;       // since the first advance, delay included
    double position_ = 0;      // time reached in the current pass
    bool killed_ = false;
    std::function<void()> onComplete_;
};

}  // namespace lh
