// Renders every sound of the table, at its table volume, to wave files and prints its levels,
// so the mix can be balanced by measurement: effects should peak around -3 to -6 dBFS and the
// theme sit near -18 dBFS RMS.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "platform/audio/ClipLibrary.h"
#include "platform/audio/WavFile.h"

namespace {

// Amplitude to decibels relative to 1.0: 0.5 gives about -6.0. Silence gives minus infinity
// without taking the logarithm of zero.
double toDb(double v) { return v > 0 ? 20 * std::log10(v) : -std::numeric_limits<double>::infinity(); }

// Linear amplitudes, turned into decibels only when printed.
struct Levels {
    double peak = 0;
    double rms = 0;
    double loudest = 0;  // RMS of the loudest 100 ms window: what the ear calls "how loud"
};

Levels measure(const std::vector<float>& s, int rate) {
    Levels l;
    double sum = 0;
    for (float v : s) {
        l.peak = std::max(l.peak, static_cast<double>(std::abs(v)));
        sum += static_cast<double>(v) * v;
    }
    l.rms = s.empty() ? 0 : std::sqrt(sum / s.size());
    // At 44100 samples a second this is 4410. A shorter clip is taken as one window, so its
    // loudest equals its RMS; an empty one never enters the loop that divides by it.
    size_t window = std::min(s.size(), static_cast<size_t>(rate / 10));
    double run = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        run += static_cast<double>(s[i]) * s[i];
        // Keeps run as the sum over the last window samples: with a window of 3, step i = 3 adds
        // s[3] and drops s[0].
        if (i >= window) run -= static_cast<double>(s[i - window]) * s[i - window];
        // Windows not yet full are skipped. Repeated adding and subtracting can leave run slightly
        // below zero, which would make the square root NaN, hence the clamp.
        if (i + 1 >= window) l.loudest = std::max(l.loudest, std::sqrt(std::max(run, 0.0) / window));
    }
    return l;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Renders the sound table to wave files and prints peak and RMS levels"};
    std::string outDir;
    std::string assetDir = LILYHOP_ASSET_DIR;
    std::string only;
    app.add_option("outdir", outDir, "Directory for the wave files")->required();
    app.add_option("--assets", assetDir, "Asset directory holding sounds/sounds.json");
    app.add_option("--only", only, "Render just this sound");
    CLI11_PARSE(app, argc, argv);

    lh::ClipLibrary library;
    if (std::string error = library.load(assetDir, nullptr); !error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // The error code keeps this from throwing; a directory that could not be made shows up when
    // the first wave file fails to open.
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);

    std::printf("%-14s %7s %6s %9s %9s %12s\n", "sound", "seconds", "volume", "peak dB", "RMS dB", "loudest dB");
    for (const lh::SoundEntry& e : library.entries()) {
        if (!only.empty() && e.name != only) continue;
        // A copy, so scaling by the volume leaves the library's clip unchanged. The levels and the
        // file both come from the scaled samples.
        std::vector<float> s = e.clip->samples;
        for (float& v : s) v *= e.volume;
        Levels l = measure(s, e.clip->sampleRate);
        std::string path = outDir + "/" + e.name + ".wav";
        lh::WavWriter out(path, e.clip->sampleRate, 1, true);
        if (!out.ok()) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        out.append(s.data(), s.size());
        std::printf("%-14s %7.3f %6.2f %9.1f %9.1f %12.1f\n", e.name.c_str(), e.clip->duration(), e.volume,
                    toDb(l.peak), toDb(l.rms), toDb(l.loudest));
    }
    return 0;
}
