/*
 * Renders the mix in step with the game's frames instead of a sound card's clock, and logs the
 * plays and stops. `open` prepares the output, then each `update` renders the samples that the
 * elapsed time calls for and passes them to the wave file, to memory or to both.
 */
#include "platform/audio/CaptureAudio.h"

#include <cmath>

#include "platform/audio/WavFile.h"

namespace lh {

CaptureAudio::CaptureAudio(const LoopbackFormat& format, Options options)
    : OpenAlAudio(&format), options_(std::move(options)) {}

CaptureAudio::~CaptureAudio() = default;

std::unique_ptr<CaptureAudio> CaptureAudio::open(const Options& options, std::string* whyNot) {
    auto fail = [&](std::string why) -> std::unique_ptr<CaptureAudio> {
        if (whyNot) *whyNot = std::move(why);
        return nullptr;
    };
    if (options.channels != 1 && options.channels != 2) return fail("the capture mixes to 1 or 2 channels only");
    LoopbackFormat format{kSampleRate, options.channels, options.float32};
    std::unique_ptr<CaptureAudio> audio(new CaptureAudio(format, options));
    // The constructor leaves its failure as a text, so this has to be read before the object is
    // used.
    if (!audio->openError().empty()) return fail(audio->openError());
    if (!options.waveFile.empty()) {
        audio->wave_ = std::make_unique<WavWriter>(options.waveFile, kSampleRate, options.channels, options.float32);
        if (!audio->wave_->ok()) return fail("cannot write the wave file " + options.waveFile);
    }
    return audio;
}

void CaptureAudio::play(VoiceHandle voice) {
    OpenAlAudio::play(voice);
    const std::string& name = clipName(voice);
    // A voice whose clip name is empty leaves no event.
    if (!name.empty()) record(AudioEvent::Kind::Play, name, pitchOf(voice), currentFrame());
}

void CaptureAudio::stop(VoiceHandle voice) {
    OpenAlAudio::stop(voice);
    const std::string& name = clipName(voice);
    // Logged whether or not the voice was sounding: the log holds what the game asked for.
    if (!name.empty()) record(AudioEvent::Kind::Stop, name, pitchOf(voice), currentFrame());
}

void CaptureAudio::update(uint64_t frame, float dt) {
    // Set before the early returns, so the frame number moves on even when no time passes.
    lastFrame_ = frame;
    if (dt <= 0) return;
    // Frames of 1/60 s are 735 samples each; other frame times round per frame but never
    // drift, because the target is the rounded total.
    seconds_ += dt;
    // At 44100 samples a second, frames of 0.016 s bring the total to 705.6, 1411.2 and 2116.8,
    // rounded to 706, 1411 and 2117, so they render 706, 705 and 706 samples.
    int64_t target = std::llround(seconds_ * kSampleRate);
    int frames = static_cast<int>(target - rendered_);
    // A frame too short for a sample loses nothing: its time stays in `seconds_` and counts
    // towards a later one.
    if (frames <= 0) return;
    // `frames` counts moments in time and `count` single values: 735 stereo frames are 1470
    // values. Buffers and the wave file take `count`, renderSamples takes `frames`.
    size_t count = static_cast<size_t>(frames) * options_.channels;
    size_t before = samples_.size();
    if (options_.float32) {
        floatChunk_.resize(count);
        renderSamples(floatChunk_.data(), frames);
        if (wave_) wave_->append(floatChunk_.data(), count);
        if (options_.keepInMemory) samples_.insert(samples_.end(), floatChunk_.begin(), floatChunk_.end());
    } else {
        shortChunk_.resize(count);
        renderSamples(shortChunk_.data(), frames);
        if (wave_) wave_->append(shortChunk_.data(), count);
        if (options_.keepInMemory) {
            samples_.resize(before + count);
            // Memory holds floats in both formats, so 16-bit values are scaled to the range from
            // -1 to just below 1: -32768 gives -1 and 16384 gives 0.5.
            for (size_t i = 0; i < count; ++i) samples_[before + i] = shortChunk_[i] / 32768.0f;
        }
    }
    rendered_ = target;
}

}  // namespace lh
