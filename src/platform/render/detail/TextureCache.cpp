#include "platform/render/detail/TextureCache.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/render/Picture.h"
#include "platform/render/Renderer.h"
#include "platform/render/detail/PictureRaster.h"

namespace lh {

namespace {

constexpr int kSoftDiscSize = 64;
constexpr size_t kMaxRastersPerPicture = 3;

}  // namespace

void TextureCache::attach(SDL_Renderer* renderer, int maxTextureSide) {
    renderer_ = renderer;
    maxTextureSide_ = maxTextureSide;
}

void TextureCache::clear() {
    rasters_.clear();
    softDisc_.reset();
}

SDL_Texture* TextureCache::textureFor(const Picture& pic, float neededScale) {
    if (!renderer_) return nullptr;
    auto& list = rasters_[&pic];
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Raster& r) { return r.version != pic.version(); }),
               list.end());
    float scale = pic.isVector() ? std::clamp(neededScale, 1.0f / 256.0f, 256.0f) : 1.0f;
    Raster* best = nullptr;
    float bestFit = 0;
    for (Raster& r : list) {
        float fit = std::fabs(std::log(r.scale / scale));
        if (!pic.isVector() || (fit <= std::log(Renderer::kRasterTolerance) && (!best || fit < bestFit))) {
            best = &r;
            bestFit = fit;
        }
    }
    if (best) {
        best->lastUsed = frame_;
        return best->texture.get();
    }
    if (failed_.count(pic.version())) return nullptr;
    std::string err;
    sdl::SurfacePtr s = sdl::rasterise(pic, scale, maxTextureSide_, err);
    sdl::TexturePtr t;
    if (s) {
        t.reset(SDL_CreateTextureFromSurface(renderer_, s.get()));
        if (!t) err = SDL_GetError();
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
    r.scale = s ? static_cast<float>(s->w) / static_cast<float>(std::max(1, pic.pixelSize().width)) : scale;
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
