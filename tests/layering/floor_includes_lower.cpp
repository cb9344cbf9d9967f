// A frog's source that includes the floors under it: the state a run keeps and the sound. It
// must build, or the probe that includes a floor above would pass for any reason at all.
#include "sound/AudioManager.h"
#include "state/SessionData.h"

int layeringProbeLowerFloor() {
    return sizeof(lh::SessionData) > 0 && sizeof(lh::AudioManager) > 0;
}
