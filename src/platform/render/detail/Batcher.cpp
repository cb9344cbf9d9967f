/*
 * Gathers quads and triangles into one vertex array and one index array, which flush hands to
 * SDL_RenderGeometry in a single call. Each shape offsets its indices by the vertex count found
 * when it is added, so shapes of either kind can be mixed. Whatever is gathered between two
 * flushes is drawn with the one texture given to the second.
 */
#include "platform/render/detail/Batcher.h"

#include <cmath>

namespace lh {

void Batcher::attach(SDL_Renderer* renderer, bool software) {
    renderer_ = renderer;
    software_ = software;
}

void Batcher::begin() {
    verts_.clear();
    indices_.clear();
}

void Batcher::flush(SDL_Texture* texture) {
    if (!indices_.empty()) {
        SDL_RenderGeometry(renderer_, texture, verts_.data(), static_cast<int>(verts_.size()), indices_.data(),
                           static_cast<int>(indices_.size()));
        if (log_) {
            Draw d;
            d.texture = texture;
            if (texture) SDL_QueryTexture(texture, nullptr, nullptr, &d.textureWidth, &d.textureHeight);
            d.vertices = verts_;
            d.indices = indices_;
            log_->push_back(std::move(d));
        }
    }
    begin();
}

void Batcher::quad(const SDL_FPoint p[4], const SDL_FPoint uv[4], SDL_Color c, float w, float h) {
    const SDL_Color all[4] = {c, c, c, c};
    quad(p, uv, all, w, h);
}

void Batcher::quad(const SDL_FPoint p[4], const SDL_FPoint uv[4], const SDL_Color c[4], float w, float h) {
    auto allBeyond = [&](auto pred) { return pred(p[0]) && pred(p[1]) && pred(p[2]) && pred(p[3]); };
    // A quad is dropped only when all four corners lie beyond the same edge. With w at 100,
    // corners at x 101 to 120 are dropped, but one corner at exactly 100 keeps the quad.
    if (allBeyond([](SDL_FPoint q) { return q.x < 0; }) || allBeyond([w](SDL_FPoint q) { return q.x > w; }) ||
        allBeyond([](SDL_FPoint q) { return q.y < 0; }) || allBeyond([h](SDL_FPoint q) { return q.y > h; }))
        return;
    int base = static_cast<int>(verts_.size());
    for (int i = 0; i < 4; ++i)
        verts_.push_back({p[i], c[i], uv[i]});
    if (software_ && turnedOnScreen(p, uv)) {
        // SDL's software renderer turns two triangles that make an upright rectangle into
        // a plain copy, and gets the texture wrong when it is turned a quarter. Four
        // triangles around the centre are no rectangle pair and rasterise correctly.
        SDL_FPoint mid{(p[0].x + p[2].x) * 0.5f, (p[0].y + p[2].y) * 0.5f};
        SDL_FPoint midUv{(uv[0].x + uv[2].x) * 0.5f, (uv[0].y + uv[2].y) * 0.5f};
        // Adding 2 rounds the mean to nearest: 255, 255, 255 and 254 give 1021 / 4 = 255, where
        // plain division would give 254.
        auto mean = [&](auto member) {
            return static_cast<Uint8>((c[0].*member + c[1].*member + c[2].*member + c[3].*member + 2) / 4);
        };
        const SDL_Color midColor{mean(&SDL_Color::r), mean(&SDL_Color::g), mean(&SDL_Color::b), mean(&SDL_Color::a)};
        verts_.push_back({mid, midColor, midUv});
        // Index 4 is the centre, pushed after the four corners.
        for (int i : {4, 0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0})
            indices_.push_back(base + i);
        return;
    }
    for (int i : {0, 1, 2, 0, 2, 3})
        indices_.push_back(base + i);
}

// Judges by the bottom edge alone: turned when it is level but u stays constant along it, or
// upright but u changes. A tilted edge gives false, so such a quad keeps its two triangles.
bool Batcher::turnedOnScreen(const SDL_FPoint p[4], const SDL_FPoint uv[4]) {
    constexpr float e = 1e-3f;
    const bool bottomLevel = std::fabs(p[1].y - p[0].y) < e, bottomUpright = std::fabs(p[1].x - p[0].x) < e;
    if (!bottomLevel && !bottomUpright) return false;
    const bool uAlong = std::fabs(uv[1].x - uv[0].x) > e;
    return bottomLevel != uAlong;
}

void Batcher::triangle(SDL_FPoint a, SDL_FPoint b, SDL_FPoint c, SDL_Color col) {
    int base = static_cast<int>(verts_.size());
    verts_.push_back({a, col, {0, 0}});
    verts_.push_back({b, col, {0, 0}});
    verts_.push_back({c, col, {0, 0}});
    for (int i = 0; i < 3; ++i)
        indices_.push_back(base + i);
}

}  // namespace lh
