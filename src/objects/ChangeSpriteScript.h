#pragma once
#include "platform/scene/Behaviour.h"

namespace lh {

/// An area near a hazard where the frog looks frightened: while it is inside, its idle and
/// falling pictures are the frightened ones. Nothing here turns them back; the next counted
/// landing and the next copy of the sprite set do.
class ChangeSpriteScript : public Behaviour {
public:
    void onTriggerEnter(Collider& other) override;
    void onTriggerStay(Collider& other) override;

private:
    void frighten(Collider& other);
};

}  // namespace lh
