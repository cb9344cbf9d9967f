/*
 * Plays sounds by name, with one voice on the manager's entity for each entry of the sound table.
 * awake settles which manager survives and builds the voices, start begins the theme, and later
 * calls find an entry by name and drive its voice. The reference to the surviving manager sits in
 * the program state, where later scenes find it. The theme goes through Play, so it sounds only
 * when both settings are 0.
 */
#include "sound/AudioManager.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioVoice.h"
#include "platform/audio/ClipLibrary.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/scene/ProgramState.h"
#include "platform/scene/Scene.h"
#include "platform/storage/SettingsStore.h"

namespace lh {

namespace {
struct AudioManagerStatics {
    Ref<AudioManager> instance;
};

// Any value other than 0 counts as off.
bool settingOff(Services& s, const char* key) { return s.settings && s.settings->getInt(key, 0) != 0; }
}  // namespace

AudioManager* AudioManager::instance(Services& services) {
    return services.state ? services.state->get<AudioManagerStatics>().instance.get() : nullptr;
}

void AudioManager::awake() {
    auto& statics = services().state->get<AudioManagerStatics>();
    if (statics.instance) {
        // A manager from an earlier scene load is alive and keeps the theme going.
        scene().destroy(&entity());
        return;
    }
    statics.instance = this;
    entity().keepAcrossReload();
    for (Sound& s : sounds) {
        const SoundEntry* row = s.clip && services().clips ? services().clips->entry(s.clip->name) : nullptr;
        auto& voice = entity().add<AudioVoice>();
        voice.clip = s.clip;
        // The entry's own value wins, then the clip's row, then 1. An entry left at -1 with a row
        // of 0.4 plays at 0.4; an explicit 0 stays 0.
        voice.volume = s.volume >= 0 ? s.volume : (row ? row->volume : 1.0f);
        voice.pitch = s.pitch >= 0 ? s.pitch : (row ? row->pitch : 1.0f);
        // False is a valid choice for loop, so loopSet and not the value tells whether the entry
        // decides.
        voice.loop = s.loopSet ? s.loop : (row && row->loop);
        s.source = &voice;
    }
}

void AudioManager::start() {
    if (!settingOff(services(), "isMUSIC")) Play("Theme");
}

Sound* AudioManager::findSound(std::string_view name) {
    // With duplicate names the first entry wins.
    for (Sound& s : sounds)
        if (s.name == name) return &s;
    debugLog::line("Sound: " + std::string(name) + "Not found!");
    return nullptr;
}

bool AudioManager::effectsOff() { return settingOff(services(), "isSFX"); }

void AudioManager::Play(std::string_view name) {
    if (effectsOff()) return;
    if (Sound* s = findSound(name); s && s->source) s->source->play();
}

void AudioManager::PlayPitch(std::string_view name, float pitchMin, float pitchMax) {
    if (effectsOff()) return;
    Sound* s = findSound(name);
    if (!s || !s->source) return;
    s->source->setPitch(services().random->range(pitchMin, pitchMax));
    s->source->play();
}

void AudioManager::Stop(std::string_view name) {
    // No setting is checked, so a sound can be stopped after effects were turned off.
    if (Sound* s = findSound(name); s && s->source) s->source->stop();
}

}  // namespace lh
