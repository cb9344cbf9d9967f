#pragma once
// Private to the platform's implementation files: pictures as textures of one SDL renderer.
#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/render/detail/SdlHandles.h"

namespace lh {

class CacheDir;
class Picture;

/// The textures pictures are drawn with. A vector picture is rasterised for the scale it is
/// drawn at and the raster kept while the scale stays within Renderer::kRasterTolerance of it;
/// a few rasters per picture are kept, the one unused longest goes first. A picture that
/// will not rasterise is reported once per version.
class TextureCache {
public:
    ~TextureCache();
    void attach(SDL_Renderer* renderer, int maxTextureSide);
    /// Rasters of vector pictures are looked for here before rasterising, and kept here after.
    void setDiskCache(const CacheDir* cache) { disk_ = cache; }
    /// Frees every texture; call before the renderer goes. Waits for the rasters still being
    /// written to the disk cache.
    void clear();
    /// The frame is shown: the rasters it made start going to the disk cache, on a thread of
    /// their own (the frame that needed them did not wait for the disk).
    void frameShown();
    /// Waits until every raster made so far is in the disk cache (or failed to get there).
    void finishDiskWrites();
    /// A new frame begins: rasters used from now on are stamped with it.
    void nextFrame();

    /// The texture of `pic` for `neededScale` raster pixels per picture pixel, or nullptr.
    SDL_Texture* textureFor(const Picture& pic, float neededScale);

    /// A picture the frame is about to draw, at the scale textureFor will be asked for.
    struct Request {
        const Picture* picture;
        float neededScale;
    };
    /// Makes the rasters that textureFor would make for `requests`, asked in this order, side by
    /// side on worker threads (rasterising and the disk are thread-safe; textures are not, so
    /// textureFor still makes those, on this thread). What textureFor then finds here is exactly
    /// what it would have rasterised itself; what it does not find it rasterises as before. A
    /// frame with one raster to make, or a build without threads, makes nothing here.
    void prepare(const std::vector<Request>& requests);
    /// A white disc with a soft rim, tinted per particle where an effect has no picture.
    SDL_Texture* disc();
    /// How many rasters were made so far.
    size_t rasterCount() const { return rasterCount_; }

private:
    struct Raster {
        sdl::TexturePtr texture;
        float scale = 1;  // raster pixels per picture pixel
        uint64_t version = 0;
        uint64_t lastUsed = 0;
    };

    /// A raster for `pic` from the disk cache, or made afresh; then `writeKey` is set when the
    /// raster is to be kept on disk once the frame is shown (handed to keepOnDisk).
    sdl::SurfacePtr rasterOf(const Picture& pic, float scale, std::string& error, std::string& writeKey);
    /// Holds a raster made this frame until frameShown writes it to the disk cache.
    void keepOnDisk(std::string writeKey, sdl::SurfacePtr surface);
    /// The writer's loop: writes what is queued, waiting for more, until the queue is empty and
    /// it is told to stop.
    void writeBehind();
    /// The scale a raster is made at for `neededScale`.
    static float rasterScale(const Picture& pic, float neededScale);
    /// The kept raster that serves `scale`, if any.
    static const Raster* fitting(const std::vector<Raster>& list, const Picture& pic, float scale);

    /// A raster made by prepare for the frame, not yet a texture.
    struct Prepared {
        const Picture* picture = nullptr;
        uint64_t version = 0;
        float scale = 1;
        sdl::SurfacePtr surface;
        std::string error;
        std::string writeKey;  // set: the raster goes to the disk cache under this key
    };
    struct DiskWrite {
        std::string key;
        sdl::SurfacePtr surface;
    };

    const CacheDir* disk_ = nullptr;
    std::atomic<size_t> diskWrites_{0};
    // Rasters of the frame being drawn, not yet handed to the writer.
    std::vector<DiskWrite> toWrite_;
    // The writer's queue; it ends when the queue is empty and `stopWriter_` set.
    std::mutex writeMutex_;
    std::condition_variable writeWake_, writeDone_;
    std::deque<DiskWrite> writing_;
    bool writerBusy_ = false;
    bool stopWriter_ = false;
    std::thread writer_;
    std::vector<Prepared> prepared_;
    SDL_Renderer* renderer_ = nullptr;
    int maxTextureSide_ = 4096;
    std::unordered_map<const Picture*, std::vector<Raster>> rasters_;
    std::unordered_set<uint64_t> failed_;  // picture versions that would not rasterise (logged once)
    size_t rasterCount_ = 0;
    sdl::TexturePtr softDisc_;
    uint64_t frame_ = 0;
};

}  // namespace lh
