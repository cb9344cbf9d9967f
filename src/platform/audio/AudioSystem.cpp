/*
 * Holds the master gain shared by the backends and chooses which backend runs. Ducking moves that
 * gain a step per frame through `setMasterGain`, which clamps it and passes only real changes to
 * `applyMasterGain`. A device or capture that cannot open is replaced by `NullAudio`, so callers
 * get a working object either way.
 */
#include "platform/audio/AudioSystem.h"

#include <algorithm>

#include "platform/audio/CaptureAudio.h"
#include "platform/audio/NullAudio.h"
#include "platform/audio/OpenAlAudio.h"
#include "platform/core/Log.h"

namespace lh {

void AudioSystem::setMasterGain(float gain) {
    if (!(gain >= 0)) gain = 0;  // NaN too
    gain = std::min(gain, 1.0f);
    if (gain == masterGain_) return;
    masterGain_ = gain;
    applyMasterGain(gain);
}

void AudioSystem::duck(bool ducked, float dt) {
    const float target = ducked ? kDuckedGain : 1.0f;
    const float now = masterGain();
    if (now == target) return;
    // The full 0.75 range takes 0.4 s: a `dt` of 0.1 moves the gain by 0.1875, from 1 to 0.8125.
    // The min and max below stop it exactly on `target`, which lets the equality test above end
    // the ramp.
    const float step = (1.0f - kDuckedGain) * dt / kDuckSeconds;
    setMasterGain(now < target ? std::min(target, now + step) : std::max(target, now - step));
}

std::unique_ptr<AudioSystem> makeAudioSystem(AudioMode mode, std::string waveFile) {
    std::string why;
    switch (mode) {
        case AudioMode::Null: return std::make_unique<NullAudio>();
        case AudioMode::Device:
            if (auto audio = OpenAlAudio::openDevice(&why)) return audio;
            debugLog::line("Audio: " + why + "; the game runs without sound.");
            return std::make_unique<NullAudio>();
        case AudioMode::Capture: {
            CaptureAudio::Options options;
            // `waveFile` is moved from here, so the emptiness test below has to read
            // `options.waveFile`.
            options.waveFile = std::move(waveFile);
            // A run captured to a file can be long; keeping it in memory too would only grow.
            options.keepInMemory = options.waveFile.empty();
            if (auto audio = CaptureAudio::open(options, &why)) return audio;
            debugLog::line("Audio: cannot capture the mix (" + why + "); the game runs without sound.");
            return std::make_unique<NullAudio>();
        }
    }
    return std::make_unique<NullAudio>();
}

}  // namespace lh
