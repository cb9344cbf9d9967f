#pragma once
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace lh {

class UiRect;

/// The "new high score" cheer: a text that pops up where it was created in the world, climbs
/// and fades, then removes itself. The entity stays in world units (it is created at the frog)
/// and the text element on its canvas is put on the entity's screen point every frame, so the
/// text keeps to its spot in the pond while the camera moves, mirrored view included. Near a
/// side of the screen it is held inside it, whole.
class HighTextScript : public Behaviour {
public:
    /// The text element placed on the screen point of this entity.
    Ref<UiRect> text;
    /// World units the text climbs over its life.
    float rise = 1.2f;
    /// Seconds from appearing to gone.
    float duration = 1.6f;
    /// Share of the life spent fully visible before the fade begins.
    float holdShare = 0.55f;
    /// Scale the text pops from.
    float popFrom = 0.4f;

    void awake() override;
    void lateUpdate() override;

private:
    void followCamera();

public:
    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("text", &HighTextScript::text)
            .field("rise", &HighTextScript::rise)
            .field("duration", &HighTextScript::duration)
            .field("holdShare", &HighTextScript::holdShare)
            .field("popFrom", &HighTextScript::popFrom);
    }
};

}  // namespace lh
