#include "objects/Swing.h"

#include <cmath>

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

}  // namespace lh
