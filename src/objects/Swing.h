#pragma once
#include "platform/scene/Behaviour.h"

namespace lh {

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

public:
    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("MaxAngleDeflection", &Swing::MaxAngleDeflection).field("SpeedOfPendulum", &Swing::SpeedOfPendulum);
    }
};

}  // namespace lh
