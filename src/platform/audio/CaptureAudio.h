#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioEventLog.h"
#include "platform/audio/OpenAlAudio.h"

namespace lh {

class WavWriter;

/// The real OpenAL mix, rendered through a loopback device exactly `dt` seconds per frame:
/// the same run gives the same samples, sample for sample. The mix goes to memory and, if a
/// file is named, to a wave file written as it grows. Records plays and stops as NullAudio does.
class CaptureAudio final : public OpenAlAudio, public AudioEventLog {
public:
    struct Options {
        std::string waveFile;      ///< empty: no file
        bool keepInMemory = true;  ///< keep the mix for samples(); long runs to a file may turn it off
        int channels = 1;          ///< 1 or 2
        bool float32 = true;       ///< sample type of the mix (and of the file); else 16-bit
    };
    static constexpr int kSampleRate = 44100;

    /// Null, with the reason in `whyNot`, when the loopback device or the file cannot open.
    static std::unique_ptr<CaptureAudio> open(const Options& options, std::string* whyNot);
    ~CaptureAudio() override;

    void play(VoiceHandle voice) override;
    void stop(VoiceHandle voice) override;
    void update(uint64_t frame, float dt) override;
    AudioEventLog* eventLog() override { return this; }

    /// The mix so far, interleaved, scaled to ±1 whatever the sample type.
    const std::vector<float>& samples() const { return samples_; }
    int channels() const { return options_.channels; }
    /// Sample frames rendered so far.
    int64_t framesRendered() const { return rendered_; }
    uint64_t currentFrame() const { return lastFrame_ + 1; }

private:
    CaptureAudio(const LoopbackFormat& format, Options options);

    Options options_;
    std::unique_ptr<WavWriter> wave_;
    std::vector<float> samples_;
    std::vector<float> floatChunk_;
    std::vector<int16_t> shortChunk_;
    double seconds_ = 0;  // mix time asked for so far; rounding once keeps frames exact
    int64_t rendered_ = 0;
    uint64_t lastFrame_ = 0;
};

}  // namespace lh
