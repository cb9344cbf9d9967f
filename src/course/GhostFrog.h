#pragma once
#include <optional>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "state/GhostPath.h"

namespace lh {

class EntityTemplate;
class Label;
class PlayerSpriteTemplate;
class Sprite;
class TypeRegistry;

/// The ghost of the day's best run: a faint frog that stands, frame by frame, where the frog of
/// that run stood, in the sprite it wore, behind the live frog. It has no body and no collider,
/// so nothing on the course can meet it; its score is shown in a corner.
class GhostFrog : public Behaviour {
public:
    /// The sprites the ghost wears (a plain frog, whatever skin either run wears).
    const PlayerSpriteTemplate* sprTemp = nullptr;
    /// The ghost's picture in the world, made at the start: a sprite and nothing else.
    const EntityTemplate* frog = nullptr;
    /// "GHOST 12" in a corner of the screen, shown while the ghost is.
    Ref<Label> scoreLabel;
    /// How faint the ghost is: the picture's opacity.
    float opacity = 0.38f;

    /// Follows `path` from the next frame on, its first sample then.
    void follow(GhostPath path);
    /// The frame of the path shown last (1 for the first), 0 before any.
    uint64_t frameShown() const { return frame_; }
    const GhostPath* path() const { return path_ ? &*path_ : nullptr; }
    /// The ghost's picture in the world.
    Sprite* sprite() const;

    void awake() override;
    void lateUpdate() override;

private:
    void hide();

    EntityRef frog_;
    std::optional<GhostPath> path_;
    uint64_t frame_ = 0;
    int32_t shownScore_ = -1;

public:
    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("sprTemp", &GhostFrog::sprTemp)
            .field("frog", &GhostFrog::frog)
            .field("scoreLabel", &GhostFrog::scoreLabel)
            .field("opacity", &GhostFrog::opacity);
    }
};

}  // namespace lh
