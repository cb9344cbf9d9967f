// A frog's source that reaches up to the course's game-over flow: the build must refuse it,
// since the frog's floor sees only the floors under it.
#include "course/ResetGameScript.h"

int layeringProbeUpperFloor() {
    return sizeof(lh::ResetGameScript) > 0;
}
