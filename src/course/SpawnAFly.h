#pragma once
#include "platform/scene/Behaviour.h"

namespace lh {

class EntityTemplate;

/// An invisible marker in a chunk that sometimes puts a fly at its place when it becomes
/// active, now and then the aviator. The fly is made a child of the marker's parent, so it
/// belongs to the chunk and goes with it.
class SpawnAFly : public Behaviour {
public:
    /// The roll, in [0, 100).
    int weight = 0;
    /// The lowest roll that makes a fly.
    int minimumRequirement = 70;
    const EntityTemplate* fly = nullptr;
    const EntityTemplate* aviator = nullptr;
    bool allowSpecialFlySpawn = false;
    /// The fly hovers at the marker instead of flying its figure-eight.
    bool disableMovement = false;

    void onEnable() override;

private:
    const EntityTemplate* choose();

public:
    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("weight", &SpawnAFly::weight)
            .field("minimumRequirement", &SpawnAFly::minimumRequirement)
            .field("fly", &SpawnAFly::fly)
            .field("aviator", &SpawnAFly::aviator)
            .field("allowSpecialFlySpawn", &SpawnAFly::allowSpecialFlySpawn)
            .field("disableMovement", &SpawnAFly::disableMovement);
    }
};

}  // namespace lh
