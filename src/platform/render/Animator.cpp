/*
 * Plays named clips on an entity by keeping an index into the states, a time within the clip and a
 * few flags. `play` sets these and poses the entity at time 0; `advance` then turns each step into
 * a span of clip time, fires the events in that span and applies the pose at its end. Events run
 * first and may call `play` themselves, so `advance` gives up its own time and pose whenever
 * `fireEvents` reports a switch or an inactive entity.
 */
#include "platform/render/Animator.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Entity.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"

namespace lh {

namespace {
// Has static lifetime because `currentState` returns a reference to it.
const std::string kNoState;
}

void Animator::onEnable() {
    if (states.empty()) return;
    if (defaultState.empty())
        play(states.front().name);
    else
        play(defaultState);
}

// Null before the first play, and also when `states` has since shrunk below the index.
const AnimatorState* Animator::state() const {
    return current_ >= 0 && current_ < static_cast<int>(states.size()) ? &states[current_] : nullptr;
}

const std::string& Animator::currentState() const {
    const AnimatorState* s = state();
    return s ? s->name : kNoState;
}

bool Animator::play(std::string_view name) {
    for (size_t i = 0; i < states.size(); ++i) {
        if (states[i].name != name) continue;
        current_ = static_cast<int>(i);
        time_ = 0;
        // Events at time 0 are not fired here but by the next `advance`, whose span then includes
        // its start.
        atStart_ = true;
        ended_ = false;
        // Counted even when the same state is replayed, which `current_` alone would not show.
        ++serial_;
        applyPose(states[i], 0);
        return true;
    }
    debugLog::line("Animator on " + entity().name() + ": no state \"" + std::string(name) + "\"");
    return false;
}

void Animator::advance(float dt) {
    const AnimatorState* s = state();
    // An ended clip no longer writes its pose, so other code may move the entity from then on.
    if (!s || ended_) return;
    const float length = s->clipLength();
    float from = time_;
    float to = time_ + dt * speed;
    // A looping clip of length 0 takes the path below, since subtracting 0 would never bring `to`
    // under the end.
    if (s->loop && length > 0) {
        // Each pass over the clip's end fires the rest of that pass, then starts the next at 0.
        while (to >= length) {
            // With length 1, time 0.9 and a step of 0.2, this fires 0.9 < t <= 1 and the call
            // after the loop fires 0 <= t <= 0.1.
            if (!fireEvents(*s, from, length, atStart_)) return;
            atStart_ = true;
            from = 0;
            to -= length;
        }
        if (!fireEvents(*s, from, to, atStart_)) return;
        atStart_ = false;
        time_ = to;
        applyPose(*s, time_);
        return;
    }
    const bool finished = to >= length;
    if (finished) to = length;
    if (!fireEvents(*s, from, to, atStart_)) return;
    atStart_ = false;
    time_ = to;
    applyPose(*s, time_);
    if (!finished) return;
    // Time left over is dropped: the next state starts at 0 however far the step overshot.
    if (!s->next.empty())
        play(s->next);
    else
        ended_ = true;
}

// The start is normally excluded because the previous span already included it as its end;
// otherwise an event on the boundary would fire twice.
bool Animator::fireEvents(const AnimatorState& s, float from, float to, bool withFrom) {
    std::vector<const AnimationEvent*> due;
    for (const auto& e : s.events)
        if ((e.time > from || (withFrom && e.time >= from)) && e.time <= to) due.push_back(&e);
    // Stable, so events with equal times fire in the order the data lists them.
    std::stable_sort(due.begin(), due.end(), [](auto* a, auto* b) { return a->time < b->time; });
    const unsigned serial = serial_;
    for (const AnimationEvent* e : due) {
        // Copied: the operation may change this animator's states.
        AnimationEvent ev = *e;
        callOperation(ev);
        if (serial_ != serial || !entity().activeInHierarchy()) return false;
    }
    return true;
}

void Animator::callOperation(const AnimationEvent& ev) {
    TypeRegistry* types = services().types;
    if (!types) {
        debugLog::line("Animator on " + entity().name() + ": no type registry to call " + ev.operation);
        return;
    }
    for (const auto& c : entity().components()) {
        auto* b = c->asBehaviour();
        // `typeid(*b)` gives the behaviour's concrete class, under which its operations are looked
        // up.
        if (!b || !types->hasOp(typeid(*b), ev.operation)) continue;
        types->call(*b, ev.operation, ev.argument);
        return;
    }
    debugLog::line("Animator on " + entity().name() + ": no behaviour has the operation " + ev.operation);
}

void Animator::applyPose(const AnimatorState& s, float t) {
    Entity& e = entity();
    Sprite* sprite = e.get<Sprite>();
    if (sprite && !s.frames.empty()) {
        const AnimationFrame* shown = &s.frames.front();
        // Frames need not be sorted: the latest time not past `t` wins, and the later entry on a
        // tie. The first frame stands in while its own time is still ahead.
        for (const auto& f : s.frames)
            if (f.time <= t && f.time >= shown->time) shown = &f;
        sprite->picture = shown->picture;
    }
    // Curves apply in list order, so the last one on a property wins. Each axis case rereads the
    // vector, which keeps what an earlier curve wrote to the other axis.
    for (const auto& c : s.curves) {
        if (c.keys.empty()) continue;
        const float v = c.evaluate(t);
        switch (c.property) {
            case AnimatedProperty::PositionX: {
                Vec3 p = e.position();
                p.x = v;
                e.setPosition(p);
                break;
            }
            case AnimatedProperty::PositionY: {
                Vec3 p = e.position();
                p.y = v;
                e.setPosition(p);
                break;
            }
            case AnimatedProperty::LocalPositionX: {
                Vec3 p = e.localPosition();
                p.x = v;
                e.setLocalPosition(p);
                break;
            }
            case AnimatedProperty::LocalPositionY: {
                Vec3 p = e.localPosition();
                p.y = v;
                e.setLocalPosition(p);
                break;
            }
            case AnimatedProperty::ScaleX: {
                Vec3 s3 = e.localScale();
                s3.x = v;
                e.setLocalScale(s3);
                break;
            }
            case AnimatedProperty::ScaleY: {
                Vec3 s3 = e.localScale();
                s3.y = v;
                e.setLocalScale(s3);
                break;
            }
            case AnimatedProperty::Rotation: e.setLocalRotation(v); break;
            case AnimatedProperty::Opacity: e.setOpacity(v); break;
            case AnimatedProperty::ColorA:
                if (sprite) sprite->color.a = v;
                break;
        }
    }
}

}  // namespace lh
