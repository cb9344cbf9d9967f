#pragma once
#include <cstdint>
#include <optional>

#include "platform/core/Math.h"
#include "platform/scene/Handle.h"

namespace lh {

class Engine;
class AnchorBehavior;

/// The built-in player. It plays through the same input path as a person: a press on the
/// anchor's collider, a drag, a release; and it aims with the aim line's formula at the next
/// platform ahead of the frog.
class Autoplayer {
public:
    explicit Autoplayer(Engine& engine);
    /// Feeds this frame's pointer; the engine calls it before any handler runs.
    void beforeFrame(uint64_t frame);

    /// The pull that the aim line says lands the frog on `target` when launched from the hook
    /// at `hook`: direction (radians) and length. Exposed for tests and the chunk checker.
    struct Pull {
        float angle = 0;
        float length = 0;
        float error = 0;  // horizontal miss of the predicted landing, world units
    };
    static Pull aim(Vec2 hook, Vec2 target, float gravity, float maxPull);

private:
    enum class Phase { Waiting, Dragging, Holding, Released };
    std::optional<Vec2> nextLanding(const Vec2& frog) const;

    Engine* engine_;
    Phase phase_ = Phase::Waiting;
    EntityRef anchor_;
    int armedFrames_ = 0;
    int step_ = 0;
    Vec2 from_, to_;
};

}  // namespace lh
