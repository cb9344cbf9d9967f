#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioSystem.h"

namespace lh {

/// Sound through OpenAL Soft: one AL buffer per clip, one AL source per voice. Sources are
/// head-relative at the listener with no distance model, so a voice's level is its volume.
class OpenAlAudio : public AudioSystem {
public:
    /// The default output device, or null with the reason in `whyNot`.
    static std::unique_ptr<OpenAlAudio> openDevice(std::string* whyNot);
    ~OpenAlAudio() override;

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
    /// A real device mixes on its own thread: nothing to do per frame.
    void update(uint64_t frame, float dt) override;

protected:
    void applyMasterGain(float gain) override;

protected:
    struct LoopbackFormat {
        int sampleRate = 44100;
        int channels = 1;     ///< 1 or 2
        bool float32 = true;  ///< else signed 16-bit
    };
    /// The default device (`loopback` empty) or a loopback device that mixes only when
    /// renderSamples is called. Check openError() afterwards: empty means it opened.
    explicit OpenAlAudio(const LoopbackFormat* loopback);
    const std::string& openError() const { return openError_; }

    /// Mixes the next `frames` sample frames into `out`, interleaved in the loopback format.
    void renderSamples(void* out, int frames);
    /// The name of the voice's clip, empty when it has none.
    const std::string& clipName(VoiceHandle voice) const;
    float pitchOf(VoiceHandle voice) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string openError_;
};

}  // namespace lh
