#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioEventLog.h"
#include "platform/audio/AudioSystem.h"

namespace lh {

/// Plays nothing, yet keeps time like a real voice would (a voice stops playing once its
/// clip has run out at its pitch), and records every play and stop. Used headless, in tests,
/// and as the stand-in when no sound device can be opened.
class NullAudio final : public AudioSystem, public AudioEventLog {
public:
    ClipHandle createClip(std::string name, std::vector<float> monoSamples, int sampleRate) override;
    VoiceHandle createVoice() override;
    void setClip(VoiceHandle voice, ClipHandle clip) override;
    void setVolume(VoiceHandle voice, float volume) override;
    void setPitch(VoiceHandle voice, float pitch) override;
    void setLoop(VoiceHandle voice, bool loop) override;
    void play(VoiceHandle voice) override;
    void stop(VoiceHandle voice) override;
    bool isPlaying(VoiceHandle voice) const override;
    void destroyVoice(VoiceHandle voice) override;
    void update(uint64_t frame, float dt) override;
    AudioEventLog* eventLog() override { return this; }

    /// The frame that a play or stop made now is stamped with.
    uint64_t currentFrame() const { return lastFrame_ + 1; }
    size_t voiceCount() const { return voices_.size(); }

private:
    struct Clip {
        std::string name;
        double duration = 0;
    };
    struct Voice {
        uint32_t clip = 0;
        float volume = 1;
        float pitch = 1;
        bool loop = false;
        bool playing = false;
        double position = 0;  // seconds into the clip
    };
    Voice* voice(VoiceHandle h);

    std::vector<Clip> clips_;  // handle id = index + 1
    std::unordered_map<uint32_t, Voice> voices_;
    uint32_t nextVoice_ = 1;
    uint64_t lastFrame_ = 0;
};

}  // namespace lh
