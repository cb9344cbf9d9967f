/*
 * Simulates voices without sound: each clip is reduced to a name and a length, and update moves
 * the playing voices along by frame time and pitch. Plays and stops go to the event log, stamped
 * with the frame after the last update.
 */
#include "platform/audio/NullAudio.h"

#include <algorithm>
#include <cmath>

namespace lh {

ClipHandle NullAudio::createClip(std::string name, std::vector<float> monoSamples, int sampleRate) {
    // 22050 samples at 44100 Hz last 0.5 s; a rate of zero or less gives length 0.
    double duration = sampleRate > 0 ? static_cast<double>(monoSamples.size()) / sampleRate : 0.0;
    clips_.push_back({std::move(name), duration});
    return ClipHandle{static_cast<uint32_t>(clips_.size())};
}

VoiceHandle NullAudio::createVoice() {
    uint32_t id = nextVoice_++;
    voices_.emplace(id, Voice{});
    return VoiceHandle{id};
}

NullAudio::Voice* NullAudio::voice(VoiceHandle h) {
    auto it = voices_.find(h.id);
    return it == voices_.end() ? nullptr : &it->second;
}

void NullAudio::setClip(VoiceHandle h, ClipHandle clip) {
    Voice* v = voice(h);
    if (!v) return;
    if (clip.id > clips_.size()) clip = {};
    // Setting the same clip again lets it play on. Switching to no clip also ends playing, so
    // update can index clips_ with clip - 1.
    if (v->clip != clip.id) v->playing = false;
    v->clip = clip.id;
}

void NullAudio::setVolume(VoiceHandle h, float volume) {
    if (Voice* v = voice(h)) v->volume = volume;
}

void NullAudio::setPitch(VoiceHandle h, float pitch) {
    if (Voice* v = voice(h)) v->pitch = pitch;
}

void NullAudio::setLoop(VoiceHandle h, bool loop) {
    if (Voice* v = voice(h)) v->loop = loop;
}

void NullAudio::play(VoiceHandle h) {
    Voice* v = voice(h);
    if (!v || v->clip == 0) return;
    v->playing = true;
    v->position = 0;
    record(AudioEvent::Kind::Play, clips_[v->clip - 1].name, v->pitch, currentFrame());
}

void NullAudio::stop(VoiceHandle h) {
    Voice* v = voice(h);
    if (!v || v->clip == 0) return;
    v->playing = false;
    record(AudioEvent::Kind::Stop, clips_[v->clip - 1].name, v->pitch, currentFrame());
}

bool NullAudio::isPlaying(VoiceHandle h) const {
    auto it = voices_.find(h.id);
    return it != voices_.end() && it->second.playing;
}

void NullAudio::destroyVoice(VoiceHandle h) { voices_.erase(h.id); }

void NullAudio::update(uint64_t frame, float dt) {
    lastFrame_ = frame;
    for (auto& [id, v] : voices_) {
        if (!v.playing) continue;
        double duration = clips_[v.clip - 1].duration;
        v.position += static_cast<double>(dt) * std::max(v.pitch, 0.0f);
        if (v.position < duration) continue;
        // The overshoot is kept: 0.6 s into a 0.5 s loop becomes 0.1 s. A clip of length 0 stops
        // even when looped, as fmod by zero gives NaN.
        if (v.loop && duration > 0)
            v.position = std::fmod(v.position, duration);
        else
            v.playing = false;
    }
}

}  // namespace lh
