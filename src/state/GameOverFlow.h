#pragma once
#include <typeinfo>

#include "platform/scene/Behaviour.h"

namespace lh {

class Entity;

/// The game-over flow as the floors under the course see it: the frog's body and the hazards
/// open the game-over screen through it, and the frog and the hazards find the group of death
/// triggers that is switched off while the camera settles after a continue. The course's
/// `ResetGameScript` is the one implementation; it is found in the scene as this class.
class GameOverFlow : public Behaviour {
public:
    /// Opens the game-over screen.
    virtual void SetOverScreen() = 0;
    /// The parent of every death trigger, or nullptr.
    virtual Entity* deathTriggerGroup() const = 0;

    const std::type_info* alsoFoundAs() const override { return &typeid(GameOverFlow); }
};

}  // namespace lh
