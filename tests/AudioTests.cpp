/*
 * Tests the audio layer from recipe text to the final mix. parseRecipe and render turn JSON into
 * samples; a ClipLibrary does the same for a table of named sounds, or takes the samples from a
 * CacheDir, and registers the clips with an AudioSystem whose voices play them. The synthesiser is
 * judged by measuring its output (zero crossings, peaks), the cache by comparing with one uncached
 * rendering of a shared table. NullAudio is checked through its event log and simulated clock.
 * CaptureAudio runs a real mix into memory frame by frame, and those tests skip themselves when it
 * cannot be opened.
 */
#include <gtest/gtest.h>
#include <chrono>
#include <thread>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "Must.h"
#include "TempDir.h"
#include "Unprivileged.h"
#include "platform/assets/AssetLibrary.h"
#include "platform/assets/TypeRegistry.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/AudioVoice.h"
#include "platform/audio/CaptureAudio.h"
#include "platform/audio/ClipLibrary.h"
#include "platform/audio/NullAudio.h"
#include "platform/audio/Synth.h"
#include "platform/audio/WavFile.h"
#include "platform/core/Log.h"
#include "platform/scene/Entity.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"
#include "platform/storage/CacheDir.h"

namespace lh {
namespace {

using lh::test::must;

// Must agree with kSamplesPerFrame: at 44100 samples a second a sixtieth is exactly 735, so the
// capture tests can compute where a frame starts without rounding.
constexpr float kFrame = 1.0f / 60;
constexpr int kSamplesPerFrame = 735;  // 44100 / 60

// A parse failure is recorded with the parser's own message, and the test goes on with an empty
// recipe instead of dereferencing nothing.
SynthRecipe mustParse(std::string_view json) {
    std::string error;
    auto recipe = parseRecipe(json, &error);
    EXPECT_TRUE(recipe) << error;
    return recipe.value_or(SynthRecipe{});
}

/// Frequency of a tone from its zero crossings over [from, to) seconds.
double crossingHz(const std::vector<float>& s, double from, double to) {
    // The end is clamped to the samples there are, but the division below uses the window as asked
    // for, so a window reaching past the sound would read too low.
    size_t a = static_cast<size_t>(from * kSynthRate), b = std::min(s.size(), static_cast<size_t>(to * kSynthRate));
    int crossings = 0;
    for (size_t i = a + 1; i < b; ++i)
        if ((s[i - 1] < 0) != (s[i] < 0)) ++crossings;
    // A tone crosses zero twice a cycle. At 440 Hz a window of 0.4 s holds about 352 crossings,
    // and 352 / (2 × 0.4) gives 440 back.
    return crossings / (2.0 * (to - from));
}

// The rate is fixed at 44100, so clips made from this must be registered with that rate. The
// second argument is the length and the third the peak, 0.5 unless given.
std::vector<float> tone(float hz, float seconds, float amplitude = 0.5f) {
    std::vector<float> s(static_cast<size_t>(seconds * 44100));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = amplitude * std::sin(2 * std::numbers::pi_v<float> * hz * static_cast<float>(i) / 44100);
    return s;
}

// The range is half open and clamped to the sample count, so the default end means "to the last
// sample". An empty range gives 0, which would satisfy a check for silence.
float peakOf(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
    float p = 0;
    for (size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::abs(s[i]));
    return p;
}

// ---- synthesiser --------------------------------------------------------------------------

TEST(Synth, RendersTheLengthItsRecipeSays) {
    struct Case {
        const char* json;
        // 0.25 s × 44100 is 11025, so the release lies inside the envelope's length and is not
        // added to it. The two layers end at 0.2 s and 0.1 + 0.3 = 0.4 s, and the later end
        // counts: 17640. The tune's notes fill 4 beats, yet 8 beats of 0.5 s are rendered: 176400.
        size_t samples;
    } cases[] = {
        {R"({"layers":[{"wave":"sine","freq":440,"envelope":{"length":0.25,"release":0.05}}]})", 11025},
        // a later layer's start offset extends the sound
        {R"({"layers":[{"wave":"square","freq":300,"envelope":{"length":0.2}},
                       {"wave":"saw","freq":600,"start":0.1,"envelope":{"length":0.3}}]})",
         17640},
        // music is exactly its loop: 8 beats at 120 per minute
        {R"({"sequence":{"tempo":120,"loopBeats":8,"instruments":{"i":[{"wave":"triangle"}]},
             "tracks":[{"instrument":"i","notes":[["C4",1],["-",1],["E4+G4",2]]}]}})",
         176400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(render(mustParse(c.json)).size(), c.samples);
    }
}

TEST(Synth, PitchSweepMovesTheMeasuredFrequency) {
    // 200 Hz to 2000 Hz over one second: halfway is the geometric mean when exponential,
    // the arithmetic mean when linear.
    struct Case {
        const char* curve;
        double midHz;
    } cases[] = {{"exponential", 632.5}, {"linear", 1100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.curve);
        // The envelope holds full level for the whole second, so the first and last windows have
        // as much signal to measure as the middle one.
        std::string json = std::string(R"({"layers":[{"wave":"sine","freq":{"start":200,"end":2000,"curve":")") +
                           c.curve + R"("},"envelope":{"attack":0,"decay":0,"sustain":1,"release":0,"length":1}}]})";
        std::vector<float> s = render(mustParse(json));
        // A window of 0.02 s measures in steps of 25 Hz, since one crossing is 1 / 0.04. That is
        // why the tolerances are wide: 204 ± 15 accepts exactly 8 crossings, read as 200 Hz.
        EXPECT_NEAR(crossingHz(s, 0.0, 0.02), 204, 15);
        EXPECT_NEAR(crossingHz(s, 0.49, 0.51), c.midHz, c.midHz * 0.06);
        EXPECT_NEAR(crossingHz(s, 0.98, 1.0), 1980, 80);
    }
}

TEST(Synth, StaysWithinFullScaleAndKeepsQuietSoundsUntouched) {
    std::vector<float> loud =
        render(mustParse(R"({"layers":[{"wave":"square","freq":220,"gain":6,"envelope":{"length":0.2}}]})"));
    // A gain of 6 asks for far more than full scale. The peak has to come out under 1 but close to
    // it, so the sound is held back at the top and not simply turned down.
    float peak = peakOf(loud);
    EXPECT_LE(peak, 1.0f);
    EXPECT_GT(peak, 0.95f);

    // Below the knee nothing bends: a normalised sine keeps its requested peak.
    std::vector<float> quiet = render(
        mustParse(R"({"normalize":0.5,"layers":[{"wave":"sine","freq":440,"gain":3,"envelope":{"length":0.2}}]})"));
    // The gain of 3 does not survive normalising, which sets the peak to 0.5 whatever the layers
    // add up to. The tight tolerance would show a limiter already bending at that level.
    EXPECT_NEAR(peakOf(quiet), 0.5f, 1e-4);
}

TEST(Synth, SequencePlacesNotesOnTheirBeatsAndWrapsTailsIntoTheLoop) {
    // 60 per minute: one beat a second. A rest, a note, and a last note whose long release
    // runs past the loop's end and must come back in at its start.
    auto recipe = mustParse(R"({"sequence":{"tempo":60,"loopBeats":3,
        "instruments":{"bell":[{"wave":"sine","envelope":{"attack":0.001,"decay":0.1,"sustain":0.5,"release":0.6}}]},
        "tracks":[{"instrument":"bell","notes":[["-",1],["A4",0.5],["-",1],["A5",0.5]]}]}})");
    std::vector<float> s = render(recipe);
    // Three beats of one second each. A longer result would mean that the last release was
    // appended instead of wrapped.
    ASSERT_EQ(s.size(), 3u * 44100);
    EXPECT_GT(peakOf(s, 0, 4410), 0.01f) << "the last note's release should wrap to the start";
    // The A5 is let go at 3.0 s and its 0.6 s release wraps to the first 26460 samples. Checking
    // from 30000 leaves that tail out and sees the rest itself, up to the A4 at sample 44100.
    EXPECT_LT(peakOf(s, 30000, 44100), 1e-6f) << "the first beat is a rest";
    // The A4 is held from 1.0 to 1.5 s and the A5 from 2.5 to 3.0 s. Both windows stay 0.05 s
    // inside the held part, and the A4's release is over by 2.1 s, before the A5 begins.
    EXPECT_NEAR(crossingHz(s, 1.05, 1.45), 440, 10);
    EXPECT_NEAR(crossingHz(s, 2.55, 2.95), 880, 15);
}

TEST(Synth, NoteNames) {
    // Numbers follow 12 × (octave + 1) + semitone: F#3 is 48 + 6 = 54 and Bb2 is 36 + 10 = 46. C-1
    // is note 0, so 0 cannot stand for failure. A letter without an octave is refused, and so is
    // C10, which would be 132, past MIDI's 127.
    struct Case {
        const char* name;
        int midi;  // -1: not a note
    } cases[] = {{"C4", 60}, {"A4", 69}, {"F#3", 54}, {"Bb2", 46}, {"c5", 72}, {"C-1", 0},
                 {"H2", -1}, {"C", -1},  {"C#", -1},  {"C10", -1}, {"", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(noteNumber(c.name).value_or(-1), c.midi);
    }
}

TEST(Synth, ParserRejectsBadRecipesNamingThePlace) {
    // Places are paths into the JSON with indices from 0: "/sequence/tracks/0/notes/1/0" is the
    // first track, its second note, and of that pair the first element, the note's name.
    struct Case {
        const char* json;
        const char* place;  // the error must start with this
        const char* what;   // and mention this
    } cases[] = {
        {R"({"layers":[{"wave":"sinus","freq":440}]})", "/layers/0/wave:", "sinus"},
        {R"({"layers":[{"wave":"sine","freq":440},{"wave":"saw"}]})", "/layers/1:", "freq"},
        {R"({"layers":[{"wave":"sine","freq":440,"envelope":{"sustain":2}}]})",
         "/layers/0/envelope/sustain:", "outside"},
        {R"({"layers":[{"wave":"sine","freq":440,"gian":1}]})", "/layers/0/gian:", "unknown key"},
        {R"({"layers":[{"wave":"sine","freq":440,"filter":{"type":"bandpass","cutoff":100}}]})",
         "/layers/0/filter/type:", "bandpass"},
        {R"({"layers":[]})", "/layers:", "at least one"},
        {R"({"gain":1})", "/:", "\"layers\" or \"sequence\""},
        {R"({"sequence":{"tempo":90,"instruments":{"a":[{"wave":"sine"}]},
             "tracks":[{"instrument":"b","notes":[["C4",1]]}]}})",
         "/sequence/tracks/0/instrument:", "\"b\""},
        {R"({"sequence":{"tempo":90,"instruments":{"a":[{"wave":"sine"}]},
             "tracks":[{"instrument":"a","notes":[["C4",1],["H4",1]]}]}})",
         "/sequence/tracks/0/notes/1/0:", "H4"},
        {R"({"layers":[{"wave":"sine","freq":440})", "not valid JSON", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        std::string error;
        EXPECT_FALSE(parseRecipe(c.json, &error));
        // The colon belongs to the expected place. Without it "/layers" would also accept an error
        // reported deeper, at "/layers/0".
        EXPECT_TRUE(error.starts_with(c.place)) << error;
        EXPECT_NE(error.find(c.what), std::string::npos) << error;
    }
}

// ---- the sound table ----------------------------------------------------------------------

TEST(SoundTable, HasEveryNameTheGamePlays) {
    const char* names[] = {"Theme",     "Button",       "Jump", "Upwards", "Downwards",   "Thud1",      "Thud2",
                           "Thud3",     "Hurt",         "Woe",  "Splash",  "WaterSplash", "Respawn",    "Coin",
                           "Combo",     "HighscoreSFX", "Fly",  "Collect", "Bee_Flap",    "Bee_Flap_B", "Bee_Alarm",
                           "Bee_Swoop", "Jaw",          "Bite", "PowerUp"};
    NullAudio audio;
    ClipLibrary library;
    ASSERT_EQ(library.load(LILYHOP_ASSET_DIR, &audio), "");
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const SoundEntry* e = library.entry(name);
        ASSERT_NE(e, nullptr);
        // Both lookups must lead to the same clip object, not to equal copies, because the handle
        // sits in the clip.
        ASSERT_EQ(library.find(name), e->clip);
        EXPECT_TRUE(e->clip->handle);
        EXPECT_GT(e->clip->duration(), 0.02f);
        EXPECT_LE(peakOf(e->clip->samples), 1.0f);
        EXPECT_GT(e->volume, 0.0f);
        // Of the names listed, the theme alone may loop; an effect marked as looping would go on
        // until something stopped it.
        EXPECT_EQ(e->loop, std::string_view(name) == "Theme");
    }
    const AudioClip* theme = library.find("Theme");
    ASSERT_NE(theme, nullptr);
    // Long enough not to be heard coming round every few minutes, short enough to keep in
    // memory whole (two minutes of mono samples are about 21 MB).
    EXPECT_GE(theme->duration(), 55.0f);
    EXPECT_LE(theme->duration(), 120.0f);
    EXPECT_LT(must(library.find("Jump")).duration(), 2.0f);
}

TEST(SoundTable, NoSoundClicksAtItsEdgesOrAnywhereInIt) {
    // A click is a step the speaker cannot follow: a sound that starts or stops at full level, a
    // square wave whose first edge is its first sample. Played at its table volume and at the
    // highest pitch the game gives it (a higher pitch steepens every slope), no sound may move
    // more than 0.1 from one sample to the next, and each one-shot comes in from silence and
    // goes back to it.
    constexpr float kMostStep = 0.1f;
    // The highest pitch each sound is played at: the catch's sparkle goes up to half as high
    // again, and most of the others vary a little either way.
    const std::pair<std::string_view, float> kHighestPitch[] = {
        {"Collect", 1.5f},    {"Jump", 1.25f},  {"Bee_Flap", 1.25f}, {"Bee_Flap_B", 1.25f}, {"WaterSplash", 1.25f},
        {"Button", 1.1f},     {"Coin", 1.1f},   {"Fly", 1.1f},       {"Hurt", 1.1f},        {"Thud1", 1.1f},
        {"Thud2", 1.1f},      {"Thud3", 1.1f},  {"Bee_Swoop", 1.1f}, {"Bite", 1.1f},        {"Jaw", 1.1f},
    };
    NullAudio audio;
    ClipLibrary library;
    ASSERT_EQ(library.load(LILYHOP_ASSET_DIR, &audio), "");
    // An empty table would pass the loop below without checking anything.
    ASSERT_FALSE(library.entries().empty());
    for (const SoundEntry& e : library.entries()) {
        SCOPED_TRACE(e.name);
        const std::vector<float>& s = e.clip->samples;
        // front() and back() need a sample to read, and a step needs two.
        ASSERT_GT(s.size(), 2u);
        const auto played = std::find_if(std::begin(kHighestPitch), std::end(kHighestPitch),
                                         [&](const auto& p) { return e.name == p.first; });
        // A sound without an entry above is judged at its recorded pitch, so one that the game
        // starts to play higher needs an entry to be tested properly.
        const float pitch = played == std::end(kHighestPitch) ? 1.0f : played->second;
        float step = 0;
        for (size_t i = 1; i < s.size(); ++i) step = std::max(step, std::fabs(s[i] - s[i - 1]));
        // Pitch runs through the samples faster and so multiplies the slope: a step of 0.06 at
        // volume 1 and pitch 1.5 counts as 0.09 and still passes.
        EXPECT_LE(step * e.volume * pitch, kMostStep);
        // A looped sound runs from its last sample into its first, so silence at the edges is not
        // asked of it.
        if (!e.loop) {
            EXPECT_LT(std::fabs(s.front()) * e.volume, 1e-3f) << "starts from silence";
            EXPECT_LT(std::fabs(s.back()) * e.volume, 1e-3f) << "ends in silence";
        }
    }
}

TEST(SoundTable, BadEntriesAreReportedWithFileAndPlace) {
    // A recipe's own error path is joined to its entry's, as in /sounds/1/recipe/layers/0/freq.
    // Two of the cases are about numbers that do not fit: 1e999 is beyond a double, and the seed
    // 10000000000 is beyond 32 bits.
    struct Case {
        const char* json;
        const char* error;  // expected start of the message
    } cases[] = {
        {R"({"sounds":[{"name":"A","recipe":{"layers":[{"wave":"sine","freq":440}]}},
                       {"name":"B","recipe":{"layers":[{"wave":"sine","freq":-5}]}}]})",
         "sounds/sounds.json: /sounds/1/recipe/layers/0/freq: "},
        {R"({"sounds":[{"name":"A","recipe":{"layers":[{"wave":"sine","freq":440}]},"volume":"loud"}]})",
         "sounds/sounds.json: /sounds/0/volume: "},
        {R"({"sounds":[{"name":"A"}]})", "sounds/sounds.json: /sounds/0: "},
        {R"({"sounds":[{"name":"A","file":"sounds/missing.wav"}]})", "sounds/sounds.json: /sounds/0/file: "},
        {R"({"sounds":[{"name":"A","recipe":{"gain":1}}]})", "sounds/sounds.json: /sounds/0/recipe: "},
        {"{\"sounds\":[\n{\"name\":}]}", "sounds/sounds.json: syntax error at line 2"},
        {R"({"sounds":[{"name":"A","recipe":{"layers":[{"wave":"sine","freq":440}]}},
                       {"recipe":{"layers":[{"wave":"sine","freq":440}]}}]})",
         "sounds/sounds.json: /sounds/1: missing \"name\""},
        {R"({"sounds":[{"name":"A","recipe":{"layers":[{"wave":"sine","freq":440}]}},
                       {"name":"A","recipe":{"layers":[{"wave":"sine","freq":220}]}}]})",
         "sounds/sounds.json: /sounds/1/name: a second sound called \"A\""},
        {R"({"sounds":[{"name":"A","name":"B","recipe":{"layers":[{"wave":"sine","freq":440}]}}]})",
         "sounds/sounds.json: /sounds/0/name: the key \"name\" is given twice"},
        {R"({"sounds":[{"name":"A","recipe":{"layers":[{"wave":"sine","freq":1e999}]}}]})",
         "sounds/sounds.json: /sounds/0/recipe/layers/0/freq: not valid JSON ("},
        {R"({"sounds":[{"name":"A","recipe":{"layers":[{"wave":"sine","freq":440,"seed":10000000000}]}}]})",
         "sounds/sounds.json: /sounds/0/recipe/layers/0/seed: integer 10000000000 is out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        ClipLibrary library;
        std::string error = library.loadText(c.json, "sounds/sounds.json", testing::TempDir(), nullptr);
        EXPECT_TRUE(error.starts_with(c.error)) << error;
        // Loading is all or nothing. In the first case sound 0 is good and sound 1 is not, and
        // still neither is kept.
        EXPECT_TRUE(library.entries().empty());
    }
}

TEST(SoundTable, RecordingsAreReadAndMixedToMono) {
    // A stereo 16-bit file with opposite halves in the two channels reads as their average.
    test::TempDir dir("wav");
    std::filesystem::create_directories(dir / "sounds");
    {
        // The writer has a block of its own, so it is destroyed before the library opens the file.
        WavWriter w((dir / "sounds/rec.wav").string(), 22050, 2, false);
        ASSERT_TRUE(w.ok());
        std::vector<float> frames;
        // One frame is a left and a right value, so 1000 frames make 2000 floats, and append is
        // given the number of floats. The right channel drops from 0.5 to -0.1 halfway.
        for (int i = 0; i < 1000; ++i) frames.insert(frames.end(), {0.5f, i < 500 ? 0.5f : -0.1f});
        w.append(frames.data(), frames.size());
    }
    ClipLibrary library;
    ASSERT_EQ(library.loadText(R"({"sounds":[{"name":"Rec","file":"sounds/rec.wav","volume":0.5}]})", "t.json",
                               dir.string(), nullptr),
              "");
    const AudioClip* clip = library.find("Rec");
    ASSERT_NE(clip, nullptr);
    // The file's own rate is kept with the clip; the samples are not converted to the
    // synthesiser's rate.
    EXPECT_EQ(clip->sampleRate, 22050);
    ASSERT_EQ(clip->samples.size(), 1000u);
    EXPECT_NEAR(clip->samples[100], 0.5f, 1e-3);
    // (0.5 - 0.1) / 2 is 0.2. The entry's volume of 0.5 is not multiplied into the samples, or
    // sample 100 above would read 0.25.
    EXPECT_NEAR(clip->samples[900], 0.2f, 1e-3);
}

TEST(SoundTable, ARecordingThatIsNoRecordingIsRefusedNamingTheFile) {
    // Recordings are outside data: a pipe is never waited on, a wild header never trusted.
    test::TempDir dir("badwav");
    std::filesystem::create_directories(dir / "sounds");
    const std::string path = (dir / "sounds/rec.wav").string();
    // A mono 16-bit header with the given rate and an empty data chunk.
    auto header = [](uint32_t rate) {
        std::string h;
        // WAV numbers are stored low byte first. Shifting the bytes out gives that order on a
        // machine of either kind.
        auto u32 = [&h](uint32_t v) {
            for (int i = 0; i < 4; ++i) h += static_cast<char>((v >> (8 * i)) & 0xFF);
        };
        auto u16 = [&h](uint16_t v) {
            h += static_cast<char>(v & 0xFF);
            h += static_cast<char>(v >> 8);
        };
        h += "RIFF";
        // Counts the bytes after this field: 4 for "WAVE", 8 + 16 for the format chunk and 8 for
        // the data chunk's header, with no samples behind it.
        u32(36);
        h += "WAVEfmt ";
        u32(16);
        u16(1);  // PCM
        u16(1);  // mono
        u32(rate);
        // Bytes per second, at two bytes a sample. For 4000000000 the product wraps to 3705032704,
        // which is well defined for an unsigned type; the rate field before it keeps the full
        // value.
        u32(rate * 2);
        u16(2);
        u16(16);
        h += "data";
        u32(0);
        return h;
    };
    const struct Case {
        const char* what;
        std::function<void()> make;
        const char* says;
    } cases[] = {
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }, "is not a regular file"},
        {"a folder", [&] { std::filesystem::create_directory(path); }, "is a folder"},
        {"a sample rate of four billion", [&] { std::ofstream(path, std::ios::binary) << header(4000000000u); },
         "sample rate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases put different kinds of things at one path. create_directory would not replace
        // the pipe left by the case before, and a stream cannot be opened on a folder.
        std::filesystem::remove_all(path);
        c.make();
        ClipLibrary library;
        // Nothing opens the pipe for writing, so a loader that opened it for reading in the
        // ordinary blocking way would hang here instead of failing.
        const std::string error = library.loadText(R"({"sounds":[{"name":"Rec","file":"sounds/rec.wav"}]})", "t.json",
                                                   dir.string(), nullptr);
        EXPECT_NE(error.find("rec.wav"), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

// ---- the sound cache ----------------------------------------------------------------------

/// Two sounds, one of them music, and where their rendered samples are kept.
class SoundCache : public testing::Test {
protected:
    // The tests lean on this text's shape: "660" must first occur in Beep's recipe, the text must
    // end in "]}" so that an entry can be appended, its first 60 characters must not be valid
    // JSON, and Beep must render shorter than Tune so that entryOf can tell their files apart.
    static constexpr const char* kTable = R"({"sounds":[
        {"name":"Beep","recipe":{"layers":[
            {"wave":"square","freq":{"start":660,"end":220},"envelope":{"length":0.2}},
            {"wave":"noise","gain":0.3,"filter":{"type":"lowpass","cutoff":900},"envelope":{"length":0.2}}]}},
        {"name":"Tune","recipe":{"sequence":{"tempo":150,
            "instruments":{"lead":{"layers":[{"wave":"triangle","ratio":1}]}},
            "tracks":[{"instrument":"lead","notes":[["C4",1],["E4",1],["-",1],["G4",2]]}]}},
         "loop":true}]})";

    /// The table loaded through the cache, checked to read well.
    ClipLibrary load() {
        ClipLibrary library;
        // The cache has to be set before the table is read, because reading the table is what
        // renders the sounds or fetches them.
        library.setCache(&cache);
        EXPECT_EQ(library.loadText(kTable, "sounds.json", dir.string(), nullptr), "");
        return library;
    }
    /// The table rendered afresh, with no cache anywhere near.
    static const ClipLibrary& fresh() {
        // Rendered once, on first use, and then shared by the tests as their reference. It has no
        // cache, so a spoiled entry cannot reach both sides of a comparison.
        static ClipLibrary library = [] {
            ClipLibrary l;
            EXPECT_EQ(l.loadText(kTable, "sounds.json", ".", nullptr), "");
            return l;
        }();
        return library;
    }
    static void expectSameSamples(const ClipLibrary& library) {
        for (const char* name : {"Beep", "Tune"}) {
            SCOPED_TRACE(name);
            ASSERT_NE(library.find(name), nullptr);
            // Compared float for float, without a tolerance: a rendering has to be repeatable and
            // the cache has to give back the same bits.
            EXPECT_EQ(library.find(name)->samples, must(fresh().find(name)).samples);
            EXPECT_EQ(library.find(name)->sampleRate, kSynthRate);
        }
    }
    // Tells the files apart by size alone, so it works while the directory holds just the two
    // intact entries. Ask for the path before spoiling one.
    std::filesystem::path entryOf(const char* name) const {
        // The entry's file is named after the recipe's text, the way the library keys it.
        std::vector<std::filesystem::path> files;
        for (const auto& f : std::filesystem::directory_iterator(dir.path())) files.push_back(f.path());
        std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
            return std::filesystem::file_size(a) < std::filesystem::file_size(b);
        });
        // The one-shot is shorter than the tune.
        return std::string_view(name) == "Beep" ? files.front() : files.back();
    }

    // Declared before the cache, which takes its path from it. Members are destroyed in reverse
    // order, so the cache is gone before the directory is.
    test::TempDir dir{"sound-cache"};
    CacheDir cache{dir.string()};
};

TEST_F(SoundCache, ASecondLoadReadsWhatTheFirstRenderedSampleForSample) {
    ClipLibrary first = load();
    EXPECT_EQ(first.made().rendered, 2);
    EXPECT_EQ(first.made().fromCache, 0);
    expectSameSamples(first);

    // A new library over the same directory: it has no samples in memory, so what it has not
    // rendered must have come from disk.
    ClipLibrary second = load();
    EXPECT_EQ(second.made().rendered, 0);
    EXPECT_EQ(second.made().fromCache, 2);
    expectSameSamples(second);
    // Looping is a property of the table entry, so it must hold even when the samples come from
    // the cache.
    EXPECT_TRUE(second.find("Tune") != nullptr && second.entry("Tune")->loop);
}

TEST_F(SoundCache, AnEditedRecipeOrAnotherKindIsNotServedTheOldSamples) {
    load();
    std::string edited = kTable;
    // The edit touches Beep's recipe alone. Tune keeps its key and is still served from the cache,
    // hence one rendered and one read below.
    edited.replace(edited.find("660"), 3, "880");
    ClipLibrary library;
    library.setCache(&cache);
    ASSERT_EQ(library.loadText(edited, "sounds.json", dir.string(), nullptr), "");
    EXPECT_EQ(library.made().rendered, 1);
    EXPECT_EQ(library.made().fromCache, 1);
    EXPECT_NE(must(library.find("Beep")).samples, must(fresh().find("Beep")).samples);
    // The same key under another kind is another entry.
    ASSERT_TRUE(cache.write("raster", "k", "payload"));
    EXPECT_FALSE(cache.read("sound", "k", 100));
    EXPECT_EQ(cache.read("raster", "k", 100).value_or(""), "payload");
    // "payload" has 7 bytes. With a bound of 6 the read yields nothing at all, not the first 6
    // bytes.
    EXPECT_FALSE(cache.read("raster", "k", 6)) << "past the caller's bound";
}

TEST_F(SoundCache, ASpoiledEntryIsRenderedAgainAndReplaced) {
    namespace fs = std::filesystem;
    auto bytesOf = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    auto put = [](const fs::path& p, const std::string& bytes) {
        fs::remove_all(p);
        std::ofstream(p, std::ios::binary) << bytes;
    };
    load();
    const fs::path beep = entryOf("Beep");
    const std::string good = bytesOf(beep);
    constexpr size_t kPayload = CacheDir::kHeaderBytes;
    ASSERT_GT(good.size(), kPayload + 4);
    // An entry whose header matches its payload again, so that what the payload holds is tested.
    auto resealed = [](std::string b) {
        // The hash covers the bytes after the header, so it has to be taken after the payload was
        // altered.
        const uint64_t hash = CacheDir::payloadHash(std::string_view(b).substr(kPayload));
        std::memcpy(b.data() + CacheDir::kHashAt, &hash, 8);
        return b;
    };
    auto withSample = [&](float v) {
        std::string b = good;
        // Overwrites sample 100, at 4 bytes a sample, and reseals the entry. The check of the
        // sample's value then has to refuse it, since the hash agrees.
        std::memcpy(b.data() + kPayload + 4 * 100, &v, 4);
        return resealed(b);
    };
    auto flipped = [&](size_t at) {
        std::string b = good;
        // In the second byte of a float this changes a sample by roughly one part in 32768. The
        // value stays believable, so the stored hash is what gives it away.
        b[at] = static_cast<char>(b[at] ^ 0x01);
        return b;
    };
    // Header offsets used below: the magic fills bytes 0 to 7, the key's digest starts at 8 and
    // the payload's length takes 8 bytes from 40. Setting byte 43 to 0x40 makes a length of
    // 0x40000000 or more, a gigabyte claimed by a short file.
    struct Spoil {
        const char* what;
        std::function<void()> apply;
    } spoils[] = {
        {"empty", [&] { put(beep, ""); }},
        {"cut short", [&] { put(beep, good.substr(0, good.size() - 7)); }},
        {"header only", [&] { put(beep, good.substr(0, kPayload)); }},
        {"a bit flipped in a sample", [&] { put(beep, flipped(kPayload + 4 * 100 + 1)); }},
        {"a bit flipped in the last byte", [&] { put(beep, flipped(good.size() - 1)); }},
        {"a bit flipped in the payload's hash", [&] { put(beep, flipped(CacheDir::kHashAt)); }},
        {"the first format, without the payload's hash",
         [&] { put(beep, "LHCACHE1" + good.substr(8, 40) + good.substr(kPayload)); }},
        {"longer than it says", [&] { put(beep, good + "xxxx"); }},
        {"another magic", [&] { put(beep, "NOTCACHE" + good.substr(8)); }},
        {"another key's digest", [&] { std::string b = good; b[20] ^= 0x40; put(beep, b); }},
        {"length of a gigabyte", [&] { std::string b = good; b[40 + 3] = 0x40; put(beep, b); }},
        {"a sample that is no number", [&] { put(beep, withSample(std::numeric_limits<float>::quiet_NaN())); }},
        {"a sample past full scale", [&] { put(beep, withSample(3.5f)); }},
        {"an odd number of bytes", [&] {
             std::string b = good.substr(0, good.size() - 1);
             // The length field and the hash are both corrected for the lost byte. What remains
             // wrong is that the payload is no longer a whole number of 4-byte samples.
             uint64_t n = b.size() - kPayload;
             std::memcpy(b.data() + 40, &n, 8);
             put(beep, resealed(b));
         }},
        {"a directory", [&] { fs::remove(beep); fs::create_directory(beep); }},
        {"a file far too large", [&] { put(beep, good + std::string(30u << 20, '\0')); }},
    };
    for (const Spoil& s : spoils) {
        SCOPED_TRACE(s.what);
        s.apply();
        ClipLibrary library = load();
        // Beep alone is made again. Tune still comes from the cache, so one bad entry does not
        // cost the others.
        EXPECT_EQ(library.made().rendered, 1);
        EXPECT_EQ(library.made().fromCache, 1);
        expectSameSamples(library);
        // A directory in the entry's place need not be replaced; for that case the right samples
        // are enough.
        if (!fs::is_directory(beep)) {
            EXPECT_EQ(bytesOf(beep), good) << "the entry is written again";
        }
        // remove_all also takes away a directory, so the next case starts from a regular entry
        // again.
        fs::remove_all(beep);
        load();  // back to a good entry
    }
}

TEST_F(SoundCache, AnEntryThatCannotBeReadIsRenderedButNeverWrittenOver) {
    namespace fs = std::filesystem;
    load();
    const fs::path beep = entryOf("Beep");
    // Replacing a file by renaming depends on the directory's permissions, not the file's. With
    // the directory open to everyone the child could replace the entry, so an untouched entry is
    // the cache's own decision.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    ASSERT_EQ(::chmod(beep.c_str(), 0000), 0);
    struct stat before {};
    ASSERT_EQ(::stat(beep.c_str(), &before), 0);
    // Root can read a file whatever its mode, so the load runs in a child without privileges. It
    // answers with text, because a check that failed in a child process would not be counted in
    // this one.
    const std::string result = test::inUnprivilegedChild([&]() -> std::string {
        CacheDir own(dir.string());
        ClipLibrary library;
        library.setCache(&own);
        if (!library.loadText(kTable, "sounds.json", dir.string(), nullptr).empty()) return "the table did not load";
        // Beep's entry cannot be read and is rendered; Tune's is still readable and comes from the
        // cache.
        if (library.made().rendered != 1 || library.made().fromCache != 1) return "expected one rendered, one read";
        if (!library.find("Beep") || !fresh().find("Beep") ||
            library.find("Beep")->samples != fresh().find("Beep")->samples)
            return "the sound is not the recipe's";
        return "";
    });
    EXPECT_EQ(result, "");
    struct stat after {};
    ASSERT_EQ(::stat(beep.c_str(), &after), 0);
    // A new file renamed into place would have the same name but another inode number.
    EXPECT_EQ(after.st_ino, before.st_ino) << "not replaced";
    EXPECT_EQ(after.st_mode & 0777, 0u);
}

TEST_F(SoundCache, EntriesMadeAtBuildTimeAreReadButNeverWritten) {
    namespace fs = std::filesystem;
    load();  // the build's entries
    const fs::path spoiled = entryOf("Beep");
    // Begins with a magic of the right length but holds far less than a header, so the entry has
    // to be judged unusable.
    std::ofstream(spoiled, std::ios::binary | std::ios::trunc) << "LHCACHE1 and then nothing";
    auto listing = [](const fs::path& d) {
        std::vector<std::string> names;
        for (const auto& f : fs::directory_iterator(d)) names.push_back(f.path().filename().string() + " " +
                                                                        std::to_string(fs::file_size(f.path())));
        std::sort(names.begin(), names.end());
        return names;
    };
    // Taken after the spoiling and with file sizes, so a repair made in the build's directory
    // would show as well as an added file.
    const auto built = listing(dir.path());

    test::TempDir user("user-cache");
    CacheDir userCache(user.string());
    userCache.addReadOnly(dir.string());
    // A read-only directory that does not exist has to be passed over, and must not be created by
    // the attempt, as the last check confirms.
    userCache.addReadOnly((user / "not-there").string());
    ClipLibrary library;
    library.setCache(&userCache);
    ASSERT_EQ(library.loadText(kTable, "sounds.json", ".", nullptr), "");
    EXPECT_EQ(library.made().fromCache, 1);
    EXPECT_EQ(library.made().rendered, 1);
    expectSameSamples(library);
    EXPECT_EQ(listing(dir.path()), built) << "the build's directory is only read";
    // Tune was found in the build's directory and is not copied. Beep had to be rendered, and its
    // new entry goes to the one directory that may be written.
    EXPECT_EQ(listing(user.path()).size(), 1u) << "only the spoiled sound is kept, in the user's cache";
    EXPECT_FALSE(fs::exists(user / "not-there"));
}

TEST_F(SoundCache, ATableReadOnAWorkerIsWholeAtTheFirstReferenceAndFailsAsAnyLoadWould) {
    struct Case {
        const char* what;
        std::string table;
    } cases[] = {
        {"a good table", kTable},
        {"a syntax error", std::string(kTable).substr(0, 60)},
        {"a second sound of one name", R"({"sounds":[{"name":"A","file":"x.wav"},{"name":"A","file":"x.wav"}]})"},
        {"a missing recording", R"({"sounds":[{"name":"A","file":"sounds/none.wav"}]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir assets("prefetch");
        std::filesystem::create_directories(assets / "sounds");
        std::ofstream(assets / ClipLibrary::kTableFile, std::ios::binary) << c.table;
        // An ordinary load, without worker or cache, sets the message that the prefetched load has
        // to repeat word for word.
        const std::string expectedError = ClipLibrary().load(assets.string(), nullptr);

        TypeRegistry types;
        AssetLibrary library(assets.string(), types);
        NullAudio audio;
        ClipLibrary clips;
        clips.setCache(&cache);
        clips.addProviderTo(library, assets.string(), &audio);
        // The provider is added first, so the request below already goes to this library while its
        // worker is reading.
        clips.prefetch(assets.string(), &audio);
        // Asked for at once: the worker has most likely not finished, and the answer must not
        // be a part of the table or nothing.
        std::string error;
        try {
            const AudioClip* tune = library.get<AudioClip>("sounds/Tune");
            ASSERT_NE(tune, nullptr);
            EXPECT_TRUE(tune->handle) << "handed to the audio system";
            // Beep was not asked for. It must be there all the same, since the first request waits
            // for the whole table.
            EXPECT_TRUE(must(clips.find("Beep")).handle);
            expectSameSamples(clips);
        } catch (const LoadError& e) {
            error = e.what();
        }
        // Covers both directions: a good table must not throw, and a bad one that throws nothing
        // leaves the text empty and fails here.
        EXPECT_EQ(error, expectedError);
    }
}

TEST_F(SoundCache, WithTheMusicLastTheFirstReferenceHasEveryOtherSoundAndTheMusicComesWhole) {
    test::TempDir assets("music-last");
    std::filesystem::create_directories(assets / "sounds");
    std::ofstream(assets / ClipLibrary::kTableFile, std::ios::binary) << kTable;
    TypeRegistry types;
    AssetLibrary library(assets.string(), types);
    NullAudio audio;
    ClipLibrary clips;
    clips.addProviderTo(library, assets.string(), &audio);
    clips.prefetchMusicLast(assets.string(), &audio);

    const AudioClip* beep = library.get<AudioClip>("sounds/Beep");
    ASSERT_NE(beep, nullptr);
    EXPECT_TRUE(beep->handle) << "a sound that is not music is there at the first reference";
    EXPECT_EQ(beep->samples, must(fresh().find("Beep")).samples);
    // The clip object exists before its samples do, so a voice can already hold a pointer to it.
    // Its samples and handle are not looked at until it has arrived.
    const AudioClip* tune = library.get<AudioClip>("sounds/Tune");
    ASSERT_NE(tune, nullptr) << "the music's clip is found before it is made";

    std::vector<const AudioClip*> arrived;
    // 100000 polls of at least 100 microseconds allow 10 seconds, after which a stuck worker fails
    // the test instead of hanging it. musicPending has to stay true until arrive has handed the
    // clip over, or the loop would end with nothing collected.
    for (int polls = 0; clips.musicPending() && polls < 100000; ++polls) {
        for (const AudioClip* c : clips.arrive()) arrived.push_back(c);
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    ASSERT_FALSE(clips.musicPending());
    // Compares pointers: the clip that was given out early is itself filled in, so whoever holds
    // it need not look it up again.
    ASSERT_EQ(arrived, std::vector<const AudioClip*>{tune}) << "the music arrives once";
    EXPECT_TRUE(tune->handle);
    EXPECT_EQ(tune->samples, must(fresh().find("Tune")).samples);
    // No cache is set in this test, so both sounds count as rendered, the late one included.
    EXPECT_EQ(clips.made().rendered, 2);
    EXPECT_TRUE(clips.arrive().empty());
}

TEST_F(SoundCache, WithTheMusicLastABadTableFailsAtTheFirstReferenceAsAnyLoadWould) {
    struct Case {
        const char* what;
        // The last table drops its closing "]}" and gains a bad entry behind Tune. That error must
        // come out with the first request and not wait until the music is made.
        std::string table;
    } cases[] = {
        {"a syntax error", std::string(kTable).substr(0, 60)},
        {"a second sound of one name", R"({"sounds":[{"name":"A","file":"x.wav"},{"name":"A","file":"x.wav"}]})"},
        {"a bad recipe after the music", std::string(kTable).substr(0, std::string(kTable).size() - 2) +
                                             R"(,{"name":"Bad","recipe":{"layers":[{"wave":"sinus"}]}}]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir assets("music-last-bad");
        std::filesystem::create_directories(assets / "sounds");
        std::ofstream(assets / ClipLibrary::kTableFile, std::ios::binary) << c.table;
        const std::string expectedError = ClipLibrary().load(assets.string(), nullptr);
        // Without this, a table that loaded well by accident would make the comparison below pass
        // for no reason.
        ASSERT_FALSE(expectedError.empty());
        TypeRegistry types;
        AssetLibrary library(assets.string(), types);
        NullAudio audio;
        ClipLibrary clips;
        clips.addProviderTo(library, assets.string(), &audio);
        clips.prefetchMusicLast(assets.string(), &audio);
        std::string error;
        try {
            // The clip itself is not needed; the call is made for the exception it has to throw.
            library.get<AudioClip>("sounds/Beep");
        } catch (const LoadError& e) {
            error = e.what();
        }
        EXPECT_EQ(error, expectedError);
        EXPECT_FALSE(clips.musicPending()) << "no music comes from a table that did not load";
        EXPECT_TRUE(clips.arrive().empty());
    }
}

TEST_F(SoundCache, WithoutADirectoryNothingIsKeptAndEveryLoadRenders) {
    // A cache without a directory can still be given to a library. Its reads and writes report
    // failure, and the library then renders as if nothing had been stored.
    CacheDir none("");
    EXPECT_FALSE(none.enabled());
    EXPECT_FALSE(none.write("sound", "k", "v"));
    EXPECT_FALSE(none.read("sound", "k", 10));
    ClipLibrary library;
    library.setCache(&none);
    ASSERT_EQ(library.loadText(kTable, "sounds.json", ".", nullptr), "");
    EXPECT_EQ(library.made().rendered, 2);
    expectSameSamples(library);
}

TEST(SoundCacheDir, LivesInTheUsersCacheDirectory) {
    // A null pointer stands for an unset variable. A relative XDG_CACHE_HOME counts as unset, so
    // the third case ends up under HOME like the second.
    struct Case {
        const char* xdg;
        const char* home;
        std::string expected;
    } cases[] = {
        {"/x/cache", "/home/u", "/x/cache/lilyhop"},
        {nullptr, "/home/u", "/home/u/.cache/lilyhop"},
        {"relative/cache", "/home/u", "/home/u/.cache/lilyhop"},
        {nullptr, nullptr, ""},
    };
    const char* oldXdg = std::getenv("XDG_CACHE_HOME");
    const char* oldHome = std::getenv("HOME");
    // The values are copied, because setenv and unsetenv may change or free what getenv pointed
    // to.
    std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";
    for (const Case& c : cases) {
        c.xdg ? ::setenv("XDG_CACHE_HOME", c.xdg, 1) : ::unsetenv("XDG_CACHE_HOME");
        c.home ? ::setenv("HOME", c.home, 1) : ::unsetenv("HOME");
        EXPECT_EQ(CacheDir::defaultDir(), c.expected);
    }
    // The old pointer serves just to tell set from unset, so a variable that did not exist is
    // removed again and not left behind empty.
    oldXdg ? ::setenv("XDG_CACHE_HOME", savedXdg.c_str(), 1) : ::unsetenv("XDG_CACHE_HOME");
    oldHome ? ::setenv("HOME", savedHome.c_str(), 1) : ::unsetenv("HOME");
}

// ---- null backend -------------------------------------------------------------------------

TEST(NullAudio, RecordsPlaysAndStopsWithPitchAndFrame) {
    NullAudio audio;
    ClipHandle jump = audio.createClip("Jump", tone(440, 0.25f), 44100);
    VoiceHandle v = audio.createVoice();
    audio.setClip(v, jump);
    // update(n) closes frame n, so calls made after it are logged for frame n + 1. The play after
    // update(2) is therefore frame 3.
    audio.update(1, kFrame);
    audio.update(2, kFrame);
    audio.setPitch(v, 1.2f);
    audio.play(v);  // in frame 3
    EXPECT_TRUE(audio.isPlaying(v));
    audio.update(3, kFrame);
    audio.play(v);  // frame 4: restarts
    audio.stop(v);
    EXPECT_FALSE(audio.isPlaying(v));
    // Playing a voice that already sounds logs a second Play and no Stop in between. The Stop
    // carries the voice's current pitch too.
    std::vector<AudioEvent> expected = {{AudioEvent::Kind::Play, "Jump", 1.2f, 3},
                                        {AudioEvent::Kind::Play, "Jump", 1.2f, 4},
                                        {AudioEvent::Kind::Stop, "Jump", 1.2f, 4}};
    EXPECT_EQ(audio.events(), expected);
    EXPECT_EQ(audio.playCount("Jump"), 2);
    EXPECT_EQ(audio.stopCount("Jump"), 1);
    audio.clearEvents();
    EXPECT_TRUE(audio.events().empty());
}

TEST(NullAudio, AnHourOfFallingKeepsExactCountsInBoundedMemory) {
    // A falling frog asks for a stop every frame; a long headless run must not keep them all.
    NullAudio audio;
    ClipHandle up = audio.createClip("Upwards", tone(440, 0.1f), 44100);
    ClipHandle thud = audio.createClip("Thud1", tone(220, 0.1f), 44100);
    VoiceHandle fall = audio.createVoice(), land = audio.createVoice();
    audio.setClip(fall, up);
    audio.setClip(land, thud);
    // 60 frames a second for 3600 seconds.
    const uint64_t frames = 216000;
    for (uint64_t f = 1; f <= frames; ++f) {
        audio.update(f, kFrame);
        // This voice is not played once, and its stops are still logged and counted.
        audio.stop(fall);
        if (f % 1000 == 0) audio.play(land);
    }
    EXPECT_EQ(audio.stopCount("Upwards"), static_cast<int>(frames));
    EXPECT_EQ(audio.playCount("Thud1"), static_cast<int>(frames / 1000));
    ASSERT_NE(audio.lastPlay("Thud1"), nullptr);
    const uint64_t lastFrame = frames + 1;  // the calls after update(f) belong to frame f + 1
    // 216000 is a multiple of 1000, so the last play falls in the final pass of the loop, after
    // that pass's stop. That also makes it the newest event in the list.
    EXPECT_EQ(audio.lastPlay("Thud1")->frame, lastFrame);
    // Of 216216 events the list keeps at least the newest kRecentEvents and at most twice that
    // many. The counts above come out exact all the same, so they cannot be taken from the list.
    EXPECT_LE(audio.events().size(), 2 * AudioEventLog::kRecentEvents);
    EXPECT_GE(audio.events().size(), AudioEventLog::kRecentEvents);
    EXPECT_EQ(audio.events().back(), (AudioEvent{AudioEvent::Kind::Play, "Thud1", 1, lastFrame}));
}

TEST(NullAudio, KeepsTimeLikeARealVoice) {
    NullAudio audio;
    ClipHandle clip = audio.createClip("Tick", tone(440, 0.5f), 44100);
    VoiceHandle once = audio.createVoice(), fast = audio.createVoice(), looped = audio.createVoice();
    for (VoiceHandle v : {once, fast, looped}) audio.setClip(v, clip);
    audio.setPitch(fast, 2);
    audio.setLoop(looped, true);
    for (VoiceHandle v : {once, fast, looped}) audio.play(v);
    // 20 frames are longer than the 0.25 s the clip lasts at pitch 2 and shorter than its 0.5 s at
    // pitch 1, so the two voices must differ here.
    for (int f = 1; f <= 20; ++f) audio.update(f, kFrame);  // 0.333 s
    EXPECT_TRUE(audio.isPlaying(once));
    EXPECT_FALSE(audio.isPlaying(fast)) << "at pitch 2 half a second of clip lasts a quarter";
    for (int f = 21; f <= 60; ++f) audio.update(f, kFrame);  // 1 s
    EXPECT_FALSE(audio.isPlaying(once));
    EXPECT_TRUE(audio.isPlaying(looped));

    audio.destroyVoice(looped);
    EXPECT_FALSE(audio.isPlaying(looped));
    audio.play(looped);  // a destroyed voice takes calls and does nothing
    // One play for each of the three voices; the call on the destroyed voice adds none.
    EXPECT_EQ(audio.playCount("Tick"), 3);
}

TEST(AudioSystem, EveryModeGivesAWorkingSystem) {
    // Device mode on a machine without sound must fall back to a silent system and say so once.
    for (AudioMode mode : {AudioMode::Null, AudioMode::Device}) {
        // Capturing starts before the system is made, because the notice about missing sound is
        // written while it is being made.
        LogCapture log;
        std::unique_ptr<AudioSystem> audio = makeAudioSystem(mode);
        ASSERT_NE(audio, nullptr);
        bool silent = dynamic_cast<NullAudio*>(audio.get()) != nullptr;
        if (mode == AudioMode::Null) {
            EXPECT_TRUE(silent);
        }
        size_t notices = std::count_if(log.lines().begin(), log.lines().end(), [](const std::string& l) {
            return l.find("runs without sound") != std::string::npos;
        });
        // One notice when device mode fell back to silence. None when a device was opened or when
        // silence was what the caller asked for.
        EXPECT_EQ(notices, silent && mode == AudioMode::Device ? 1u : 0u);
        VoiceHandle v = audio->createVoice();
        audio->setClip(v, audio->createClip("Beep", tone(880, 0.05f), 44100));
        audio->play(v);
        audio->update(1, kFrame);
        audio->destroyVoice(v);
        // The silent system alone offers an event log here, so code that reads the log must expect
        // null from a real device.
        EXPECT_EQ(audio->eventLog() != nullptr, silent);
    }
}

// ---- the voice component ------------------------------------------------------------------

TEST(AudioVoice, PlaysThroughTheServicesAndEndsWithItsEntity) {
    NullAudio audio;
    Services services;
    services.audio = &audio;
    // Declared after the audio system and the services, so it is destroyed first and its voices
    // can still be released to a live backend.
    Scene scene{services};
    AudioClip clip{"Coin", tone(990, 0.3f), 44100, {}};
    clip.handle = audio.createClip(clip.name, clip.samples, clip.sampleRate);

    Entity& e = scene.createEntity("AudioManager");
    AudioVoice& voice = e.add<AudioVoice>();
    // The backend voice is made when the component is added, before a clip is set.
    EXPECT_EQ(audio.voiceCount(), 1u);
    voice.clip = &clip;
    voice.pitch = 1.1f;
    voice.play();
    voice.setPitch(0.9f);
    voice.play();
    // The pitch set while the voice was playing is the one the second play uses, not the 1.1 from
    // before.
    EXPECT_EQ(audio.lastPlay("Coin")->pitch, 0.9f);
    EXPECT_EQ(audio.playCount("Coin"), 2);

    e.setActive(false);
    EXPECT_TRUE(voice.isPlaying()) << "deactivating the entity leaves the voice playing";
    EXPECT_EQ(audio.stopCount("Coin"), 0);

    scene.destroy(&e);
    // destroy just marks the entity; it is removed at the end of the frame, and its voice goes
    // with it.
    scene.endFrame();
    EXPECT_EQ(audio.voiceCount(), 0u);
}

TEST(AudioVoice, AVoiceAskedToPlayAClipStillBeingMadePlaysItWhenItComesUnlessStoppedSince) {
    struct Case {
        const char* what;
        bool stopFirst;
        bool otherClip;
        int plays;
    } cases[] = {
        {"asked and waiting", false, false, 1},
        {"stopped before it came", true, false, 0},
        {"another clip came", false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NullAudio audio;
        Services services;
        services.audio = &audio;
        Scene scene{services};
        // The theme has neither samples nor a handle yet, like music that is still being made.
        AudioClip theme{"Theme", {}, 44100, {}};
        AudioClip other{"Other", tone(440, 0.1f), 44100, {}};
        AudioVoice& voice = scene.createEntity("AudioManager").add<AudioVoice>();
        voice.clip = &theme;
        voice.loop = true;
        // Nothing can sound yet, so the voice has to remember the request. stop() must clear that
        // memory, or the theme would start after being stopped.
        voice.play();
        EXPECT_EQ(audio.playCount("Theme"), 0) << "nothing to play yet";
        if (c.stopFirst) voice.stop();
        theme.samples = tone(220, 0.5f);
        theme.handle = audio.createClip(theme.name, theme.samples, theme.sampleRate);
        // A voice has to compare the arriving clip with its own and stay quiet when another one
        // comes.
        voice.clipArrived(c.otherClip ? &other : &theme);
        EXPECT_EQ(audio.playCount("Theme"), c.plays);
        voice.clipArrived(&theme);
        // In the last case this second arrival is the theme's first, so the waiting request is met
        // now. In the first case the request was used up, and in the second it was withdrawn, so
        // neither count moves.
        EXPECT_EQ(audio.playCount("Theme"), c.otherClip ? 1 : c.plays) << "a voice starts once";
    }
}

TEST(AudioVoice, WithoutAnAudioServiceEveryCallIsIgnored) {
    Services services;
    Scene scene{services};
    AudioClip clip{"Coin", tone(990, 0.3f), 44100, {}};
    // Services has no audio set here, so the voice has no backend to ask and must check before
    // each call.
    AudioVoice& voice = scene.createEntity("quiet").add<AudioVoice>();
    voice.clip = &clip;
    voice.play();
    voice.setPitch(2);
    EXPECT_FALSE(voice.isPlaying());
    voice.stop();
}

// ---- capture: the real mix ----------------------------------------------------------------

class Capture : public testing::Test {
protected:
    // Skipping in SetUp keeps the test body from running, so the tests below use audio_ without
    // checking it.
    void SetUp() override {
        std::string why;
        CaptureAudio::Options options;
        audio_ = CaptureAudio::open(options, &why);
        if (!audio_) GTEST_SKIP() << "no OpenAL loopback device to capture the mix: " << why;
    }

    /// Runs frames from..to (inclusive), calling `during(frame)` before each frame's mix.
    template <class F>
    void run(int from, int to, F&& during) {
        for (int f = from; f <= to; ++f) {
            // Runs before the mix of frame f, so a voice played here is heard from sample (f - 1)
            // × 735 on.
            during(f);
            audio_->update(f, kFrame);
        }
    }
    void run(int from, int to) {
        run(from, to, [](int) {});
    }

    /// First and last sample above the noise floor, or -1.
    std::pair<long, long> audibleSpan(size_t from = 0) const {
        // Positions count from the start of the whole recording, even when the search begins
        // later.
        const auto& s = audio_->samples();
        long first = -1, last = -1;
        for (size_t i = from; i < s.size(); ++i)
            if (std::abs(s[i]) > 1e-3f) {
                if (first < 0) first = static_cast<long>(i);
                last = static_cast<long>(i);
            }
        return {first, last};
    }

    std::unique_ptr<CaptureAudio> audio_;
};

TEST_F(Capture, APlayedRecipeSoundsFromItsFrameOnward) {
    auto recipe =
        mustParse(R"({"layers":[{"wave":"triangle","freq":330,"gain":0.6,
                      "envelope":{"attack":0,"decay":0,"sustain":1,"release":0,"length":0.2}}]})");
    const std::vector<float> samples = render(recipe);
    ClipHandle clip = audio_->createClip("Jump", samples, kSynthRate);
    VoiceHandle v = audio_->createVoice();
    audio_->setClip(v, clip);
    run(1, 30, [&](int f) {
        if (f == 10) audio_->play(v);
    });
    // Measured with the same threshold as audibleSpan, so the clip and the recording lose the same
    // soft samples at their ends and can be compared.
    long clipFirst = -1, clipLast = -1;  // the clip's own audible span, its fades left out
    for (size_t i = 0; i < samples.size(); ++i)
        if (std::abs(samples[i]) > 1e-3f) {
            if (clipFirst < 0) clipFirst = static_cast<long>(i);
            clipLast = static_cast<long>(i);
        }
    ASSERT_EQ(audio_->framesRendered(), 30 * kSamplesPerFrame);
    auto [first, last] = audibleSpan();
    // Frame 10 is mixed from sample 9 × 735 on: silence before, the tone straight away (after
    // the master limiter's look-ahead of about a millisecond, and the first few samples of the
    // clip's own fade-in, too soft to count).
    EXPECT_GE(first, 9 * kSamplesPerFrame);
    EXPECT_LT(first, 9 * kSamplesPerFrame + 72);
    // 0.2 s is 8820 samples; the margin of 60 covers the soft edges that fall below the threshold.
    EXPECT_NEAR(clipLast - clipFirst, 0.2 * 44100, 60);
    EXPECT_NEAR(last - first, clipLast - clipFirst, 10) << "the whole clip is heard";
    EXPECT_NEAR(peakOf(audio_->samples()), 0.6f, 0.02f) << "a lone voice at volume 1 mixes at the clip's level";
    ASSERT_EQ(audio_->events().size(), 1u);
    EXPECT_EQ(audio_->events()[0], (AudioEvent{AudioEvent::Kind::Play, "Jump", 1, 10}));
}

TEST_F(Capture, ManyLoudVoicesAtOnceNeverGoPastFullScale) {
    // Five effects of peak 0.6 started in one frame would sum to 3; the master bus holds them
    // at or below full scale, and a lone quiet voice afterwards is left as it is.
    ClipHandle clip = audio_->createClip("Tone", tone(220, 0.6f), 44100);
    std::vector<VoiceHandle> voices;
    for (int i = 0; i < 5; ++i) {
        voices.push_back(audio_->createVoice());
        audio_->setClip(voices.back(), clip);
    }
    // Five silent frames first; the plays that follow are then part of frame 6.
    run(1, 5);
    // The voices start on the same sample and stay in phase. tone gives a peak of 0.5 for this
    // clip, so their plain sum would reach 2.5.
    for (VoiceHandle v : voices) audio_->play(v);
    run(6, 30);
    EXPECT_LE(peakOf(audio_->samples()), 1.0f);
    EXPECT_GT(peakOf(audio_->samples()), 0.8f) << "the loud moment is still loud";
}

TEST_F(Capture, PitchTwoHalvesTheAudibleLength) {
    ClipHandle clip = audio_->createClip("Tone", tone(400, 0.3f), 44100);
    VoiceHandle v = audio_->createVoice();
    audio_->setClip(v, clip);
    audio_->setVolume(v, 0.5f);
    std::vector<long> lengths;
    for (float pitch : {1.0f, 2.0f}) {
        // The recording keeps growing from one pitch to the next, so each pass remembers where its
        // own part begins.
        size_t start = audio_->samples().size();
        audio_->setPitch(v, pitch);
        audio_->play(v);
        run(1, 30);  // half a second, longer than the clip
        EXPECT_FALSE(audio_->isPlaying(v));
        auto [first, last] = audibleSpan(start);
        // If nothing was heard both ends are -1 and the length would be 0, which the ratio at the
        // end divides by.
        ASSERT_GE(first, 0);
        lengths.push_back(last - first);
        EXPECT_NEAR(peakOf(audio_->samples(), start), 0.25f, 0.01f) << "volume 0.5 of a 0.5 tone";
    }
    EXPECT_NEAR(static_cast<double>(lengths[1]) / lengths[0], 0.5, 0.01);
}

TEST_F(Capture, ALoopedVoicePlaysOnUntilStopped) {
    ClipHandle clip = audio_->createClip("Theme", tone(300, 0.1f), 44100);
    VoiceHandle v = audio_->createVoice();
    audio_->setClip(v, clip);
    audio_->setLoop(v, true);
    audio_->play(v);
    run(1, 30);  // five times the clip's length
    EXPECT_TRUE(audio_->isPlaying(v));
    const auto& s = audio_->samples();
    // Frames 26 to 30 begin about 0.42 s in, when a clip of 0.1 s played once would long have
    // ended.
    EXPECT_GT(peakOf(s, 25 * kSamplesPerFrame, 30 * kSamplesPerFrame), 0.4f);

    audio_->stop(v);
    run(31, 40);
    // isPlaying is asked after more frames have been mixed, and the silence is measured from
    // sample 22050, where frame 31 begins.
    EXPECT_FALSE(audio_->isPlaying(v));
    // OpenAL may fade the cut over a few samples; after that the frame is silent.
    EXPECT_LT(peakOf(audio_->samples(), 30 * kSamplesPerFrame + 64), 1e-4f);
    EXPECT_EQ(audio_->stopCount("Theme"), 1);
}

TEST_F(Capture, TheMasterGainScalesEverythingAlreadyPlaying) {
    ClipHandle clip = audio_->createClip("Theme", tone(300, 0.5f), 44100);
    VoiceHandle v = audio_->createVoice();
    audio_->setClip(v, clip);
    audio_->setLoop(v, true);
    audio_->play(v);
    run(1, 10);
    audio_->setMasterGain(0.25f);
    run(11, 20);
    // The gain read back has to be the clamped 1, not the 7 that was asked for.
    audio_->setMasterGain(7.0f);  // beyond 1 is 1: never louder than the mix
    run(21, 30);
    EXPECT_EQ(audio_->masterGain(), 1.0f);
    const auto& s = audio_->samples();
    const float full = peakOf(s, 5 * kSamplesPerFrame, 10 * kSamplesPerFrame);
    // The gain changes after frame 10, but the window starts three frames later, so the moment of
    // change is not measured. The third window keeps the same distance.
    const float ducked = peakOf(s, 13 * kSamplesPerFrame, 20 * kSamplesPerFrame);
    const float back = peakOf(s, 23 * kSamplesPerFrame, 30 * kSamplesPerFrame);
    // Keeps the ratios below meaningful, since they divide by this peak.
    ASSERT_GT(full, 0.3f);
    EXPECT_NEAR(ducked / full, 0.25f, 0.03f);
    EXPECT_NEAR(back / full, 1.0f, 0.03f);
}

TEST(CaptureFile, TheWaveFileHoldsTheSameMixAsMemory) {
    // Stereo 16-bit, the other layout the capture offers; the reader folds it to mono.
    test::TempDir dir("capture");
    std::string path = (dir / "capture.wav").string();
    std::string why;
    CaptureAudio::Options options;
    options.waveFile = path;
    options.channels = 2;
    options.float32 = false;
    auto audio = CaptureAudio::open(options, &why);
    if (!audio) GTEST_SKIP() << "no OpenAL loopback device to capture the mix: " << why;
    VoiceHandle v = audio->createVoice();
    audio->setClip(v, audio->createClip("Tone", tone(500, 0.1f), 44100));
    audio->play(v);
    for (int f = 1; f <= 12; ++f) audio->update(f, kFrame);

    const std::vector<float>& mix = audio->samples();
    // Two channels are stored side by side in memory, so there are twice as many values as frames.
    // The file read back has half as many.
    ASSERT_EQ(mix.size(), 2u * 12 * kSamplesPerFrame);
    // The capture is still open at this point, so the file has to be complete and readable after
    // the last update, without waiting for it to be closed.
    auto wav = readWav(path, &why);
    ASSERT_TRUE(wav) << why;
    EXPECT_EQ(wav->sampleRate, 44100);
    ASSERT_EQ(wav->samples.size(), 12u * kSamplesPerFrame);
    // Every 97th frame is compared with the mean of its left and right values; 1e-4 leaves room
    // for 16-bit rounding, whose step is about 3e-5.
    for (size_t i = 0; i < wav->samples.size(); i += 97)
        ASSERT_NEAR(wav->samples[i], (mix[2 * i] + mix[2 * i + 1]) / 2, 1e-4) << i;
    // Two silent recordings would also agree, so the tone must really be in the file.
    EXPECT_GT(peakOf(wav->samples), 0.1f);
}

}  // namespace
}  // namespace lh
