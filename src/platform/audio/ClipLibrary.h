#pragma once
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace lh {

class AssetLibrary;
class AudioSystem;
class CacheDir;
struct SynthRecipe;

/// One row of the sound table: a named clip and how its voice starts out.
struct SoundEntry {
    std::string name;
    const AudioClip* clip = nullptr;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
};

/// The game's sounds: reads the sound table (sounds/sounds.json under the asset directory),
/// renders every recipe and reads every recording once, and hands the clips to the audio system.
///
/// Rendering the table is most of the work of starting the game, and a recipe renders the same
/// samples every time, so with a cache a recipe is rendered once and read back on later starts.
/// The key is the recipe's text and the synthesiser's version: an edited recipe or a changed
/// synthesiser renders afresh.
class ClipLibrary {
public:
    static constexpr const char* kTableFile = "sounds/sounds.json";

    ClipLibrary() = default;
    ~ClipLibrary();
    /// Waits for `other`'s prefetch, whose worker writes into `other`, then takes its clips.
    ClipLibrary(ClipLibrary&& other);
    ClipLibrary& operator=(ClipLibrary&&) = delete;

    /// Where rendered recipes are kept between runs; null (the default) renders every time.
    void setCache(const CacheDir* cache) { cache_ = cache; }
    /// How the recipes of the last load were made.
    struct Made {
        int rendered = 0;
        int fromCache = 0;
    };
    Made made() const {
        finishPrefetch();
        return made_;
    }

    /// Starts reading the table from `assetDir` (and rendering what the cache lacks) on a worker
    /// thread, for a window that takes a while to open meanwhile. The first reference to a clip,
    /// or any other call, waits for it and hands the clips to `audio` on the calling thread; a
    /// bad table is the same error then as without a prefetch. Where threads are not to be had
    /// (the web build) it does nothing and the first reference loads as before. Set the cache
    /// first; call once, before the provider is used.
    void prefetch(std::string assetDir, AudioSystem* audio);
    /// Like `prefetch`, but the looped recipes (the music) are made last, after the rest of the
    /// table is complete: the first reference waits only for the sounds a start plays at once,
    /// and each looped clip comes with `arrive` once made (its handle zero until then). Their
    /// samples are the same as those of a whole load.
    void prefetchMusicLast(std::string assetDir, AudioSystem* audio);
    /// On the thread that plays: hands the looped clips made since to the audio system and
    /// returns them (each once), for the voices waiting on them. Nothing without a prefetch.
    std::vector<const AudioClip*> arrive();
    /// Looped clips still being made.
    bool musicPending() const { return lateCount_ > lateTaken_; }

    /// Empty on success; otherwise one line naming the file, the JSON pointer of the bad place
    /// and what is wrong. `audio` may be null (clips then have no backend handle).
    std::string load(const std::string& assetDir, AudioSystem* audio);
    /// The same from text already in memory; `fileLabel` names it in errors, and recordings
    /// are looked for under `assetDir`.
    std::string loadText(std::string_view json, std::string_view fileLabel, const std::string& assetDir,
                         AudioSystem* audio);

    /// The clip of the first entry with this exact name, or null.
    const AudioClip* find(std::string_view name) const;
    const SoundEntry* entry(std::string_view name) const;
    const std::vector<SoundEntry>& entries() const {
        finishPrefetch();
        return entries_;
    }

    /// Lets data refer to clips by name: `"clip": "sounds/Jump"`. The table is read and rendered
    /// on the first such reference: a test without sound should not pay for the whole table.
    /// A bad table is a LoadError then.
    void addProviderTo(AssetLibrary& assets, std::string assetDir, AudioSystem* audio);

private:
    std::vector<float> renderRecipe(const SynthRecipe& recipe, const std::string& recipeText, Made& made);
    std::string parseTable(std::string_view json, std::string_view fileLabel, const std::string& assetDir);
    std::string readTable(const std::string& assetDir);
    /// The entry of that name, without waiting for a prefetch (the worker's own lookups).
    const SoundEntry* entryNamed(std::string_view name) const;
    void upload(AudioSystem* audio);
    /// Waits for a prefetch still running and hands its clips to the audio system.
    void finishPrefetch() const;

    // A prefetch: the worker owns the table's members below until finishPrefetch joins it.
    mutable std::thread worker_;
    // With the music last: the looped recipes the table read put aside, made by the worker after
    // the rest. It owns `late_[i].samples` until `lateDone_` passes i.
    struct Late {
        AudioClip* clip = nullptr;
        std::string recipeText;
        std::shared_ptr<const SynthRecipe> recipe;  // shared: the header does not know its size
        std::vector<float> samples;
        std::string at;  // the entry's place in the table
    };
    // The other recipes of that read, made on a few threads before the first reference.
    std::vector<Late> soon_;
    std::string makeSoon();
    bool musicLast_ = false;
    bool deferring_ = false;   // the worker's table read puts the looped recipes aside
    bool tableTaken_ = false;  // the first reference has had the rest of the table
    std::mutex tableMutex_;
    std::condition_variable tableReady_;
    std::vector<Late> late_;
    std::atomic<size_t> lateDone_{0};
    std::atomic<bool> tableDone_{false};
    size_t lateCount_ = 0;
    size_t lateTaken_ = 0;
    Made lateMade_;
    void makeLate();
    /// Waits for the worker to end, the music included, and takes what it made.
    void joinWorker();
    AudioSystem* prefetchAudio_ = nullptr;
    std::string prefetchError_;
    bool prefetched_ = false;

    const CacheDir* cache_ = nullptr;
    Made made_;
    bool loaded_ = false;
    std::vector<std::unique_ptr<AudioClip>> clips_;
    std::vector<SoundEntry> entries_;
};

}  // namespace lh
