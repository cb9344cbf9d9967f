#pragma once
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace lh {

class Picture;

/// The last flight, left in sight: a small faint dot where the frog was every tenth of a second
/// of it, the earlier ones a little fainter, until the next launch wipes them. The player judges
/// the next pull against where the last one went. Hidden while the aim line is on, which shows
/// the coming flight itself. On the frog; the dots are entities of their own, so they stay where
/// they were drawn, and are drawn in the world, mirrored with it.
class FlightTrace : public Behaviour {
public:
    /// The dot's picture.
    const Picture* dot = nullptr;
    /// Opacity of the newest dot; the first of the flight is drawn at `fade` of it.
    float opacity = 0.45f;
    float fade = 0.5f;

    /// Dots in sight now.
    size_t dotCount() const { return shown_; }
    /// The `i`th dot's entity, from the start of the flight.
    Entity* dotAt(size_t i) const;

    void update() override;

private:
    void clear();
    void addDot(Vec3 at);
    EntityRef makeDot();

    std::vector<EntityRef> dots_;  // kept for the next flight, never destroyed by this
    size_t shown_ = 0;
    bool flying_ = false;
    float elapsed_ = 0;  // seconds of the flight so far
    Vec3 seat_;          // where the frog waited before it

public:
    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("dot", &FlightTrace::dot).field("opacity", &FlightTrace::opacity).field("fade", &FlightTrace::fade);
    }
};

}  // namespace lh
