/*
 * Mirrors the component's public fields into one backend voice. `awake` creates the voice, `play`
 * pushes the fields through `sync` before starting it, and `release` gives it back. A play asked
 * for before the clip has a handle is remembered in `waiting_` until `clipArrived` repeats it.
 */
#include "platform/audio/AudioVoice.h"

#include "platform/audio/AudioClip.h"
#include "platform/scene/Services.h"

namespace lh {

AudioVoice::~AudioVoice() { release(); }

void AudioVoice::awake() {
    audio_ = services().audio;
    if (audio_) voice_ = audio_->createVoice();
    sync();
}

void AudioVoice::onDestroy() { release(); }

// Runs from both `onDestroy` and the destructor; clearing the members makes the second call do
// nothing.
void AudioVoice::release() {
    if (audio_ && voice_) audio_->destroyVoice(voice_);
    voice_ = {};
    audio_ = nullptr;
}

void AudioVoice::sync() {
    if (!audio_ || !voice_) return;
    ClipHandle wanted = clip ? clip->handle : ClipHandle{};
    // Re-binding stops the voice, so only a changed clip is handed over.
    if (wanted != boundClip_) {
        audio_->setClip(voice_, wanted);
        boundClip_ = wanted;
    }
    audio_->setVolume(voice_, volume);
    audio_->setPitch(voice_, pitch);
    audio_->setLoop(voice_, loop);
}

void AudioVoice::play() {
    if (!audio_) return;
    waiting_ = clip && !clip->handle;
    sync();
    audio_->play(voice_);
}

void AudioVoice::stop() {
    waiting_ = false;
    if (audio_) audio_->stop(voice_);
}

void AudioVoice::clipArrived(const AudioClip* arrived) {
    // `play` works out `waiting_` again, so once the clip has its handle a repeated arrival does
    // not restart it.
    if (waiting_ && arrived && arrived == clip) play();
}

bool AudioVoice::isPlaying() const { return audio_ && audio_->isPlaying(voice_); }

void AudioVoice::setPitch(float p) {
    pitch = p;
    if (audio_) audio_->setPitch(voice_, p);
}

}  // namespace lh
