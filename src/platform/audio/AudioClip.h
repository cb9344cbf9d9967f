#pragma once
#include <string>
#include <vector>

#include "platform/assets/DataAsset.h"
#include "platform/audio/AudioSystem.h"

namespace lh {

/// A sound ready to play: mono samples, their rate, and the backend's copy of them.
struct AudioClip {
    std::string name;
    std::vector<float> samples;
    int sampleRate = 44100;
    ClipHandle handle;  ///< zero until the clip is given to an audio system

    float duration() const { return sampleRate > 0 ? static_cast<float>(samples.size()) / sampleRate : 0.0f; }
};

/// Data names clips as "sounds/<name>" (an entry of the sound table).
template <>
struct IsAsset<AudioClip> : std::true_type {};

}  // namespace lh
