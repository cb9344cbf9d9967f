#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lh {

/// The synthesiser's sample rate; every recipe renders at it.
constexpr int kSynthRate = 44100;
/// A recipe longer than this is a mistake, not a sound.
constexpr float kSynthMaxSeconds = 120;
/// Sounds rendered once are kept by their recipe and this number: raise it with every change
/// that makes any recipe render differently, or players keep hearing the old sounds.
constexpr int kSynthVersion = 2;

enum class Waveform { Sine, Square, Saw, Triangle, Noise };
enum class Curve { Linear, Exponential };
enum class FilterKind { None, LowPass, HighPass };

/// A value that moves from `start` to `end` over `time` seconds (0: over the whole sound),
/// then holds. Exponential sweeps move by equal ratios, as pitch and cutoffs are heard.
struct Sweep {
    float start = 0;
    float end = 0;
    float time = 0;
    Curve curve = Curve::Exponential;
    float at(float t, float total) const;
};

/// Attack, decay to the sustain level, hold until the gate closes, release.
/// Exponential segments fall fast then slowly, the shape of a plucked or struck sound.
struct Envelope {
    float attack = 0.005f;
    float decay = 0.05f;
    float sustain = 0.7f;
    float release = 0.05f;
    /// A one-shot's total length including the release; notes of a sequence gate it instead.
    float length = 0.3f;
    Curve curve = Curve::Linear;
    float at(float t, float gate) const;
};

/// One oscillator through an envelope and a filter.
struct SynthLayer {
    Waveform wave = Waveform::Sine;
    /// Hz; in a sequence's instrument with `relative` set, multiples of the note's frequency.
    Sweep frequency{440, 440, 0, Curve::Exponential};
    bool relative = false;
    float duty = 0.5f;  ///< square waves: the share of the cycle spent high
    Envelope envelope;
    float vibratoRate = 0;   ///< Hz
    float vibratoDepth = 0;  ///< semitones either way
    float tremoloRate = 0;   ///< Hz
    float tremoloDepth = 0;  ///< 0..1 of the level
    FilterKind filter = FilterKind::None;
    Sweep cutoff{1000, 1000, 0, Curve::Exponential};
    int filterOrder = 1;  ///< one-pole stages in a row (1..4), 6 dB per octave each
    float gain = 1;
    float start = 0;    ///< seconds of silence before the layer begins (chords, arpeggios)
    uint32_t seed = 1;  ///< noise
};

/// One step of a track: a note, a chord (several keys at once) or a rest (no keys).
struct SynthNote {
    std::vector<int> keys;  ///< MIDI note numbers, 60 = C4
    float beats = 1;
    float velocity = 1;
};

struct SynthTrack {
    int instrument = 0;  ///< index into SynthSequence::instruments
    float gain = 1;
    std::vector<SynthNote> notes;
};

/// Music: instruments play tracks of notes at a tempo; the result is exactly `loopBeats`
/// long and tails that run past the end wrap to the beginning, so it loops without a seam.
struct SynthSequence {
    float tempo = 120;    ///< beats per minute
    float loopBeats = 0;  ///< 0: the length of the longest track
    std::vector<std::vector<SynthLayer>> instruments;
    std::vector<std::string> instrumentNames;
    std::vector<SynthTrack> tracks;
};

struct SynthRecipe {
    std::vector<SynthLayer> layers;
    std::optional<SynthSequence> sequence;  ///< set: a piece of music instead of layers
    float gain = 1;
    /// If set, the sound is scaled so that its highest peak is this (before `gain`).
    std::optional<float> normalize;
};

/// Reads a recipe from JSON. On failure returns null and puts in `error` the JSON pointer of
/// the bad place and what is wrong with it ("/layers/0/wave: unknown waveform \"sinus\" ...").
std::optional<SynthRecipe> parseRecipe(std::string_view json, std::string* error);

/// Mono samples at kSynthRate. Never louder than ±1: peaks above 0.8 are rounded off softly. A
/// one-shot fades in and out over its first and last few milliseconds; music loops as it is.
std::vector<float> render(const SynthRecipe& recipe);

/// MIDI number of a note name ("C4" = 60, "F#3", "Bb2"), or null.
std::optional<int> noteNumber(std::string_view name);

}  // namespace lh
