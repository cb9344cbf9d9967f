#pragma once
#include <string>

#include "platform/core/Color.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace lh {

/// The light of the pond after the castle: as the frog travels on, the afternoon turns to dusk,
/// night (stars, a moon, fireflies, darker water), dawn and day again, once every
/// CoursePlace::kChunksPerLap chunks, so a picture of a run tells how far it got. Only
/// pictures change: a wash over the backdrops (`veil`), the night sky over the day's, the moon,
/// the fireflies, and the tint of each chunk's water. Platforms and creatures keep their
/// colours, so what can be landed on stands out in every light.
class TimeOfDay : public Behaviour {
public:
    /// A sprite over every backdrop and under the platforms; its tint is the light's wash.
    EntityRef veil;
    /// Shown over the day sky at dusk and at dawn.
    EntityRef duskSky;
    /// Shown over the day sky (and the dusk's) as the night comes.
    EntityRef nightSky;
    EntityRef moon;
    /// A looping particle stream, on while it is dark enough for fireflies.
    EntityRef fireflies;
    /// The name of the water under each chunk, tinted with the light.
    std::string water = "Water";

    /// The light at `phase` of a lap, 0 to 1 (0 and 1 are the same late afternoon).
    struct Light {
        Color wash;       // over the backdrops, alpha = strength
        float night = 0;  // 0 by day, 1 at the darkest
        float dusk = 0;   // how much of the warm sky of dusk and dawn shows
        Color waterTint;  // multiplies the water's picture

        bool operator==(const Light&) const = default;
    };
    static Light lightAt(float phase);
    /// Before the castle, and by day: nothing washed, no night.
    static Light daylight();

    void start() override;
    void lateUpdate() override;

private:
    void show(const Light& light);
    bool fliesOn_ = false;
    // What was shown last: a frog at rest on a course that has not grown needs no new tint.
    Light shown_;
    int shownChunks_ = -1;

public:
    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("veil", &TimeOfDay::veil)
            .field("duskSky", &TimeOfDay::duskSky)
            .field("nightSky", &TimeOfDay::nightSky)
            .field("moon", &TimeOfDay::moon)
            .field("fireflies", &TimeOfDay::fireflies)
            .field("water", &TimeOfDay::water);
    }
};

}  // namespace lh
