#include "platform/render/detail/TextureCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <system_error>
#include <thread>
#include <unordered_map>

#include <SDL_image.h>

#include "platform/core/Log.h"
#include "platform/render/Picture.h"
#include "platform/render/Renderer.h"
#include "platform/render/detail/PictureRaster.h"
#include "platform/storage/CacheDir.h"

namespace lh {

namespace {

constexpr int kSoftDiscSize = 64;
constexpr size_t kMaxRastersPerPicture = 3;

constexpr const char* kDiskKind = "raster";
// Rasters are kept on disk for the start of the next run, which draws the same pictures at the
// same screen scale. Pictures tweened through many scales would otherwise leave an entry per
// scale they passed through: a run writes at most this many.
constexpr size_t kMaxDiskWritesPerRun = 96;
// Threads besides the drawing one that rasterise a frame's missing pictures. A first frame has
// a couple of dozen, one of them (the sky) as dear as all the others together, so more would
// mostly wait for it.
constexpr size_t kMaxRasterHelpers = 3;

/// A raster made at `have` raster pixels per picture pixel serves a drawing at `want`.
bool serves(float have, float want) { return std::fabs(std::log(have / want)) <= std::log(Renderer::kRasterTolerance); }

/// What a raster depends on: the rasteriser, the text and the width it was asked for.
std::string diskKey(const Picture& pic, int width) {
    const SDL_version* img = IMG_Linked_Version();
    return "svg raster 2 image " + std::to_string(img->major) + "." + std::to_string(img->minor) + "." +
           std::to_string(img->patch) + " width " + std::to_string(width) + "\n" + pic.svgText();
}

void putU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

uint32_t getU32(std::string_view in, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(in[at + i])) << (8 * i);
    return v;
}

}  // namespace

sdl::SurfacePtr TextureCache::rasterOf(const Picture& pic, float scale, std::string& error, std::string& writeKey) {
    if (!disk_ || !pic.isVector()) return sdl::rasterise(pic, scale, maxTextureSide_, error);
    const int width = sdl::rasterWidth(pic, scale, maxTextureSide_);
    const std::string key = diskKey(pic, width);
    // The height follows from the picture's proportions, give or take rounding; anything far
    // from it, or past the largest texture, is not a raster this picture made, and no more than
    // such a raster's bytes are ever read.
    const Vec2 exact = pic.worldSize();
    const float expected = exact.x > 0 ? static_cast<float>(width) * exact.y / exact.x : 0;
    const auto tallest = static_cast<size_t>(std::min(static_cast<float>(maxTextureSide_), expected + 2));
    const size_t most = 8 + static_cast<size_t>(width) * tallest * 4;
    if (auto payload = disk_->read(kDiskKind, key, most); payload && payload->size() >= 8) {
        const uint32_t w = getU32(*payload, 0), h = getU32(*payload, 4);
        if (static_cast<int>(w) == width && h > 0 && h <= tallest && std::fabs(static_cast<float>(h) - expected) <= 2 &&
            payload->size() == 8 + static_cast<size_t>(w) * h * 4) {
            const int iw = static_cast<int>(w), ih = static_cast<int>(h);
            sdl::SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, iw, ih, 32, SDL_PIXELFORMAT_RGBA32));
            if (s) {
                for (uint32_t y = 0; y < h; ++y)
                    std::memcpy(static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch,
                                payload->data() + 8 + static_cast<size_t>(y) * w * 4, static_cast<size_t>(w) * 4);
                return s;
            }
        }
    }
    sdl::SurfacePtr s = sdl::rasterise(pic, scale, maxTextureSide_, error);
    // Rasters of one frame may be made side by side: each write takes its place in the budget
    // first.
    if (s && diskWrites_.fetch_add(1) < kMaxDiskWritesPerRun)
        writeKey = key;
    else if (s)
        --diskWrites_;
    return s;
}

TextureCache::~TextureCache() {
    clear();
}

void TextureCache::keepOnDisk(std::string writeKey, sdl::SurfacePtr surface) {
    toWrite_.push_back({std::move(writeKey), std::move(surface)});
}

void TextureCache::nextFrame() {
    ++frame_;
    // A raster made for a frame that did not draw it is still the one the next start wants.
    for (Prepared& p : prepared_)
        if (p.surface && !p.writeKey.empty()) keepOnDisk(std::move(p.writeKey), std::move(p.surface));
    prepared_.clear();
}

void TextureCache::writeBehind() {
    for (;;) {
        DiskWrite w;
        {
            std::unique_lock<std::mutex> lock(writeMutex_);
            writeWake_.wait(lock, [&] { return !writing_.empty() || stopWriter_; });
            if (writing_.empty()) return;
            w = std::move(writing_.front());
            writing_.pop_front();
            writerBusy_ = true;
        }
        const SDL_Surface& s = *w.surface;
        std::string payload;
        payload.reserve(8 + static_cast<size_t>(s.w) * s.h * 4);
        putU32(payload, static_cast<uint32_t>(s.w));
        putU32(payload, static_cast<uint32_t>(s.h));
        for (int y = 0; y < s.h; ++y)
            payload.append(static_cast<const char*>(s.pixels) + static_cast<size_t>(y) * s.pitch,
                           static_cast<size_t>(s.w) * 4);
        if (!disk_ || !disk_->write(kDiskKind, w.key, payload)) --diskWrites_;
        w.surface.reset();
        {
            std::lock_guard<std::mutex> lock(writeMutex_);
            writerBusy_ = false;
        }
        writeDone_.notify_all();
    }
}

void TextureCache::frameShown() {
    if (toWrite_.empty()) return;
    {
        std::lock_guard<std::mutex> lock(writeMutex_);
        for (DiskWrite& w : toWrite_)
            writing_.push_back(std::move(w));
        toWrite_.clear();
        stopWriter_ = false;
    }
#ifndef __EMSCRIPTEN__
    if (!writer_.joinable()) {
        try {
            writer_ = std::thread([this] { writeBehind(); });
        } catch (const std::system_error&) {
            // No thread to be had: the rasters are written here and now.
        }
    }
#endif
    if (writer_.joinable()) {
        writeWake_.notify_one();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(writeMutex_);
        stopWriter_ = true;
    }
    writeBehind();
}

void TextureCache::finishDiskWrites() {
    frameShown();
    std::unique_lock<std::mutex> lock(writeMutex_);
    writeDone_.wait(lock, [&] { return writing_.empty() && !writerBusy_; });
}

float TextureCache::rasterScale(const Picture& pic, float neededScale) {
    return pic.isVector() ? std::clamp(neededScale, 1.0f / 256.0f, 256.0f) : 1.0f;
}

const TextureCache::Raster* TextureCache::fitting(const std::vector<Raster>& list, const Picture& pic, float scale) {
    const Raster* best = nullptr;
    float bestFit = 0;
    for (const Raster& r : list) {
        float fit = std::fabs(std::log(r.scale / scale));
        if (!pic.isVector() || (serves(r.scale, scale) && (!best || fit < bestFit))) {
            best = &r;
            bestFit = fit;
        }
    }
    return best;
}

void TextureCache::prepare(const std::vector<Request>& requests) {
    prepared_.clear();
#ifndef __EMSCRIPTEN__
    if (!renderer_) return;
    auto wanted = [&](const Request& q) {
        const Picture& pic = *q.picture;
        if (!pic.isVector() || failed_.count(pic.version())) return false;
        const float scale = rasterScale(pic, q.neededScale);
        auto kept = rasters_.find(&pic);
        if (kept == rasters_.end()) return true;
        return std::none_of(kept->second.begin(), kept->second.end(),
                            [&](const Raster& r) { return r.version == pic.version() && serves(r.scale, scale); });
    };
    // Most frames have every raster already.
    auto first = std::find_if(requests.begin(), requests.end(), wanted);
    if (first == requests.end()) return;
    // Planned the way textureFor will go through the same requests: one served by a kept raster,
    // or by one planned for an earlier request, needs none of its own.
    std::unordered_map<const Picture*, std::vector<float>> planned;
    std::vector<Prepared> jobs;
    for (auto q = first; q != requests.end(); ++q) {
        if (!wanted(*q)) continue;
        const Picture& pic = *q->picture;
        const float scale = rasterScale(pic, q->neededScale);
        std::vector<float>& mine = planned[&pic];
        if (std::any_of(mine.begin(), mine.end(), [&](float p) { return serves(p, scale); })) continue;
        const int width = sdl::rasterWidth(pic, scale, maxTextureSide_);
        mine.push_back(static_cast<float>(width) / static_cast<float>(std::max(1, pic.pixelSize().width)));
        Prepared job;
        job.picture = &pic;
        job.version = pic.version();
        job.scale = scale;
        jobs.push_back(std::move(job));
    }
    if (jobs.size() < 2) return;
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next++) < jobs.size();)
            jobs[i].surface = rasterOf(*jobs[i].picture, jobs[i].scale, jobs[i].error, jobs[i].writeKey);
    };
    const size_t cores = std::max(2u, std::thread::hardware_concurrency());
    const size_t helpers = std::min({jobs.size() - 1, cores - 1, kMaxRasterHelpers});
    std::vector<std::thread> threads;
    try {
        for (size_t i = 0; i < helpers; ++i) threads.emplace_back(work);
    } catch (const std::system_error&) {
        // No more threads to be had: this one does the rest.
    }
    work();
    for (std::thread& t : threads) t.join();
    prepared_ = std::move(jobs);
#else
    (void)requests;
#endif
}

void TextureCache::attach(SDL_Renderer* renderer, int maxTextureSide) {
    renderer_ = renderer;
    maxTextureSide_ = maxTextureSide;
}

void TextureCache::clear() {
    nextFrame();
    finishDiskWrites();
    {
        std::lock_guard<std::mutex> lock(writeMutex_);
        stopWriter_ = true;
    }
    writeWake_.notify_all();
    if (writer_.joinable()) writer_.join();
    prepared_.clear();
    rasters_.clear();
    softDisc_.reset();
}

SDL_Texture* TextureCache::textureFor(const Picture& pic, float neededScale) {
    if (!renderer_) return nullptr;
    auto& list = rasters_[&pic];
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Raster& r) { return r.version != pic.version(); }),
               list.end());
    const float scale = rasterScale(pic, neededScale);
    if (auto* best = const_cast<Raster*>(fitting(list, pic, scale))) {
        best->lastUsed = frame_;
        return best->texture.get();
    }
    if (failed_.count(pic.version())) return nullptr;
    std::string err, writeKey;
    sdl::SurfacePtr s;
    auto made = std::find_if(prepared_.begin(), prepared_.end(), [&](const Prepared& p) {
        return p.picture == &pic && p.version == pic.version() && p.scale == scale;
    });
    if (made != prepared_.end()) {
        s = std::move(made->surface);
        err = std::move(made->error);
        writeKey = std::move(made->writeKey);
        prepared_.erase(made);
    } else {
        s = rasterOf(pic, scale, err, writeKey);
    }
    sdl::TexturePtr t;
    int madeWidth = 0;
    if (s) {
        t.reset(SDL_CreateTextureFromSurface(renderer_, s.get()));
        if (!t) err = SDL_GetError();
        madeWidth = s->w;
        if (!writeKey.empty()) keepOnDisk(std::move(writeKey), std::move(s));
    }
    if (!t) {
        failed_.insert(pic.version());
        debugLog::line("cannot draw picture " + pic.name() + ": " + err);
        return nullptr;
    }
    SDL_SetTextureBlendMode(t.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t.get(), SDL_ScaleModeLinear);
    if (list.size() >= kMaxRastersPerPicture) {
        auto lru = std::min_element(list.begin(), list.end(),
                                    [](const Raster& a, const Raster& b) { return a.lastUsed < b.lastUsed; });
        list.erase(lru);
    }
    Raster r;
    r.texture = std::move(t);
    r.scale =
        madeWidth > 0 ? static_cast<float>(madeWidth) / static_cast<float>(std::max(1, pic.pixelSize().width)) : scale;
    r.version = pic.version();
    r.lastUsed = frame_;
    list.push_back(std::move(r));
    ++rasterCount_;
    return list.back().texture.get();
}

SDL_Texture* TextureCache::disc() {
    if (softDisc_ || !renderer_) return softDisc_.get();
    // White with a solid core and a soft rim, tinted per particle.
    std::vector<uint8_t> px(kSoftDiscSize * kSoftDiscSize * 4);
    for (int y = 0; y < kSoftDiscSize; ++y)
        for (int x = 0; x < kSoftDiscSize; ++x) {
            float dx = (static_cast<float>(x) + 0.5f) / kSoftDiscSize * 2 - 1;
            float dy = (static_cast<float>(y) + 0.5f) / kSoftDiscSize * 2 - 1;
            float r = std::sqrt(dx * dx + dy * dy);
            float t = std::clamp((r - 0.45f) / 0.55f, 0.0f, 1.0f);
            float a = 1 - t * t * (3 - 2 * t);
            uint8_t* p = &px[(static_cast<size_t>(y) * kSoftDiscSize + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<uint8_t>(std::lround(a * 255));
        }
    softDisc_.reset(
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, kSoftDiscSize, kSoftDiscSize));
    if (!softDisc_) return nullptr;
    SDL_UpdateTexture(softDisc_.get(), nullptr, px.data(), kSoftDiscSize * 4);
    SDL_SetTextureBlendMode(softDisc_.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(softDisc_.get(), SDL_ScaleModeLinear);
    return softDisc_.get();
}

}  // namespace lh
