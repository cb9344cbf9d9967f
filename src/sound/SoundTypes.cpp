#include "sound/SoundTypes.h"

#include "platform/assets/TypeRegistry.h"
#include "platform/audio/AudioClip.h"
#include "platform/scene/Scene.h"
#include "sound/AudioManager.h"

namespace lh {

void registerSoundTypes(TypeRegistry& types) {
    types.add<Sound>("Sound")
        .field("name", &Sound::name)
        .field("clip", &Sound::clip)
        .field("volume", &Sound::volume)
        .field("pitch", &Sound::pitch)
        .property<bool>("loop", [](Sound& s, bool loop) {
            s.loop = loop;
            s.loopSet = true;
        });
    types.add<AudioManager>("AudioManager").field("sounds", &AudioManager::sounds);
}

}  // namespace lh
