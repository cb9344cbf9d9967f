/*
 * Compares the score with the one seen a frame earlier and, on a rise, tweens the entity's scale
 * up and back to rest.
 */
#include "course/ScorePop.h"

#include <cmath>
#include <numbers>

#include "platform/scene/Entity.h"
#include "platform/scene/Services.h"
#include "platform/tween/TweenManager.h"
#include "state/SessionData.h"

namespace lh {

void ScorePop::start() {
    shown_ = SessionData::statics(services()).score;
}

void ScorePop::lateUpdate() {
    const int score = SessionData::statics(services()).score;
    if (score > shown_) pop();
    // Taken on a fall too, so the next rise is measured from the lower score.
    shown_ = score;
}

void ScorePop::pop() {
    TweenManager* tweens = services().tweens;
    if (!tweens) return;
    // A hop still under way starts again from rest, so quick points never stack into a swell.
    tweens->kill(entity());
    entity().setLocalScale({1, 1, 1});
    const float grow = popScale - 1;
    tweens
        ->value(entity(), 0, 1, popSeconds,
                [e = entity().ref(), grow](float t) {
                    if (Entity* target = e.get()) {
                        // Half a sine wave: with popScale 1.12, s is 1 at t = 0, 1.12 at 0.5 and 1
                        // again at the end.
                        const float s = 1 + grow * std::sin(std::numbers::pi_v<float> * t);
                        target->setLocalScale({s, s, 1});
                    }
                })
        .onComplete([e = entity().ref()] {
            if (Entity* target = e.get()) target->setLocalScale({1, 1, 1});
        });
}

}  // namespace lh
