#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/AnimationClip.h"
#include "platform/scene/Component.h"

namespace lh {

/// Plays one state at a time: flips its sprite's picture through the clip's frames, writes the
/// clip's property curves to its entity and calls the clip's events. Enabling it plays the
/// default state from the start. advanceAnimation moves it on every frame.
class Animator : public Component {
public:
    std::vector<AnimatorState> states;
    /// Played on enable; empty means the first state.
    std::string defaultState;
    /// Multiplies time.
    float speed = 1;

    /// Plays `state` from its start, even if it is the current one. False (and a debug-log
    /// line) for an unknown state; the current one then goes on.
    bool play(std::string_view state);
    /// The state playing (or holding its last pose); empty before any.
    const std::string& currentState() const;
    /// Seconds into the current state's clip.
    float stateTime() const { return time_; }
    /// False once a clip that does not loop has ended and had no next state.
    bool isPlaying() const { return current_ >= 0 && !ended_; }

    /// Moves the current clip on by `dt` seconds: events passed fire, then the pose is applied.
    void advance(float dt);

    void onEnable() override;

private:
    const AnimatorState* state() const;
    void applyPose(const AnimatorState& s, float t);
    /// Fires the events with from < time <= to (from <= time when `withFrom`); false when an
    /// event switched states.
    bool fireEvents(const AnimatorState& s, float from, float to, bool withFrom);
    void callOperation(const AnimationEvent& ev);

    int current_ = -1;
    float time_ = 0;
    bool atStart_ = false;  // events at the very start of the clip are still due
    bool ended_ = false;
    unsigned serial_ = 0;   // counts plays, so an event that switches states is noticed

public:
    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("states", &Animator::states)
            .field("defaultState", &Animator::defaultState)
            .field("speed", &Animator::speed);
    }
};

}  // namespace lh
