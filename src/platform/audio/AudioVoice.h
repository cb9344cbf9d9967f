#pragma once
#include "platform/audio/AudioSystem.h"
#include "platform/scene/Component.h"

namespace lh {

struct AudioClip;

/// A playback voice on an entity: one clip with its own volume, pitch and loop flag.
/// The fields may be set at any time; `play` hands them to the backend. Without an audio
/// system in the scene's services every call does nothing. Deactivating the entity leaves a
/// playing voice playing; destroying the entity ends it.
class AudioVoice final : public Component {
public:
    const AudioClip* clip = nullptr;
    float volume = 1;
    float pitch = 1;
    bool loop = false;

    ~AudioVoice() override;

    /// Plays the clip from the beginning, also when it is already playing.
    void play();
    void stop();
    bool isPlaying() const;
    /// Takes effect at once, on a playing voice too.
    void setPitch(float p);
    /// A clip that was still being made has come: a voice asked to play it, and not stopped
    /// since, starts now.
    void clipArrived(const AudioClip* arrived);

    void awake() override;
    void onDestroy() override;

private:
    void sync();
    void release();

    AudioSystem* audio_ = nullptr;
    VoiceHandle voice_;
    ClipHandle boundClip_;
    bool waiting_ = false;  // asked to play a clip the audio system does not have yet

public:
    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("clip", &AudioVoice::clip)
            .field("volume", &AudioVoice::volume)
            .field("pitch", &AudioVoice::pitch)
            .field("loop", &AudioVoice::loop);
    }
};

}  // namespace lh
