#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace lh {

struct AudioClip;
class AudioVoice;

/// One entry of the sound table.
struct Sound : Object {
    /// The name Play, PlayPitch and Stop look it up by.
    std::string name;
    const AudioClip* clip = nullptr;
    // Left out in the data, volume, pitch and loop come from the clip's row of the sound table,
    // where the levels are balanced against each other.
    /// The gain, a factor (1 = as recorded); below 0 when left out.
    float volume = -1;
    /// The playback speed, a factor (1 = as recorded); below 0 when left out.
    float pitch = -1;
    bool loop = false;
    /// `loop` was given in the data.
    bool loopSet = false;
    AudioVoice* source = nullptr;  // made by the manager, never set in data

    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("name", &Sound::name)
            .field("clip", &Sound::clip)
            .field("volume", &Sound::volume)
            .field("pitch", &Sound::pitch)
            .property("loop", [](Sound& s, bool loop) {
                s.loop = loop;
                s.loopSet = true;
            });
    }
};

/// The game's only way to make sound: plays, re-pitches or stops a sound by its name, gated by
/// the "isSFX" and "isMUSIC" settings. One manager lives for the whole program; a manager made
/// by a later scene load removes itself.
class AudioManager : public Behaviour {
public:
    /// The pitch range of the effects that repeat often (thuds, coins, hurt), as factors of the
    /// recording's speed that stand in for the sound's own pitch: enough variety that they never
    /// sound quite the same twice.
    static constexpr float kVariedPitchMin = 0.9f;
    static constexpr float kVariedPitchMax = 1.1f;

    /// The sound table, looked up by name.
    std::vector<Sound> sounds;

    /// The surviving manager, or null before the first one is created.
    static AudioManager* instance(Services& services);

    void Play(std::string_view name);
    void PlayPitch(std::string_view name, float pitchMin, float pitchMax);
    void Stop(std::string_view name);

    void awake() override;
    void start() override;

private:
    Sound* findSound(std::string_view name);
    bool effectsOff();

public:
    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("sounds", &AudioManager::sounds);
    }
};

}  // namespace lh
