#pragma once
#include "platform/scene/Behaviour.h"

namespace lh {

class TypeRegistry;

/// Swings its entity like a pendulum. The phase is the game's clock, so every swing with the
/// same speed moves in step with the others.
class Swing : public Behaviour {
public:
    void update() override;
    /// Seconds of one full swing there and back; 0 for a swing that does not swing.
    float cycle() const;

private:
    /// Amplitude, degrees.
    float MaxAngleDeflection = 30;
    /// Angular frequency, radians per second.
    float SpeedOfPendulum = 1;
    friend void registerObjectTypes(TypeRegistry& types);
};

}  // namespace lh
