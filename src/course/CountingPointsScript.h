#pragma once
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace lh {

/// The point marker on a platform: a trigger over the platform's top. The frog coming to rest
/// inside it (on a moving platform: merely being inside) counts the platform once: a point, the
/// respawn point moves to the checkpoint, every marker still left behind scores as jumped over,
/// the course grows ahead and falls away behind, and the marker removes itself.
class CountingPointsScript : public Behaviour {
public:
    /// Count at the first stay, whatever the frog's speed, and leave the respawn point alone.
    bool isMovingPlatform = false;

private:
    int chunksAhead(float frogX) const;
    /// Counted already: a marker counts once.
    bool isThisTriggered = false;

public:
    /// Where the frog comes back after a death once this platform is counted.
    EntityRef checkpoint;

    void CheckForPreviousPoints();

    void onTriggerStay(Collider& other) override;

    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("isMovingPlatform", &CountingPointsScript::isMovingPlatform)
            .field("isThisTriggered", &CountingPointsScript::isThisTriggered)
            .field("checkpoint", &CountingPointsScript::checkpoint);
    }
};

}  // namespace lh
