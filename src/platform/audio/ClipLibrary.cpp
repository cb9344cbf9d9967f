/*
 * Turns a JSON sound table into clips and looks them up by name. Parsing checks each row and
 * either renders its recipe, reading it back from the cache if it can, or reads its wave file;
 * uploading then gives the clips their audio handles. This runs on the calling thread, or with a
 * prefetch on a worker, whose results the first lookup waits for and uploads itself. With the
 * music last, looped recipes are rendered on a further thread and collected through repeated calls
 * to arrive. The lookups, arrive and the loads share unlocked state, so they belong on one thread.
 */
#include "platform/audio/ClipLibrary.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <sstream>
#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "platform/assets/AssetLibrary.h"
#include "platform/assets/detail/DataText.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/Synth.h"
#include "platform/audio/WavFile.h"
#include "platform/core/Log.h"
#include "platform/core/TextPlace.h"
#include "platform/storage/CacheDir.h"

namespace lh {

namespace {

using Json = nlohmann::json;

constexpr const char* kCacheKind = "sound";
// The longest recipe the synthesiser accepts, and a little for its tails.
constexpr size_t kMaxCachedSamples = static_cast<size_t>((kSynthMaxSeconds + 1) * kSynthRate);

/// Samples read back from the cache could have come from the synthesiser: every one a number
/// within ±1.
bool plausible(const std::vector<float>& samples) {
    // An empty result is a miss, so the recipe is rendered again. The finiteness test below is
    // needed because a NaN compares false with 1 and would pass the range test alone.
    if (samples.empty()) return false;
    for (float v : samples)
        if (!std::isfinite(v) || std::fabs(v) > 1.0f) return false;
    return true;
}

// The music is wanted a moment after the first frame, not for it: while it is made, the thread
// that opens the window and builds the first frame, and those making the sounds that frame
// needs, go first wherever the machine has fewer cores free than threads that want one.
#ifndef __EMSCRIPTEN__
constexpr int kMusicNiceness = 10;

// The result of the call is ignored: if the niceness cannot be set, the music is still made, only
// without giving way. Outside Linux this does nothing.
void yieldToTheStart() {
#ifdef __linux__
    // On Linux a thread has a niceness of its own.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kMusicNiceness);
#endif
}
#endif

}  // namespace

// Runs on several threads at once during a prefetch. It changes no member and counts into the
// `made` it is given, so threads running together must each pass their own.
std::vector<float> ClipLibrary::renderRecipe(const SynthRecipe& recipe, const std::string& recipeText, Made& made) {
    // The samples are kept as this machine's floats.
    const char* order = std::endian::native == std::endian::little ? "le" : "be";
    // Everything that can change the stored bytes is in the key: version, rate, byte order and
    // recipe. A change to the synthesiser's output needs a new kSynthVersion, or old samples keep
    // being read back.
    const std::string key = "synth " + std::to_string(kSynthVersion) + " rate " + std::to_string(kSynthRate) +
                            " float32" + order + "\n" + recipeText;
    if (cache_) {
        std::vector<float> samples;
        // Gives the cache a buffer of the size it found. A size that is not a whole number of
        // floats, such as 10 bytes, gets null, as it cannot be samples.
        auto place = [&](size_t bytes) -> char* {
            if (bytes % sizeof(float) != 0) return nullptr;
            samples.resize(bytes / sizeof(float));
            return reinterpret_cast<char*>(samples.data());
        };
        if (cache_->read(kCacheKind, key, kMaxCachedSamples * sizeof(float), place) && plausible(samples)) {
            ++made.fromCache;
            return samples;
        }
    }
    std::vector<float> samples = render(recipe);
    ++made.rendered;
    // An empty render is not stored: plausible would turn it down on every later start anyway.
    if (cache_ && !samples.empty())
        cache_->write(kCacheKind, key,
                      std::string_view(reinterpret_cast<const char*>(samples.data()), samples.size() * sizeof(float)));
    return samples;
}

// A std::thread destroyed while joinable ends the program. The worker joins its music thread
// itself, so this one join covers both.
ClipLibrary::~ClipLibrary() {
    if (worker_.joinable()) worker_.join();
}

// The worker's lambda holds a pointer to `other`, so nothing may be taken before it has ended. The
// entries' clip pointers stay good because each AudioClip is on the heap and only its owner moves.
// The prefetch flags keep their defaults here, as no worker is left to wait for.
ClipLibrary::ClipLibrary(ClipLibrary&& other) {
    other.finishPrefetch();
    other.joinWorker();
    cache_ = other.cache_;
    made_ = other.made_;
    loaded_ = other.loaded_;
    clips_ = std::move(other.clips_);
    entries_ = std::move(other.entries_);
    prefetchAudio_ = other.prefetchAudio_;
    prefetchError_ = std::move(other.prefetchError_);
    prefetched_ = other.prefetched_;
}

void ClipLibrary::prefetch(std::string assetDir, AudioSystem* audio) {
#ifndef __EMSCRIPTEN__
    if (loaded_ || worker_.joinable()) return;
    prefetchAudio_ = audio;
    prefetched_ = true;
    // The worker makes samples only and leaves its error in prefetchError_. The join in
    // finishPrefetch is what makes both visible to the calling thread.
    worker_ = std::thread([this, dir = std::move(assetDir)] { prefetchError_ = readTable(dir); });
#else
    (void)assetDir;
    (void)audio;
#endif
}

// The worker goes through three steps: read the table with all recipes put aside, render the
// unlooped ones while the music thread starts on the looped ones, then announce the table and wait
// for the music. A table error skips the rendering but is still announced, so a waiting lookup
// always wakes.
void ClipLibrary::prefetchMusicLast(std::string assetDir, AudioSystem* audio) {
#ifndef __EMSCRIPTEN__
    if (loaded_ || worker_.joinable()) return;
    prefetchAudio_ = audio;
    prefetched_ = true;
    musicLast_ = true;
    worker_ = std::thread([this, dir = std::move(assetDir)] {
        deferring_ = true;
        std::string error = readTable(dir);
        deferring_ = false;
        // The music from now on, beside the rest; the first reference waits for the rest only.
        std::thread music;
        if (error.empty()) {
            music = std::thread([this] {
                yieldToTheStart();
                makeLate();
            });
            error = makeSoon();
            if (!error.empty()) {
                // makeLate is still walking late_, so the list can be cleared only after the music
                // thread has ended.
                music.join();
                late_.clear();
            }
        }
        {
            // Setting the flag under the lock keeps a waiter from missing the notification between
            // testing the flag and falling asleep.
            std::lock_guard<std::mutex> lock(tableMutex_);
            prefetchError_ = std::move(error);
            tableDone_ = true;
        }
        tableReady_.notify_all();
        if (music.joinable()) music.join();
    });
#else
    (void)assetDir;
    (void)audio;
#endif
}

std::string ClipLibrary::makeSoon() {
    // A few threads share the recipes; each recipe's samples are its own whoever makes them.
    constexpr size_t kRecipesPerThread = 6;
    // One thread for each six recipes, from one to three: 5 recipes give 1, 13 give 2 and 40 give
    // 3.
    const size_t threads = std::clamp<size_t>(soon_.size() / kRecipesPerThread, 1, 3);
    std::vector<Made> made(threads);
    // Thread k takes every `threads`-th recipe from k on: with 13 recipes and 2 threads, one makes
    // 0, 2, up to 12 and the other 1, 3, up to 11. No two touch the same element or counter, so no
    // lock is needed.
    auto share = [&](size_t k) {
        for (size_t i = k; i < soon_.size(); i += threads)
            soon_[i].samples = renderRecipe(*soon_[i].recipe, soon_[i].recipeText, made[k]);
    };
    std::vector<std::thread> helpers;
    for (size_t k = 1; k < threads; ++k)
        helpers.emplace_back(share, k);
    // The worker takes the first share itself, so three threads mean two helpers.
    share(0);
    for (std::thread& t : helpers)
        t.join();
    for (const Made& m : made) {
        made_.rendered += m.rendered;
        made_.fromCache += m.fromCache;
    }
    // Checked in table order after all threads are done, so the sound named in the error does not
    // depend on which thread finished first.
    for (Late& s : soon_) {
        if (s.samples.empty()) {
            // The message is built before the clearing, which frees the clip and the place it is
            // made from.
            const std::string error = LoadError(kTableFile, s.at, "sound \"" + s.clip->name + "\" is empty").what();
            clips_.clear();
            entries_.clear();
            soon_.clear();
            return error;
        }
        s.clip->samples = std::move(s.samples);
    }
    soon_.clear();
    return {};
}

// Counts into lateMade_ rather than made_, because makeSoon adds to made_ at the same time.
void ClipLibrary::makeLate() {
    for (size_t i = 0; i < late_.size(); ++i) {
        late_[i].samples = renderRecipe(*late_[i].recipe, late_[i].recipeText, lateMade_);
        // Publishes the samples of clip i: after this store the music thread no longer touches
        // that element, and arrive may take it.
        lateDone_.store(i + 1, std::memory_order_release);
    }
}

std::vector<const AudioClip*> ClipLibrary::arrive() {
    std::vector<const AudioClip*> arrived;
    // Until a lookup has taken the table, lateCount_ is not set and the other clips are not
    // uploaded, so nothing arrives before that.
    if (!musicLast_ || !tableTaken_ || lateTaken_ == lateCount_) return arrived;
    // Pairs with the release store in makeLate: all elements below `done` are complete. With 2
    // done and none taken, this call hands over elements 0 and 1.
    const size_t done = lateDone_.load(std::memory_order_acquire);
    for (; lateTaken_ < done; ++lateTaken_) {
        Late& l = late_[lateTaken_];
        l.clip->samples = std::move(l.samples);
        // The table has already been accepted, so an empty clip can no longer fail the load. It
        // counts as taken but gets no handle and is not returned.
        if (l.clip->samples.empty()) {
            debugLog::line(std::string(kTableFile) + ": sound \"" + l.clip->name + "\" came out empty and stays silent");
            continue;
        }
        if (prefetchAudio_)
            l.clip->handle = prefetchAudio_->createClip(l.clip->name, l.clip->samples, l.clip->sampleRate);
        arrived.push_back(l.clip);
    }
    // The last clip is taken, so the worker is about to end and the join is short. Only now do the
    // music's counts join made_; until then made() covers the rest of the table.
    if (lateTaken_ == lateCount_) {
        if (worker_.joinable()) worker_.join();
        made_.rendered += lateMade_.rendered;
        made_.fromCache += lateMade_.fromCache;
        lateMade_ = {};
    }
    return arrived;
}

void ClipLibrary::joinWorker() {
    // Must come first: it sets tableTaken_, without which the arrive below would do nothing. After
    // the join all the music is made, so that single call takes the lot.
    finishPrefetch();
    if (!worker_.joinable()) return;
    worker_.join();
    arrive();
}

void ClipLibrary::finishPrefetch() const {
    if (musicLast_) {
        auto& self = const_cast<ClipLibrary&>(*this);
        // The upload is done once, by the first caller; the worker may still be making music after
        // that.
        if (self.tableTaken_) return;
        {
            std::unique_lock<std::mutex> lock(self.tableMutex_);
            self.tableReady_.wait(lock, [&] { return self.tableDone_.load(); });
        }
        self.tableTaken_ = true;
        // The list's length is fixed once the table is announced; the music thread only fills in
        // elements.
        self.lateCount_ = self.late_.size();
        if (self.prefetchError_.empty()) self.upload(self.prefetchAudio_);
        return;
    }
    // Not joinable means there was no prefetch or it has been finished already, so the clips are
    // not uploaded twice.
    if (!worker_.joinable()) return;
    worker_.join();
    // The clips are complete now; only the audio system's handles are still to be made, here on
    // the thread that plays them. The lookups are const to their callers, but the first of them
    // completes what they read.
    auto& self = const_cast<ClipLibrary&>(*this);
    if (self.prefetchError_.empty()) self.upload(self.prefetchAudio_);
}

std::string ClipLibrary::readTable(const std::string& assetDir) {
    std::string text;
    FileRead r = readWholeFile(assetDir + "/" + kTableFile, text);
    if (r != FileRead::ok) return std::string(kTableFile) + ": " + fileReadProblem(r);
    return parseTable(text, kTableFile, assetDir);
}

std::string ClipLibrary::load(const std::string& assetDir, AudioSystem* audio) {
    // A running worker writes the same members that parsing is about to clear. Clip and entry
    // pointers from before a load end with it.
    joinWorker();
    std::string err = readTable(assetDir);
    if (err.empty()) upload(audio);
    return err;
}

std::string ClipLibrary::loadText(std::string_view json, std::string_view fileLabel, const std::string& assetDir,
                                  AudioSystem* audio) {
    joinWorker();
    std::string err = parseTable(json, fileLabel, assetDir);
    if (err.empty()) upload(audio);
    return err;
}

void ClipLibrary::upload(AudioSystem* audio) {
    if (!audio) return;
    // A looped clip still being made has no samples yet: it is handed over when it comes.
    for (auto& clip : clips_)
        if (!clip->samples.empty()) clip->handle = audio->createClip(clip->name, clip->samples, clip->sampleRate);
}

// Does not touch the audio system, so it can run on the worker. The first error stops it.
std::string ClipLibrary::parseTable(std::string_view json, std::string_view fileLabel, const std::string& assetDir) {
    clips_.clear();
    entries_.clear();
    late_.clear();
    soon_.clear();
    made_ = {};
    const std::string file(fileLabel);
    // Empties the whole table before building the message, so a bad row never leaves the rows
    // before it in use.
    auto fail = [&](const std::string& pointer, const std::string& what) {
        clips_.clear();
        entries_.clear();
        late_.clear();
        soon_.clear();
        return std::string(LoadError(file, pointer, what).what());
    };

    Json doc;
    try {
        doc = parseDataText(json, file);
    } catch (const JsonSyntaxError& e) {
        return file + ": syntax error at " + lineAndColumn(json, e.byte() == 0 ? 0 : e.byte() - 1) + ": " + e.detail();
    } catch (const LoadError& e) {
        return e.what();
    }
    if (!doc.is_object()) return fail("", "expected an object with \"sounds\"");
    for (auto& [key, value] : doc.items())
        if (key != "sounds") return fail("/" + key, "unknown key \"" + key + "\" (known: sounds)");
    if (!doc.contains("sounds") || !doc["sounds"].is_array()) return fail("/sounds", "expected an array of sounds");

    const Json& sounds = doc["sounds"];
    for (size_t i = 0; i < sounds.size(); ++i) {
        const Json& s = sounds[i];
        const std::string at = "/sounds/" + std::to_string(i);
        if (!s.is_object()) return fail(at, "expected an object");
        for (auto& [key, value] : s.items())
            if (key != "name" && key != "recipe" && key != "file" && key != "volume" && key != "pitch" && key != "loop")
                return fail(at + "/" + key,
                            "unknown key \"" + key + "\" (known: name, recipe, file, volume, pitch, loop)");
        if (!s.contains("name")) return fail(at, "missing \"name\"");
        if (!s["name"].is_string() || s["name"].get<std::string>().empty())
            return fail(at + "/name", "every sound needs a name");
        SoundEntry entry;
        entry.name = s["name"].get<std::string>();
        // Voices are found by name: a second entry of the same name could never be played.
        if (entryNamed(entry.name)) return fail(at + "/name", "a second sound called \"" + entry.name + "\"");
        // Returns an error, or an empty string with `out` set. The bounds are inclusive, and the
        // type is tested first because get would throw on a non-number.
        auto number = [&](const char* key, float fallback, float lo, float hi, float& out) -> std::string {
            if (!s.contains(key)) {
                out = fallback;
                return {};
            }
            const Json& v = s[key];
            if (!v.is_number() || v.get<double>() < lo || v.get<double>() > hi) {
                std::ostringstream what;
                what << key << " must be a number from " << lo << " to " << hi;
                return fail(at + "/" + key, what.str());
            }
            out = v.get<float>();
            return {};
        };
        if (auto e = number("volume", 1, 0, 4, entry.volume); !e.empty()) return e;
        // A pitch of exactly 0.01 in the table passes: the bound is a float, which widens to
        // slightly less than the double 0.01.
        if (auto e = number("pitch", 1, 0.01f, 8, entry.pitch); !e.empty()) return e;
        if (s.contains("loop")) {
            if (!s["loop"].is_boolean()) return fail(at + "/loop", "expected true or false");
            entry.loop = s["loop"].get<bool>();
        }

        auto clip = std::make_unique<AudioClip>();
        clip->name = entry.name;
        bool hasRecipe = s.contains("recipe"), hasFile = s.contains("file");
        // Equal means both or neither, and both cases are refused.
        if (hasRecipe == hasFile) return fail(at, "sound \"" + entry.name + "\" needs either \"recipe\" or \"file\"");
        if (hasRecipe) {
            std::string why;
            // dump writes the parsed value compactly with its keys sorted, so changing only the
            // spacing or key order in the table keeps the cache key.
            const std::string recipeText = s["recipe"].dump();
            // An error such as "/a/2: too long" in row 3 is split at its first colon and space,
            // giving the place /sounds/3/recipe/a/2 and the text "too long". One that starts with
            // "/: " is about the recipe as a whole and adds nothing to the place.
            auto recipe = parseRecipe(recipeText, &why);
            // The recipe's own errors start with its pointer; put the table's path in front.
            if (!recipe)
                return fail(at + "/recipe" + (why.starts_with("/: ") ? "" : why.substr(0, why.find(": "))),
                            why.substr(why.find(": ") + 2));
            clip->sampleRate = kSynthRate;
            if (deferring_) {
                // The music is made beside the rest and may come after the first frame; the rest
                // is made on a few threads once the whole table has read well.
                (entry.loop ? late_ : soon_)
                    .push_back({clip.get(), recipeText, std::make_shared<const SynthRecipe>(std::move(*recipe)), {}, at});
                entry.clip = clip.get();
                clips_.push_back(std::move(clip));
                entries_.push_back(std::move(entry));
                // Skips the test for empty samples below, as there are none yet; makeSoon and
                // arrive test them later.
                continue;
            }
            clip->samples = renderRecipe(*recipe, recipeText, made_);
        } else {
            if (!s["file"].is_string()) return fail(at + "/file", "expected the path of a wave file");
            std::string why;
            // Recordings are read at once even while recipes are put aside, so a looped recording
            // is there at the first lookup. Of the reader's message only the part after the last
            // colon and space is kept, since the path is already given.
            auto wav = readWav(assetDir + "/" + s["file"].get<std::string>(), &why);
            if (!wav)
                return fail(at + "/file",
                            "cannot read \"" + s["file"].get<std::string>() + "\": " + why.substr(why.rfind(": ") + 2));
            clip->samples = std::move(wav->samples);
            clip->sampleRate = wav->sampleRate;
        }
        if (clip->samples.empty()) return fail(at, "sound \"" + entry.name + "\" is empty");
        // Points at the heap object, which stays put when clips_ grows.
        entry.clip = clip.get();
        clips_.push_back(std::move(clip));
        entries_.push_back(std::move(entry));
    }
    return {};
}

const SoundEntry* ClipLibrary::entry(std::string_view name) const {
    finishPrefetch();
    return entryNamed(name);
}

// parseTable looks names up through this one because it may run on the worker, where entry would
// wait for the worker itself.
const SoundEntry* ClipLibrary::entryNamed(std::string_view name) const {
    for (const SoundEntry& e : entries_)
        if (e.name == name) return &e;
    return nullptr;
}

const AudioClip* ClipLibrary::find(std::string_view name) const {
    const SoundEntry* e = entry(name);
    return e ? e->clip : nullptr;
}

// The provider keeps `this`, so the library must stay where it is and outlive the lookups made
// through `assets`.
void ClipLibrary::addProviderTo(AssetLibrary& assets, std::string assetDir, AudioSystem* audio) {
    assets.addProvider(typeid(AudioClip),
                       [this, assetDir = std::move(assetDir), audio](std::string_view name,
                                                                     std::string& error) -> const void* {
                           if (!loaded_) {
                               // Set before loading, so a bad table is not read again: the first
                               // lookup throws its error, and later ones go straight to find.
                               loaded_ = true;
                               std::string err;
                               if (prefetched_) {
                                   finishPrefetch();
                                   err = prefetchError_;
                               } else {
                                   err = load(assetDir, audio);
                               }
                               if (!err.empty()) throw LoadError(err);
                           }
                           std::string_view key = name;
                           // The prefix is optional: "sounds/Jump" and "Jump" find the same clip.
                           if (key.rfind("sounds/", 0) == 0) key.remove_prefix(7);
                           const AudioClip* clip = find(key);
                           if (!clip) error = "no sound \"" + std::string(key) + "\" in " + kTableFile;
                           return clip;
                       });
}

}  // namespace lh
