#pragma once
#include "platform/scene/Behaviour.h"

namespace lh {

/// The score on the screen gives a small hop when it rises, so a point is felt as well as read.
/// Points that come together (a landing and the markers it jumped) make one hop; a score that
/// falls (a new run) makes none.
class ScorePop : public Behaviour {
public:
    /// How much larger the score is at the top of its hop, and how long the hop lasts.
    float popScale = 1.12f;
    float popSeconds = 0.18f;

    void start() override;
    void lateUpdate() override;

private:
    void pop();
    int shown_ = 0;

public:
    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("popScale", &ScorePop::popScale).field("popSeconds", &ScorePop::popSeconds);
    }
};

}  // namespace lh
