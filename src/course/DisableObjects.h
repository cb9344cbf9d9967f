#pragma once
#include <vector>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace lh {

/// A trigger area that tidies up behind the frog: when the frog enters it, the listed entities
/// are switched off. Only what lies wholly behind the frog goes; an entity that still reaches
/// the frog's x or beyond stays, so a switch placed or listed carelessly can never take away
/// the course ahead. A listed chunk is handed to the spawner, which frees it once far behind.
class DisableObjects : public Behaviour {
public:
    std::vector<EntityRef> instances;

    void onTriggerEnter(Collider& other) override;

private:
    void switchOff(Entity& e, float frogX);

public:
    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("instances", &DisableObjects::instances);
    }
};

/// The furthest x an entity's tree reaches, world units: its entities' positions and the
/// bounding circles of their colliders, inactive parts included.
float rightmostReach(const Entity& e);

}  // namespace lh
