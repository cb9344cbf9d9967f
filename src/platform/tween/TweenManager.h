#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Math.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/Tween.h"

namespace lh {

class Entity;

/// Runs every tween and sequence; the engine advances it once per frame, after the timed
/// routines. Property tweens read their start value from the target when they start (after
/// their delay) and go from there to the end value given here. A tween whose target is gone
/// ends quietly: no write, no completion.
///
/// Completion actions, per-step actions and sequence callbacks may create and kill tweens
/// freely: a tween made during `update` first advances in the next one, and a killed tween is
/// only marked, so nothing is freed while it may still be running.
class TweenManager {
public:
    TweenManager();
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    /// Advances every tween by `dt` seconds and runs the completions that fall due: first the
    /// tweens that run on their own, in the order they were made, then the sequences.
    void update(float dt);

    // --- tweens of an entity's properties ---
    Tween& moveX(Entity& target, float x, float duration);
    Tween& moveY(Entity& target, float y, float duration);
    Tween& moveLocalY(Entity& target, float y, float duration);
    Tween& move(Entity& target, Vec3 position, float duration);
    Tween& scale(Entity& target, Vec3 scale, float duration);
    Tween& scale(Entity& target, float scale, float duration);
    /// World rotation about z, degrees; 0 → 360 turns once, it does not take a short cut.
    Tween& rotateZ(Entity& target, float degrees, float duration);
    /// The entity's own opacity, which everything under it is drawn with.
    Tween& opacity(Entity& target, float opacity, float duration);

    // --- free values, owned by `target` ---
    /// `setter` gets the colour every step, from `from` to `to`.
    Tween& colour(Entity& target, Color from, Color to, float duration, std::function<void(Color)> setter);
    Tween& value(Entity& target, float from, float to, float duration, std::function<void(float)> action);
    Tween& valueColor(Entity& target, Color from, Color to, float duration, std::function<void(Color)> action);

    /// An empty sequence on `target`; it starts at the next update.
    Sequence& sequence(Entity& target);

    // --- cancelling ---
    /// Ends every tween and sequence on `target`, and the tweens on it inside other
    /// sequences. complete = false: no completion runs; true: each jumps to its end value and
    /// runs its completion. Returns how many were ended.
    int kill(const Entity& target, bool complete = false);
    /// Ends one tween or sequence; false if it had already ended.
    bool kill(TweenId id, bool complete = false);
    /// Ends everything without completions; returns how many were running.
    int killAll();

    bool isActive(TweenId id) const;
    /// Tweens and sequences running on their own.
    int count() const;
    /// What `kill(target)` would end.
    int countFor(const Entity& target) const;

private:
    friend class Sequence;

    Tween& make(Entity& target, Tween::Property property, float duration, Tween::Values to);
    /// Takes a tween out of the running ones for a sequence; nullptr if it is not running.
    std::unique_ptr<Tween> adopt(Tween& tween);
    bool end(Tween& tween, bool complete);
    bool end(Sequence& sequence, bool complete);
    const Tween* findRunning(TweenId id) const;
    void compact();

    std::vector<std::unique_ptr<Tween>> tweens_;        // null once adopted by a sequence
    std::vector<std::unique_ptr<Sequence>> sequences_;
    TweenId nextId_ = 1;
    int busy_ = 0;  // > 0 while tweens or actions run: ended entries are freed afterwards
};

}  // namespace lh
