#pragma once
#include "platform/scene/ProgramState.h"
#include "platform/scene/Services.h"

namespace lh {

/// The two keys that help while building the course: space places one chunk, E sets the high
/// score to 0 and saves. Off unless the program is started with `--debug-keys`, since a player
/// on a desktop who leans on E would lose their best. Kept in the program state, so a restart
/// keeps the choice.
struct DebugKeys {
    bool enabled = false;
};

inline bool debugKeysOn(const Services& services) {
    return services.state && services.state->get<DebugKeys>().enabled;
}

}  // namespace lh
