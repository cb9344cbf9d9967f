#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace lh {

/// The two window switches that frames of the screen-transition animations call, on the
/// entity of the animator that plays them.
class ChallengeTransition : public Behaviour {
public:
    /// The game's own window.
    EntityRef gameWind;
    /// The window of the skin challenges.
    EntityRef challengeWind;

    /// The game window comes back.
    void enableWindowBack();
    /// The challenges window takes the game window's place.
    void disableWindow();

    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("gameWind", &ChallengeTransition::gameWind).field("challengeWind", &ChallengeTransition::challengeWind);
    }
};

}  // namespace lh
