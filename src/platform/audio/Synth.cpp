/*
 * Turns a JSON sound recipe into a buffer of float samples. parseRecipe walks the document through
 * Node, which carries each value's place along, and fills a SynthRecipe holding either one-shot
 * layers or a note sequence. render then sizes the buffer, has renderLayer add each layer or note
 * into it, and finally applies gain, normalizing and soft clipping to the whole mix. The parser's
 * range checks are what the renderer leans on: it does not repeat the limits on tempo, filter
 * order or instrument index. Noise is seeded from the recipe, so the same recipe gives the same
 * samples on every render.
 */
#include "platform/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <numbers>

#include "platform/core/JsonPointer.h"

namespace lh {

namespace {

using Json = nlohmann::json;

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
// Upper limit for the time fields, for a layer's start plus length, and for a sequence's loop, so
// it bounds the buffer that render allocates for a parsed recipe.
constexpr float kMaxSeconds = kSynthMaxSeconds;
constexpr float kSoftClipKnee = 0.8f;  // below it samples pass untouched
constexpr int kControlBlock = 16;      // pitch, vibrato and cutoff move at this many samples a step
// Every one-shot comes in and goes out over this long: a sound that starts or stops at full
// level, or a square wave whose first edge is its first sample, is heard as a click.
constexpr float kEdgeFadeSeconds = 0.004f;

// ---- parsing --------------------------------------------------------------------------------

struct ParseError {
    // Empty for the root value; parseRecipe shows that as "/".
    std::string pointer;
    std::string message;
};

/// A JSON value together with where it sits, so every complaint can name its place.
class Node {
public:
    // Keeps a reference to the value, not a copy, so the parsed document must outlive every Node
    // made from it. parseRecipe holds the document in a local for the whole walk.
    Node(const Json& j, std::string pointer) : j_(j), pointer_(std::move(pointer)) {}

    const Json& json() const { return j_; }
    const std::string& pointer() const { return pointer_; }
    // Being noreturn, it lets functions such as parseCurve and parseWave end in a call to it
    // without a return value.
    [[noreturn]] void fail(std::string message) const { throw ParseError{pointer_, std::move(message)}; }

    Node at(std::string_view key) const { return {j_.at(std::string(key)), pointer_ + "/" + jsonPointerToken(key)}; }
    Node at(size_t i) const { return {j_.at(i), pointer_ + "/" + std::to_string(i)}; }
    // False for anything that is not an object, so it may be asked before the type is known.
    // at(key) needs the key to be there, which is why callers test has first.
    bool has(std::string_view key) const { return j_.is_object() && j_.contains(std::string(key)); }

    // Refuses misspelled keys instead of letting them fall back to a default unnoticed. The
    // complaint points at the offending key itself, not at the object around it.
    void expectObject(std::initializer_list<std::string_view> allowed) const {
        if (!j_.is_object()) fail("expected an object");
        for (auto& [key, value] : j_.items()) {
            if (std::find(allowed.begin(), allowed.end(), key) != allowed.end()) continue;
            std::string list;
            for (std::string_view a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
            Node(value, pointer_ + "/" + jsonPointerToken(key))
                .fail("unknown key \"" + key + "\" (known: " + list + ")");
        }
    }
    const Json& array() const {
        if (!j_.is_array()) fail("expected an array");
        return j_;
    }
    // The comparison is done in double, before narrowing, so a huge value is refused rather than
    // turned into a float infinity. Both bounds are inclusive.
    float number(float lo, float hi) const {
        if (!j_.is_number()) fail("expected a number");
        double v = j_.get<double>();
        if (!std::isfinite(v) || v < lo || v > hi)
            fail("value " + j_.dump() + " is outside " + trim(lo) + " to " + trim(hi));
        return static_cast<float>(v);
    }
    std::string string() const {
        if (!j_.is_string()) fail("expected a string");
        return j_.get<std::string>();
    }

    // Optional members with a default.
    float number(std::string_view key, float fallback, float lo, float hi) const {
        // The fallback is returned as it is, without the range check; only a value that was
        // written is held to lo and hi.
        return has(key) ? at(key).number(lo, hi) : fallback;
    }

private:
    // to_string writes six decimals, so the padding is cut for messages: 0.5 goes from "0.500000"
    // to "0.5", and 20000 from "20000.000000" through "20000." to "20000".
    static std::string trim(float v) {
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    }
    const Json& j_;
    std::string pointer_;
};

Curve parseCurve(const Node& n) {
    std::string s = n.string();
    if (s == "linear") return Curve::Linear;
    if (s == "exponential" || s == "exp") return Curve::Exponential;
    n.fail("unknown curve \"" + s + "\" (expected linear or exponential)");
}

/// A number, or {"start", "end", "time", "curve"}.
Sweep parseSweep(const Node& n, float lo, float hi) {
    // A plain number becomes a sweep with equal ends, which Sweep::at answers at once without
    // looking at time or curve. In the object form a missing "end" also means no movement, and a
    // time of 0 means the sweep takes as long as the sound does.
    Sweep s;
    if (n.json().is_number()) {
        s.start = s.end = n.number(lo, hi);
        return s;
    }
    n.expectObject({"start", "end", "time", "curve"});
    if (!n.has("start")) n.fail("a sweep needs \"start\"");
    s.start = n.at("start").number(lo, hi);
    s.end = n.number("end", s.start, lo, hi);
    s.time = n.number("time", 0, 0, kMaxSeconds);
    if (n.has("curve")) s.curve = parseCurve(n.at("curve"));
    return s;
}

Waveform parseWave(const Node& n) {
    std::string s = n.string();
    if (s == "sine") return Waveform::Sine;
    if (s == "square") return Waveform::Square;
    if (s == "saw") return Waveform::Saw;
    if (s == "triangle") return Waveform::Triangle;
    if (s == "noise") return Waveform::Noise;
    n.fail("unknown waveform \"" + s + "\" (expected sine, square, saw, triangle or noise)");
}

// `inInstrument` changes the rules: an instrument's layer may follow the note's pitch through
// "ratio" and may not set its own length, while a one-shot layer needs an absolute "freq" unless
// it is noise.
SynthLayer parseLayer(const Node& n, bool inInstrument) {
    n.expectObject(
        {"wave", "freq", "ratio", "duty", "envelope", "vibrato", "tremolo", "filter", "gain", "start", "seed"});
    SynthLayer L;
    if (n.has("wave")) L.wave = parseWave(n.at("wave"));
    // Checked before either is read, since the branches below would otherwise take "ratio" and
    // silently drop "freq".
    if (n.has("freq") && n.has("ratio")) n.at("ratio").fail("a layer has either \"freq\" or \"ratio\", not both");
    if (n.has("ratio")) {
        if (!inInstrument) n.at("ratio").fail("\"ratio\" is for the instruments of a sequence; use \"freq\"");
        L.frequency = parseSweep(n.at("ratio"), 0.01f, 64);
        L.relative = true;
    } else if (n.has("freq")) {
        L.frequency = parseSweep(n.at("freq"), 1, 20000);
    } else if (L.wave == Waveform::Noise) {
        // A start of 0 is the mark renderLayer tests for white noise. A written "freq" is at least
        // 1 and a "ratio" at least 0.01, so only leaving both out gives it. This branch must stay
        // ahead of the instrument default, or noise there would follow the note's pitch.
        L.frequency = {0, 0, 0, Curve::Exponential};  // white
    } else if (inInstrument) {
        // With no pitch given, an instrument's layer plays at exactly the note's frequency.
        L.frequency = {1, 1, 0, Curve::Exponential};
        L.relative = true;
    } else {
        n.fail("a layer needs \"freq\"");
    }
    L.duty = n.number("duty", 0.5f, 0.01f, 0.99f);
    if (n.has("envelope")) {
        Node e = n.at("envelope");
        e.expectObject({"attack", "decay", "sustain", "release", "length", "curve"});
        Envelope& env = L.envelope;
        env.attack = e.number("attack", env.attack, 0, kMaxSeconds);
        env.decay = e.number("decay", env.decay, 0, kMaxSeconds);
        env.sustain = e.number("sustain", env.sustain, 0, 1);
        env.release = e.number("release", env.release, 0, kMaxSeconds);
        if (inInstrument && e.has("length"))
            e.at("length").fail("an instrument's notes are as long as the track says; \"length\" has no place here");
        env.length = e.number("length", env.length, 0.001f, kMaxSeconds);
        if (e.has("curve")) env.curve = parseCurve(e.at("curve"));
        // render gets a one-shot's sustained part as length minus release, so the release has to
        // fit inside the length. In an instrument the release comes after the note's own duration
        // and needs no such limit. The complaint names "release" if it was written, else "length".
        if (!inInstrument && env.release > env.length)
            e.at(e.has("release") ? "release" : "length").fail("the release is longer than the whole sound");
    }
    if (n.has("vibrato")) {
        Node v = n.at("vibrato");
        v.expectObject({"rate", "depth"});
        L.vibratoRate = v.number("rate", 5, 0, 100);
        L.vibratoDepth = v.number("depth", 0.2f, 0, 24);
    }
    if (n.has("tremolo")) {
        Node v = n.at("tremolo");
        v.expectObject({"rate", "depth"});
        L.tremoloRate = v.number("rate", 8, 0, 1000);
        L.tremoloDepth = v.number("depth", 0.5f, 0, 1);
    }
    if (n.has("filter")) {
        Node f = n.at("filter");
        f.expectObject({"type", "cutoff", "order"});
        if (!f.has("type")) f.fail("a filter needs \"type\"");
        std::string type = f.at("type").string();
        if (type == "lowpass")
            L.filter = FilterKind::LowPass;
        else if (type == "highpass")
            L.filter = FilterKind::HighPass;
        else
            f.at("type").fail("unknown filter \"" + type + "\" (expected lowpass or highpass)");
        if (!f.has("cutoff")) f.fail("a filter needs \"cutoff\"");
        L.cutoff = parseSweep(f.at("cutoff"), 10, 20000);
        // The limit of 4 matches the four filter stages that renderLayer keeps; raising it here
        // means enlarging that array too.
        L.filterOrder = static_cast<int>(f.number("order", 1, 1, 4));
        // The cast above has already dropped any fraction, so the written value is looked at
        // again: 2.5 is in range but is refused here, and so is 2.0, which JSON reads as a
        // floating-point number.
        if (f.has("order") && !f.at("order").json().is_number_integer()) f.at("order").fail("expected 1, 2, 3 or 4");
    }
    L.gain = n.number("gain", 1, 0, 16);
    L.start = n.number("start", 0, 0, kMaxSeconds);
    if (n.has("seed")) {
        Node s = n.at("seed");
        // The library stores a JSON integer without a minus sign as unsigned, so this one test
        // turns away -1, 1.5 and text alike.
        if (!s.json().is_number_unsigned()) s.fail("expected a whole number of 0 or more");
        L.seed = s.json().get<uint32_t>();
    }
    return L;
}

std::vector<SynthLayer> parseLayers(const Node& n, bool inInstrument) {
    const Json& arr = n.array();
    if (arr.empty()) n.fail("needs at least one layer");
    std::vector<SynthLayer> layers;
    for (size_t i = 0; i < arr.size(); ++i) layers.push_back(parseLayer(n.at(i), inInstrument));
    return layers;
}

/// ["C4", beats, velocity?], ["C4+E4", beats], ["-", beats] for a rest.
SynthNote parseNote(const Node& n) {
    const Json& arr = n.array();
    if (arr.size() < 2 || arr.size() > 3) n.fail("a note is [name, beats] or [name, beats, velocity]");
    SynthNote note;
    Node name = n.at(size_t{0});
    std::string text = name.string();
    // A rest leaves `keys` empty but still takes its beats, so render plays nothing and moves on
    // in time.
    if (text != "-" && text != "r") {
        size_t from = 0;
        // The bound includes text.size() so that an empty last part is still seen. "C4+E4" gives
        // "C4", then "E4" from position 3; "C4+" gives "C4" and then an empty name, which
        // noteNumber refuses.
        while (from <= text.size()) {
            size_t plus = text.find('+', from);
            std::string key = text.substr(from, plus == std::string::npos ? std::string::npos : plus - from);
            auto midi = noteNumber(key);
            if (!midi)
                name.fail("\"" + key + "\" is not a note (expected a name like C4, F#3 or Bb2, or - for a rest)");
            note.keys.push_back(*midi);
            if (plus == std::string::npos) break;
            from = plus + 1;
        }
    }
    // The lower bound is above zero, so every note, rests included, moves its track forward.
    note.beats = n.at(1).number(1.0f / 64, 256);
    if (arr.size() == 3) note.velocity = n.at(2).number(0, 1);
    return note;
}

std::vector<SynthNote> parseNotes(const Node& n) {
    std::vector<SynthNote> notes;
    const Json& arr = n.array();
    for (size_t i = 0; i < arr.size(); ++i) notes.push_back(parseNote(n.at(i)));
    return notes;
}

// Shifts the notes in place, so the caller passes a copy. Rests have no keys and pass through.
// `where` is the pattern step, so a failure points at the step that asked for the shift and not at
// the pattern.
void transpose(std::vector<SynthNote>& notes, int semitones, const Node& where) {
    for (SynthNote& note : notes)
        for (int& k : note.keys) {
            k += semitones;
            if (k < 0 || k > 127) where.fail("transposes a note out of range");
        }
}

SynthSequence parseSequence(const Node& n) {
    n.expectObject({"tempo", "loopBeats", "instruments", "patterns", "tracks"});
    SynthSequence seq;
    if (!n.has("tempo")) n.fail("a sequence needs \"tempo\"");
    // The lower bound keeps the later divisions by tempo away from zero.
    seq.tempo = n.at("tempo").number(20, 400);
    seq.loopBeats = n.number("loopBeats", 0, 0, 4096);

    if (!n.has("instruments")) n.fail("a sequence needs \"instruments\"");
    Node instruments = n.at("instruments");
    if (!instruments.json().is_object()) instruments.fail("expected an object of named instruments");
    // `instruments` and `instrumentNames` grow together, so one index serves both; a track's
    // instrument name is turned into that index below. An instrument may be an object with
    // "layers" or the bare layer array.
    for (auto& [name, value] : instruments.json().items()) {
        Node inst = instruments.at(name);
        if (inst.json().is_object()) {
            inst.expectObject({"layers"});
            if (!inst.has("layers")) inst.fail("an instrument needs \"layers\"");
            seq.instruments.push_back(parseLayers(inst.at("layers"), true));
        } else {
            seq.instruments.push_back(parseLayers(inst, true));
        }
        seq.instrumentNames.push_back(name);
    }
    if (seq.instruments.empty()) instruments.fail("a sequence needs at least one instrument");

    // Patterns live only while parsing: tracks receive copies of their notes, and the finished
    // sequence has no patterns left in it.
    std::map<std::string, std::vector<SynthNote>> patterns;
    if (n.has("patterns")) {
        Node p = n.at("patterns");
        if (!p.json().is_object()) p.fail("expected an object of named note lists");
        for (auto& [name, value] : p.json().items()) patterns[name] = parseNotes(p.at(name));
    }

    if (!n.has("tracks")) n.fail("a sequence needs \"tracks\"");
    Node tracks = n.at("tracks");
    const Json& tarr = tracks.array();
    if (tarr.empty()) tracks.fail("a sequence needs at least one track");
    float longest = 0;
    for (size_t t = 0; t < tarr.size(); ++t) {
        Node tn = tracks.at(t);
        tn.expectObject({"instrument", "gain", "notes", "repeat"});
        SynthTrack track;
        if (!tn.has("instrument")) tn.fail("a track needs \"instrument\"");
        std::string inst = tn.at("instrument").string();
        auto it = std::find(seq.instrumentNames.begin(), seq.instrumentNames.end(), inst);
        if (it == seq.instrumentNames.end()) tn.at("instrument").fail("no instrument named \"" + inst + "\"");
        track.instrument = static_cast<int>(it - seq.instrumentNames.begin());
        track.gain = tn.number("gain", 1, 0, 16);
        if (!tn.has("notes")) tn.fail("a track needs \"notes\"");
        Node notes = tn.at("notes");
        const Json& narr = notes.array();
        // One pass through the track, with pattern steps already expanded; the track's own
        // "repeat" then copies the whole pass.
        std::vector<SynthNote> once;
        for (size_t i = 0; i < narr.size(); ++i) {
            Node item = notes.at(i);
            if (item.json().is_object()) {
                // {"pattern": name, "transpose": semitones, "repeat": n}
                item.expectObject({"pattern", "transpose", "repeat"});
                if (!item.has("pattern")) item.fail("a pattern step needs \"pattern\"");
                std::string name = item.at("pattern").string();
                auto p = patterns.find(name);
                if (p == patterns.end()) item.at("pattern").fail("no pattern named \"" + name + "\"");
                // A copy, since the transposing that follows must not change the pattern for later
                // steps that use it.
                std::vector<SynthNote> part = p->second;
                transpose(part, static_cast<int>(item.number("transpose", 0, -48, 48)), item);
                int repeat = static_cast<int>(item.number("repeat", 1, 1, 256));
                for (int r = 0; r < repeat; ++r) once.insert(once.end(), part.begin(), part.end());
            } else {
                once.push_back(parseNote(item));
            }
        }
        int repeat = static_cast<int>(tn.number("repeat", 1, 1, 256));
        for (int r = 0; r < repeat; ++r) track.notes.insert(track.notes.end(), once.begin(), once.end());
        float beats = 0;
        for (const SynthNote& note : track.notes) beats += note.beats;
        longest = std::max(longest, beats);
        seq.tracks.push_back(std::move(track));
    }
    // A loopBeats of 0, written or left out, means the length of the longest track. Tracks of 12
    // and 16 beats give a loop of 16; the shorter one is silent for its last 4 beats apart from
    // release tails.
    if (seq.loopBeats == 0) seq.loopBeats = longest;
    // Reached with zero only when no length was given and every track is empty, which would leave
    // render with an empty buffer.
    if (seq.loopBeats <= 0) tracks.fail("the tracks hold no notes");
    // Beats times 60 over tempo is seconds: 16 beats at tempo 120 last 8 s.
    if (seq.loopBeats * 60 / seq.tempo > kMaxSeconds)
        n.fail("the loop is longer than " + std::to_string(static_cast<int>(kMaxSeconds)) + " s");
    return seq;
}

SynthRecipe parseRoot(const Node& root) {
    root.expectObject({"layers", "sequence", "gain", "normalize"});
    SynthRecipe r;
    // Equal answers mean both are present or both are missing, and either is refused.
    if (root.has("layers") == root.has("sequence")) root.fail("a recipe has either \"layers\" or \"sequence\"");
    if (root.has("layers")) r.layers = parseLayers(root.at("layers"), false);
    if (root.has("sequence")) r.sequence = parseSequence(root.at("sequence"));
    r.gain = root.number("gain", 1, 0, 16);
    if (root.has("normalize")) r.normalize = root.at("normalize").number(0.01f, 1);
    // Start and length are each within the limit on their own, but their sum may not be, and the
    // sum decides the buffer's size.
    for (size_t i = 0; i < r.layers.size(); ++i) {
        const SynthLayer& L = r.layers[i];
        if (L.start + L.envelope.length > kMaxSeconds)
            root.at("layers").at(i).fail("the layer ends after " + std::to_string(static_cast<int>(kMaxSeconds)) +
                                         " s");
    }
    return r;
}

// ---- rendering ------------------------------------------------------------------------------

// Whole samples needed to hold `seconds`; float sums like 0.1 + 0.3 must not gain a sample.
int64_t samplesFor(float seconds) {
    // The small amount taken off before rounding up absorbs float error: a product of 17640.0005
    // gives 17640 samples, not 17641, while 17640.5 still gives 17641.
    return static_cast<int64_t>(std::ceil(static_cast<double>(seconds) * kSynthRate - 1e-3));
}

// `t` is the phase since the edge, from 0 to 1, and `dt` the phase step per sample. The correction
// climbs from 0 to 1 just before the edge, drops to -1 right on it and returns to 0 one step
// later. Subtracted from a saw, which jumps from 1 down to -1, it brings both sides to 0 at the
// jump.
float polyBlep(float t, float dt) {
    // Rounds off the jump of a saw or square edge over one sample either side; without it
    // high notes alias into a harsh, inharmonic fizz.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

// The state is multiplied and added to modulo 2^32. The upper 24 bits are kept, which a float
// holds exactly, and dividing by 2^23 and taking off 1 gives values from -1 up to just below 1.
struct Noise {
    uint32_t state;
    float next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
    }
};

/// 0 to 1 over the first kEdgeFadeSeconds of `count` samples and back to 0 over the last: a
/// raised cosine, with no corner where it meets the sound or the silence.
float edge(int64_t i, int64_t count) {
    // At most half the samples, so the two fades never overlap in a very short sound. With a
    // single sample n is 0 and the level stays at 1.
    const int64_t n = std::min(count / 2, samplesFor(kEdgeFadeSeconds));
    const int64_t k = std::min(i, count - 1 - i);
    if (n <= 0 || k >= n) return 1;
    return 0.5f - 0.5f * std::cos(kTwoPi / 2 * (static_cast<float>(k) + 0.5f) / static_cast<float>(n));
}

/// Renders one layer sounding for `gate` seconds (then its release) at `offset` samples into
/// `out`. `baseHz` scales relative frequencies. With `wrap` the tail continues at the start.
/// Everything it calls per sample is built into its loop (the envelope above all): the same
/// arithmetic in the same order, so the same samples, without a call for each.
[[gnu::flatten]] void renderLayer(const SynthLayer& L, float baseHz, float gate, float level, std::vector<float>& out, int64_t offset,
                 bool wrap) {
    const float fs = static_cast<float>(kSynthRate);
    // The release comes on top of the gate. Sweeps without a time of their own are stretched over
    // this whole span, release included.
    const float total = gate + L.envelope.release;
    const int64_t count = samplesFor(total);
    const int64_t size = static_cast<int64_t>(out.size());
    if (size == 0) return;
    // The layer's start is in seconds, so it does not scale with a sequence's tempo.
    offset += static_cast<int64_t>(std::llround(L.start * fs));

    // Only the first and last few milliseconds of a layer fade in and out; between them its
    // fade is exactly 1, and the samples there skip working it out.
    const int64_t fadeLength = std::min(count / 2, samplesFor(kEdgeFadeSeconds));
    const bool whiteNoise = L.wave == Waveform::Noise && L.frequency.start <= 0;
    // Seeded anew on each call, so every note of a noise layer repeats the same noise, and layers
    // with equal seeds draw equal values. The multiplier is odd, so different seeds always give
    // different states.
    Noise noise{L.seed * 2654435761u + 12345u};
    float held = noise.next(), target = noise.next();  // interpolated noise: from held to target
    float phase = 0;
    float hz = 0, dphase = 0, coeff = 0;
    float stage[4] = {};
    for (int64_t i = 0; i < count; ++i) {
        int64_t at = offset + i;
        if (at >= size) {
            if (!wrap) break;
            // A remainder and not a single subtraction, because a note may start beyond the loop's
            // end or ring for longer than the whole loop.
            at %= size;
        }
        float t = static_cast<float>(i) / fs;
        // Runs at i = 0 as well, which sets hz, dphase and coeff before their first use. Powers
        // and exponentials are costly, so they are worked out once per block and held in between.
        if (i % kControlBlock == 0) {
            hz = L.frequency.at(t, total) * (L.relative ? baseHz : 1.0f);
            // Depth is in semitones either way, a twelfth of an octave each: a depth of 12 swings
            // between half and double the frequency. The sine starts at 0, so the sound begins on
            // its own pitch.
            if (L.vibratoDepth > 0) hz *= std::exp2(L.vibratoDepth / 12 * std::sin(kTwoPi * L.vibratoRate * t));
            // Capped at half a cycle per sample, the highest pitch the rate can carry. It also
            // means the phase passes 1 at most once per sample, so a single subtraction below is
            // enough to wrap it.
            dphase = std::min(hz / fs, 0.5f);
            // A one-pole smoothing factor between 0 and 1: the higher the cutoff, the closer each
            // stage follows its input. The cutoff is held to 0.45 of the sample rate.
            if (L.filter != FilterKind::None)
                coeff = 1 - std::exp(-kTwoPi * std::min(L.cutoff.at(t, total), fs * 0.45f) / fs);
        }

        float x = 0;
        switch (L.wave) {
            case Waveform::Sine: x = std::sin(kTwoPi * phase); break;
            case Waveform::Saw: x = 2 * phase - 1 - polyBlep(phase, dphase); break;
            case Waveform::Square: {
                // Phase measured from the falling edge, wrapped into 0 to 1. With a duty of 0.25,
                // phase 0.3 gives 0.05, just past the edge, and phase 0.2 gives 0.95, shortly
                // before it.
                float down = phase - L.duty + (phase < L.duty ? 1.0f : 0.0f);
                x = (phase < L.duty ? 1.0f : -1.0f) + polyBlep(phase, dphase) - polyBlep(down, dphase);
                break;
            }
            case Waveform::Triangle: {
                float p = phase + 0.25f;  // starts at zero, rising, like the sine
                // Phase 0 gives p = 0.25 and x = 0, phase 0.25 gives the peak of 1, and phase 0.75
                // gives p = 1 and x = -1.
                x = 1 - 4 * std::abs(p - (p >= 1 ? 1.5f : 0.5f));
                break;
            }
            case Waveform::Noise:
                if (whiteNoise) {
                    x = noise.next();
                } else {
                    // For pitched noise the frequency is the number of random values drawn per
                    // second, with straight lines between them. The old target becomes the new
                    // start at each wrap, so the line has no jumps.
                    x = held + (target - held) * phase;
                }
                break;
        }
        phase += dphase;
        if (phase >= 1) {
            phase -= 1;
            if (!whiteNoise && L.wave == Waveform::Noise) {
                held = target;
                target = noise.next();
            }
        }

        if (L.filter != FilterKind::None) {
            // Each stage feeds the next, so a higher order gives a steeper slope. A stage's state
            // follows the low part of its input; the high-pass passes on what is left after taking
            // that away.
            for (int s = 0; s < L.filterOrder; ++s) {
                stage[s] += coeff * (x - stage[s]);
                x = L.filter == FilterKind::LowPass ? stage[s] : x - stage[s];
            }
        }

        float amp = L.envelope.at(t, gate) * level;
        if (i < fadeLength || i >= count - fadeLength) amp *= edge(i, count);
        // The factor moves between 1 and 1 - depth and starts at 1, so tremolo only lowers the
        // level: a depth of 0.5 swings between full and half.
        if (L.tremoloDepth > 0) amp *= 1 - L.tremoloDepth * (0.5f - 0.5f * std::cos(kTwoPi * L.tremoloRate * t));
        // Adds and never overwrites, since layers, chord keys and overlapping notes share the
        // buffer. The sum may go beyond 1 here; render brings it back at the end.
        out[at] += x * amp;
    }
}

// Works inward from both ends at once. As n is at most half the count, no sample is scaled twice.
void fadeEdges(std::vector<float>& out) {
    const auto count = static_cast<int64_t>(out.size());
    const int64_t n = std::min(count / 2, samplesFor(kEdgeFadeSeconds));
    for (int64_t k = 0; k < n; ++k) {
        out[static_cast<size_t>(k)] *= edge(k, count);
        out[static_cast<size_t>(count - 1 - k)] *= edge(count - 1 - k, count);
    }
}

// Note 69 is 440 Hz and every 12 notes double it, so 81 is 880 Hz and 60 about 261.6 Hz.
float midiToHz(int midi) { return 440.0f * std::exp2((midi - 69) / 12.0f); }

float layerEnd(const SynthLayer& L) { return L.start + L.envelope.length; }

}  // namespace

// ---- public -----------------------------------------------------------------------------------

float Sweep::at(float t, float total) const {
    if (start == end) return start;
    // If neither the sweep nor the sound has a length, the division is skipped and the end value
    // is used. After its own time has run out, a sweep stays at its end.
    float span = time > 0 ? time : total;
    float x = span > 0 ? std::clamp(t / span, 0.0f, 1.0f) : 1.0f;
    // Equal times give equal ratios, which the ear takes as even steps of pitch: from 400 to 100
    // the halfway point is 200, where a straight line gives 250. A ratio needs both ends above
    // zero; otherwise the straight line is used.
    if (curve == Curve::Exponential && start > 0 && end > 0) return start * std::pow(end / start, x);
    return start + (end - start) * x;
}

float Envelope::at(float t, float gate) const {
    // Level while the note is held. An attack or decay of 0 fails its comparison, so neither is
    // ever divided by. The exponential curve is really a cubic: with a sustain of 0.5, halfway
    // through the decay the fall is 0.875 and the level 0.5625.
    auto held = [&](float u) {
        if (u < attack) return u / attack;
        u -= attack;
        if (u < decay) {
            float x = u / decay;
            float fall = curve == Curve::Exponential ? 1 - (1 - x) * (1 - x) * (1 - x) : x;
            return 1 - (1 - sustain) * fall;
        }
        return sustain;
    };
    if (t < 0) return 0;
    if (t < gate) return held(t);
    // The release starts from the level actually reached, not from the sustain level. With an
    // attack of 0.1 s and a gate of 0.05 s it falls from 0.5, so a note cut short does not jump.
    float from = held(gate);
    if (release <= 0) return 0;
    float x = (t - gate) / release;
    if (x >= 1) return 0;
    float left = curve == Curve::Exponential ? (1 - x) * (1 - x) * (1 - x) : 1 - x;
    return from * left;
}

// Takes a letter in either case, an optional # or b, and an octave of one digit with an optional
// minus. Only the second character can be the flat sign, so "b4" is the note B and "bb4" is B
// flat.
std::optional<int> noteNumber(std::string_view name) {
    if (name.size() < 2) return std::nullopt;
    static constexpr int kSteps[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    char letter = name[0];
    if (letter >= 'a' && letter <= 'g') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'G') return std::nullopt;
    int semis = kSteps[letter - 'A'];
    size_t i = 1;
    if (name[i] == '#') {
        ++semis;
        ++i;
    } else if (name[i] == 'b') {
        --semis;
        ++i;
    }
    if (i >= name.size()) return std::nullopt;
    bool negative = name[i] == '-';
    if (negative) ++i;
    // Exactly one character must be left. The length is tested first, so a name that ends at the
    // minus, like "C-", is refused before anything past its end is read.
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '9') return std::nullopt;
    int octave = (name[i] - '0') * (negative ? -1 : 1);
    // Octave -1 begins at 0, so C4 is 5 * 12 + 0 = 60 and A4 is 69. G9 is 127, the highest
    // accepted; Cb-1 would be -1 and is refused.
    int midi = (octave + 1) * 12 + semis;
    if (midi < 0 || midi > 127) return std::nullopt;
    return midi;
}

std::optional<SynthRecipe> parseRecipe(std::string_view json, std::string* error) {
    Json doc;
    try {
        doc = Json::parse(json);
    } catch (const Json::parse_error& e) {
        if (error) *error = std::string("not valid JSON: ") + e.what();
        return std::nullopt;
    }
    // The parse functions report trouble by throwing ParseError, which is turned into the error
    // text here, as pointer, colon and message. `error` may be null when the caller does not want
    // the reason.
    try {
        return parseRoot(Node(doc, ""));
    } catch (const ParseError& e) {
        if (error) *error = (e.pointer.empty() ? std::string("/") : e.pointer) + ": " + e.message;
        return std::nullopt;
    }
}

std::vector<float> render(const SynthRecipe& recipe) {
    std::vector<float> out;
    const float fs = static_cast<float>(kSynthRate);
    if (recipe.sequence) {
        const SynthSequence& seq = *recipe.sequence;
        const float secondsPerBeat = 60.0f / seq.tempo;
        // A sequence's buffer is exactly one loop long. Release tails and notes beyond its end are
        // folded back to the start by the wrap, so they sound under the beginning of the next
        // round.
        out.assign(static_cast<size_t>(std::llround(seq.loopBeats * secondsPerBeat * fs)), 0.0f);
        for (const SynthTrack& track : seq.tracks) {
            const auto& instrument = seq.instruments.at(static_cast<size_t>(track.instrument));
            double beat = 0;
            for (const SynthNote& note : track.notes) {
                // Each offset is rounded from the running beat count and not added to the previous
                // offset, so rounding errors do not pile up over a long track.
                int64_t offset = std::llround(beat * secondsPerBeat * fs);
                float gate = note.beats * secondsPerBeat;
                for (int key : note.keys)
                    for (const SynthLayer& L : instrument)
                        renderLayer(L, midiToHz(key), gate, L.gain * note.velocity * track.gain, out, offset, true);
                beat += note.beats;
            }
        }
    } else {
        float end = 0;
        for (const SynthLayer& L : recipe.layers) end = std::max(end, layerEnd(L));
        out.assign(static_cast<size_t>(samplesFor(end)), 0.0f);
        // The gate is what the length leaves after the release, so that renderLayer, which adds
        // the release again, ends at the written length: 0.5 s with a release of 0.2 s gives a
        // gate of 0.3 s. The buffer already reaches to the last layer's end, so nothing needs to
        // wrap.
        for (const SynthLayer& L : recipe.layers)
            renderLayer(L, 1, std::max(0.0f, L.envelope.length - L.envelope.release), L.gain, out, 0, false);
    }

    float scale = recipe.gain;
    // Gain is applied on top of the normalized peak, not replaced by it. With a peak of 2, a
    // target of 0.9 and a gain of 1 the scale is 0.45. A silent buffer is left alone, as its peak
    // of 0 cannot be divided by.
    if (recipe.normalize) {
        float peak = 0;
        for (float s : out) peak = std::max(peak, std::abs(s));
        if (peak > 0) scale *= *recipe.normalize / peak;
    }
    for (float& s : out) {
        float v = s * scale;
        float a = std::abs(v);
        // The knee applies after normalizing too, so a peak brought to 0.9 comes out near 0.892.
        // The curve meets the straight part at the knee with the same slope, which keeps the
        // transition smooth.
        if (a > kSoftClipKnee) {
            // Above the knee the curve bends smoothly towards 1 and never reaches it.
            float room = 1 - kSoftClipKnee;
            a = kSoftClipKnee + room * std::tanh((a - kSoftClipKnee) / room);
            v = std::copysign(a, v);
        }
        s = v;
    }
    // Music loops into itself without a seam, so only a one-shot has edges to soften.
    if (!recipe.sequence) fadeEdges(out);
    return out;
}

}  // namespace lh
