#pragma once
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace lh {

/// A recording read from a wave file, mixed down to one channel.
struct WavData {
    std::vector<float> samples;
    int sampleRate = 0;
};

/// Reads RIFF wave files: PCM 8, 16, 24 or 32-bit, or 32/64-bit float, any channel count
/// (averaged to mono). Null with the reason in `error` for anything else.
std::optional<WavData> readWav(const std::string& path, std::string* error);

/// Writes a wave file as samples arrive. The header is brought up to date after every
/// append, so the file is readable even when the program stops without closing it.
class WavWriter {
public:
    /// `float32` writes IEEE float samples, otherwise 16-bit PCM.
    WavWriter(const std::string& path, int sampleRate, int channels, bool float32);
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    bool ok() const { return file_ != nullptr; }
    /// Interleaved samples in ±1 (clamped for 16-bit).
    void append(const float* samples, size_t count);
    void append(const int16_t* samples, size_t count);

private:
    void writeHeader();

    std::FILE* file_ = nullptr;
    int sampleRate_;
    int channels_;
    bool float32_;
    uint64_t dataBytes_ = 0;
};

}  // namespace lh
