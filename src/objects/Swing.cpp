#include "objects/Swing.h"

#include <cmath>
#include <numbers>

#include "platform/scene/Entity.h"
#include "platform/scene/Services.h"
#include "platform/time/FrameTime.h"

namespace lh {

// angle(t) = MaxAngleDeflection · sin(SpeedOfPendulum · t), t in seconds since the game started.
void Swing::update() {
    const double t = services().time->time;
    const double angle = MaxAngleDeflection * std::sin(t * SpeedOfPendulum);
    entity().setLocalRotation(static_cast<float>(angle));
}

float Swing::cycle() const {
    if (SpeedOfPendulum == 0 || MaxAngleDeflection == 0) return 0;
    return static_cast<float>(2 * std::numbers::pi / std::fabs(SpeedOfPendulum));
}

}  // namespace lh
