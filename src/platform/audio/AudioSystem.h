#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lh {

class AudioEventLog;

/// A clip the backend holds (a sound buffer). Zero is "no clip".
struct ClipHandle {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(ClipHandle, ClipHandle) = default;
};

/// One playback voice: a clip with its own volume, pitch and loop flag. Zero is "no voice".
struct VoiceHandle {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(VoiceHandle, VoiceHandle) = default;
};

enum class AudioMode {
    Device,   ///< the default sound device; silent (but working) when there is none
    Null,     ///< plays nothing, records every play and stop
    Capture,  ///< mixes for real, frame by frame, into memory and an optional wave file
};

/// The sound output the game talks to. Every call is safe with handles that are zero or
/// already destroyed: they do nothing.
class AudioSystem {
public:
    virtual ~AudioSystem() = default;
    AudioSystem() = default;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    /// Clips live as long as the audio system. `name` is what the event log calls a play of it.
    virtual ClipHandle createClip(std::string name, std::vector<float> monoSamples, int sampleRate) = 0;

    virtual VoiceHandle createVoice() = 0;
    /// Changing the clip of a playing voice stops it first.
    virtual void setClip(VoiceHandle voice, ClipHandle clip) = 0;
    virtual void setVolume(VoiceHandle voice, float volume) = 0;
    /// Playback rate: 2 plays an octave up and takes half as long. Applies to a playing voice too.
    virtual void setPitch(VoiceHandle voice, float pitch) = 0;
    virtual void setLoop(VoiceHandle voice, bool loop) = 0;
    /// Starts the voice's clip from the beginning, also when it is already playing.
    /// A voice without a clip does nothing.
    virtual void play(VoiceHandle voice) = 0;
    virtual void stop(VoiceHandle voice) = 0;
    virtual bool isPlaying(VoiceHandle voice) const = 0;
    virtual void destroyVoice(VoiceHandle voice) = 0;

    /// Called once per frame by the engine, at the end of frame `frame` (counted from 1, as
    /// FrameTime::frameCount), after every behaviour has run. Plays and stops made since the
    /// previous call belong to `frame`; the capture mixes the frame's `dt` seconds here.
    virtual void update(uint64_t frame, float dt) = 0;

    /// The record of plays and stops, for backends that keep one (null and capture), else null.
    virtual AudioEventLog* eventLog() { return nullptr; }

    /// Scales everything the game plays, 0 to 1 (1: as mixed).
    void setMasterGain(float gain);
    float masterGain() const { return masterGain_; }
    /// Called every frame of `dt` seconds: while `ducked`, everything steps back to
    /// `kDuckedGain`, and comes back as gently once it is not, never a jump in loudness (the
    /// engine ducks while something else, an advertisement, has the screen and the ears).
    void duck(bool ducked, float dt);
    /// Loudness while ducked, and how long the step down (or back up) takes, seconds.
    static constexpr float kDuckedGain = 0.25f;
    static constexpr float kDuckSeconds = 0.4f;

protected:
    virtual void applyMasterGain(float) {}

private:
    float masterGain_ = 1;
};

/// Picks the backend. `waveFile` (capture only) receives the mix as it is rendered; with an
/// empty name the capture keeps the mix in memory only. Device and capture modes fall back to
/// a silent backend, with one debug-log line, when they cannot open.
std::unique_ptr<AudioSystem> makeAudioSystem(AudioMode mode, std::string waveFile = {});

}  // namespace lh
