/*
 * Reads wave files into mono float samples and writes 16-bit or float ones. The reader loads the
 * whole file, walks its chunks to find the format and the sample data, and converts only after
 * both are known and checked, so their order in the file does not matter. The writer puts down a
 * header first and rewrites it after each append, so the sizes on disk keep up with the data.
 */
#include "platform/audio/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/assets/detail/DataText.h"

namespace lh {

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

// Assembled byte by byte, so neither alignment nor the machine's byte order matters. The top byte
// is widened to unsigned first because shifting it as an int could reach the sign bit.
uint32_t readU32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t readU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void putU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void putU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// One sample of the given layout as a float in ±1.
float decodeSample(const uint8_t* p, uint16_t format, int bits) {
    // Expects a pair of format and bits that readWav has accepted; the last case of each branch
    // stands for the one width left, 64-bit float or 32-bit PCM. The bytes are copied out because
    // a sample may sit at an unaligned address.
    if (format == kFormatFloat) {
        if (bits == 32) {
            float f;
            std::memcpy(&f, p, 4);
            return f;
        }
        double d;
        std::memcpy(&d, p, 8);
        return static_cast<float>(d);
    }
    switch (bits) {
        case 8: return (p[0] - 128) / 128.0f;  // 8-bit wave data is unsigned
        case 16: return static_cast<int16_t>(readU16(p)) / 32768.0f;
        case 24: {
            // The three bytes go into the top of a 32-bit word and are shifted back down, which
            // carries the sign along: 00 00 80 becomes -8388608 and so -1.0.
            int32_t v = static_cast<int32_t>((p[0] << 8) | (p[1] << 16) | (uint32_t(p[2]) << 24)) >> 8;
            return v / 8388608.0f;
        }
        default: return static_cast<int32_t>(readU32(p)) / 2147483648.0f;
    }
}

// Sample rates a real recording may have.
constexpr uint32_t kLowestRate = 4000, kHighestRate = 384000;

}  // namespace

std::optional<WavData> readWav(const std::string& path, std::string* error) {
    auto fail = [&](std::string what) -> std::optional<WavData> {
        if (error) *error = path + ": " + what;
        return std::nullopt;
    };
    // Recordings are data like any other: a regular file of bounded size, never a pipe.
    std::string text;
    if (FileRead r = readWholeFile(path, text); r != FileRead::ok) return fail(fileReadProblem(r));
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    // The size test comes first so that the two comparisons stay inside the buffer.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return fail("not a RIFF wave file");

    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        const uint8_t* chunk = bytes.data() + pos;
        size_t size = readU32(chunk + 4);
        // A chunk may claim more than the file holds; field reads and the data size go by what is
        // really there.
        size_t avail = std::min(size, bytes.size() - pos - 8);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (avail < 16) return fail("fmt chunk too short");
            format = readU16(chunk + 8);
            channels = readU16(chunk + 10);
            rate = readU32(chunk + 12);
            bits = readU16(chunk + 22);
            if (format == kFormatExtensible) {
                if (avail < 26) return fail("extensible fmt chunk too short");
                // The extensible format keeps its real sample type here, so after this line the
                // checks below see plain PCM or float.
                format = readU16(chunk + 8 + 24);  // first two bytes of the sub-format GUID
            }
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = chunk + 8;
            dataSize = avail;  // a file cut short still gives what it holds
        }
        // Moves by the claimed size, so a chunk cut short ends the loop. An odd chunk of 5 bytes
        // takes 8 + 5 + 1 = 14.
        pos += 8 + size + (size & 1);  // chunks are padded to even sizes
    }
    if (channels == 0 || rate == 0) return fail("no fmt chunk");
    if (rate < kLowestRate || rate > kHighestRate)
        return fail("a sample rate of " + std::to_string(rate) + " Hz is not one a recording has");
    if (!data) return fail("no data chunk");
    bool pcmOk = format == kFormatPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    bool floatOk = format == kFormatFloat && (bits == 32 || bits == 64);
    if (!pcmOk && !floatOk)
        return fail("unsupported sample format " + std::to_string(format) + " with " + std::to_string(bits) + " bits");

    size_t bytesPerSample = bits / 8;
    size_t frameBytes = bytesPerSample * channels;
    // Whole frames only: 10 bytes of 16-bit stereo, at 4 bytes a frame, give 2 frames and the last
    // 2 bytes are dropped. The checks above guarantee that the divisor is not zero.
    size_t frames = dataSize / frameBytes;
    WavData out;
    out.sampleRate = static_cast<int>(rate);
    out.samples.resize(frames);
    for (size_t f = 0; f < frames; ++f) {
        // Channels are averaged rather than summed, so the mix is no louder than its loudest
        // channel: 0.5 and -0.1 give 0.2.
        float sum = 0;
        for (int c = 0; c < channels; ++c)
            sum += decodeSample(data + f * frameBytes + c * bytesPerSample, format, bits);
        out.samples[f] = sum / channels;
    }
    return out;
}

// ---- writer ---------------------------------------------------------------------------------

WavWriter::WavWriter(const std::string& path, int sampleRate, int channels, bool float32)
    : sampleRate_(sampleRate), channels_(channels), float32_(float32) {
    // If opening fails the handle stays null, and both append methods then do nothing.
    file_ = std::fopen(path.c_str(), "wb");
    if (file_) writeHeader();
}

// Closing is enough, since every append has already brought the header up to date.
WavWriter::~WavWriter() {
    if (file_) std::fclose(file_);
}

// Needs an open file. It overwrites the start and leaves the position at the end, where the next
// append continues.
void WavWriter::writeHeader() {
    // PCM takes the canonical 44-byte header; float data also carries the extended fmt field
    // and the fact chunk (frames in the file) that strict readers ask for.
    uint8_t h[58] = {};
    const uint16_t bytesPerSample = float32_ ? 4 : 2;
    const uint32_t fmtSize = float32_ ? 18 : 16;
    const uint32_t headerSize = float32_ ? 58 : 44;
    // The size fields have 32 bits. The cap leaves room for the header, so the RIFF size computed
    // from it cannot wrap around.
    const uint32_t dataBytes = static_cast<uint32_t>(std::min<uint64_t>(dataBytes_, 0xFFFFFFFFu - headerSize));
    uint8_t* p = h;
    std::memcpy(p, "RIFF", 4);
    // The RIFF size leaves out its own 8 leading bytes: a 16-bit file with 1000 data bytes stores
    // 1036.
    putU32(p + 4, headerSize - 8 + dataBytes);
    std::memcpy(p + 8, "WAVEfmt ", 8);
    putU32(p + 16, fmtSize);
    putU16(p + 20, float32_ ? kFormatFloat : kFormatPcm);
    putU16(p + 22, static_cast<uint16_t>(channels_));
    putU32(p + 24, static_cast<uint32_t>(sampleRate_));
    putU32(p + 28, static_cast<uint32_t>(sampleRate_ * channels_ * bytesPerSample));
    putU16(p + 32, static_cast<uint16_t>(channels_ * bytesPerSample));
    putU16(p + 34, static_cast<uint16_t>(bytesPerSample * 8));
    p += 36;
    if (float32_) {
        putU16(p, 0);  // no extension bytes
        p += 2;
        std::memcpy(p, "fact", 4);
        putU32(p + 4, 4);
        // Frames, not samples: 800 bytes of stereo float are 100 frames.
        putU32(p + 8, dataBytes / (channels_ * bytesPerSample));
        p += 12;
    }
    std::memcpy(p, "data", 4);
    putU32(p + 4, dataBytes);
    std::fseek(file_, 0, SEEK_SET);
    std::fwrite(h, 1, headerSize, file_);
    std::fseek(file_, 0, SEEK_END);
}

// `count` is in single samples across all channels, so 100 stereo frames are 200.
void WavWriter::append(const float* samples, size_t count) {
    if (!file_ || count == 0) return;
    if (float32_) {
        // Wave data is little-endian, as are the machines this runs on.
        std::fwrite(samples, sizeof(float), count, file_);
        dataBytes_ += count * sizeof(float);
    } else {
        std::vector<int16_t> pcm(count);
        // Clamped before scaling, because a value beyond ±1 would not fit 16 bits: 1.5 is stored
        // as 32767.
        for (size_t i = 0; i < count; ++i)
            pcm[i] = static_cast<int16_t>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
        std::fwrite(pcm.data(), sizeof(int16_t), count, file_);
        dataBytes_ += count * sizeof(int16_t);
    }
    // Rewriting the header and flushing each time hands over a file whose sizes match its data,
    // even if the writer is never destroyed.
    writeHeader();
    std::fflush(file_);
}

void WavWriter::append(const int16_t* samples, size_t count) {
    if (!file_ || count == 0) return;
    if (float32_) {
        // The float overload does the counting and the header, so this path returns without
        // touching either. Dividing by 32768 maps -32768 to exactly -1.
        std::vector<float> f(count);
        for (size_t i = 0; i < count; ++i) f[i] = samples[i] / 32768.0f;
        append(f.data(), count);
        return;
    }
    std::fwrite(samples, sizeof(int16_t), count, file_);
    dataBytes_ += count * sizeof(int16_t);
    writeHeader();
    std::fflush(file_);
}

}  // namespace lh
