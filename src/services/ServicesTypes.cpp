#include "services/ServicesTypes.h"

#include "platform/assets/TypeRegistry.h"
#include "platform/audio/AudioClip.h"
#include "platform/ui/Button.h"
#include "services/AdsManager.h"
#include "services/AudioManager.h"

namespace lh {

void registerServicesTypes(TypeRegistry& types) {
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
    types.add<AdsManager>("AdsManager")
        .field("aimButton", &AdsManager::aimButton)
        .op("PlayRewardedAd", &AdsManager::PlayRewardedAd);
}

}  // namespace lh
