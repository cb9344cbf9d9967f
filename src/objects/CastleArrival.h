#pragma once
#include <string>
#include <vector>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace lh {

class EntityTemplate;

/// The end of the castle: the frog that reaches the keep is welcomed with a fanfare, banners
/// that unroll down the walls and a burst of confetti. It fires once per castle, for the living
/// frog only, and changes nothing but pictures and sound (the skin is the gate's business).
class CastleArrival : public Behaviour {
public:
    /// Rolled up (inactive) until the arrival.
    std::vector<EntityRef> banners;
    /// Burst at the trigger's place.
    const EntityTemplate* confetti = nullptr;
    /// A name of the sound table.
    std::string fanfare = "HighscoreSFX";

    /// How long a banner takes to unroll, and how far apart two start.
    static constexpr float kUnrollSeconds = 0.6f;
    static constexpr float kUnrollStagger = 0.12f;

    void onTriggerEnter(Collider& other) override;

private:
    void unroll(Entity& banner, float delay);

public:
    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("banners", &CastleArrival::banners)
            .field("confetti", &CastleArrival::confetti)
            .field("fanfare", &CastleArrival::fanfare);
    }
};

}  // namespace lh
