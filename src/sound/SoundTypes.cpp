/*
 * Registers the sound table's entry type and the audio manager under their data names.
 */
#include "sound/SoundTypes.h"

#include "platform/assets/TypeRegistry.h"
#include "platform/audio/AudioClip.h"
#include "platform/scene/Scene.h"
#include "sound/AudioManager.h"

namespace lh {

void registerSoundTypes(TypeRegistry& types) {
    types.add<Sound>("Sound");
    types.add<AudioManager>("AudioManager");
}

}  // namespace lh
