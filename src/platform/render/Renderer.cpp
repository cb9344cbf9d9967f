#include "platform/render/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <unordered_map>

#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Picture.h"
#include "platform/render/PlayArea.h"
#include "platform/render/Polyline.h"
#include "platform/render/Sprite.h"
#include "platform/render/Window.h"
#include "platform/render/detail/Batcher.h"
#include "platform/render/detail/SdlHandles.h"
#include "platform/render/detail/TextureCache.h"
#include "platform/scene/Entity.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"

namespace lh {

namespace {

// How dark the world beside the play area is drawn (alpha of black over it): seen, not played.
constexpr Uint8 kBesideDim = 120;

// Narrows the engine's colour to the four 8-bit channels SDL takes with each vertex.
SDL_Color toSdl(Color c) { return {c.r8(), c.g8(), c.b8(), c.a8()}; }

/// A texture the canvas owns. When the renderer goes first it takes its SDL textures with it,
/// and the flag tells the survivors not to free theirs again.
class SdlTexture final : public Texture {
public:
    SdlTexture(int w, int h, sdl::TexturePtr t, std::shared_ptr<bool> alive)
        : Texture(w, h), texture_(std::move(t)), alive_(std::move(alive)) {}
    ~SdlTexture() override {
        // Letting go of the pointer without freeing it is needed because SDL_DestroyRenderer has
        // already freed every texture made by that renderer; a second free would touch dead
        // memory.
        if (!*alive_) (void)texture_.release();
    }
    // Replaces the whole picture. The rows must be tightly packed, four bytes a pixel, so a 16
    // pixel wide texture reads 64 bytes per row. Once the renderer is gone the call does nothing.
    void update(const uint8_t* rgba) override {
        if (*alive_) SDL_UpdateTexture(texture_.get(), nullptr, rgba, width() * 4);
    }
    // Gives null once the renderer is gone, which drawTextured takes as nothing to draw.
    SDL_Texture* get() const { return *alive_ ? texture_.get() : nullptr; }

private:
    sdl::TexturePtr texture_;
    // Shared with the renderer's Impl, whose destructor sets it to false. Shared ownership keeps
    // the flag readable for textures that outlive the renderer.
    std::shared_ptr<bool> alive_;
};

// Stands in where no SDL texture can be had, so callers of createTexture get an object with a size
// in every case and need no null check. drawTexture skips it.
class NullTexture final : public Texture {
public:
    NullTexture(int w, int h) : Texture(w, h) {}
    void update(const uint8_t*) override {}
};

// Tells drawWorld which concrete type stands behind DrawItem::component; the static_casts there
// rely on the two agreeing.
enum class ItemKind { Sprite, Polyline, Particles };

// One entry of the frame's draw list: the four sort keys, compared in the order they stand here,
// and what to draw. The component is a borrowed pointer, good only while drawWorld runs.
struct DrawItem {
    int layer;
    int order;
    float z;
    uint64_t created;
    ItemKind kind;
    Component* component;
};

/// World (through the camera) or canvas (y up) points to pixels of the viewport, y down.
struct Projector {
    Mat4 m;
    float w = 0, h = 0;
    // Maps the range -1 to 1 onto the viewport and turns y over. In a 360 x 640 viewport the point
    // (0.5, 0.5) lands at x = 1.5 * 0.5 * 360 = 270 and y = 0.5 * 0.5 * 640 = 160.
    SDL_FPoint operator()(Vec3 world) const {
        Vec3 n = m.transformPoint(world);
        return {(n.x + 1) * 0.5f * w, (1 - n.y) * 0.5f * h};
    }
};

/// An entity's local-to-world map in the plane: the hierarchy of scales, rotations and moves
/// is affine, so three points settle it once per sprite.
struct Affine2 {
    // The entity's origin in the world, and the world vectors that one local unit along x and
    // along y becomes. Subtracting the origin leaves only scale and rotation in the two axes.
    Vec3 origin, ax, ay;
    explicit Affine2(const Entity& e) {
        origin = e.transformPoint({0, 0, 0});
        ax = e.transformPoint({1, 0, 0}) - origin;
        ay = e.transformPoint({0, 1, 0}) - origin;
    }
    // With the origin at (5, 2) and a plain scale of 2, the axes are (2, 0) and (0, 2), so local
    // (1, 0.5) becomes (7, 3).
    Vec3 operator()(float x, float y) const { return origin + ax * x + ay * y; }
};

/// All four corners beyond one edge of a w × h viewport: nothing of the quad shows.
bool offScreen(const SDL_FPoint q[4], float w, float h) {
    // The test errs towards drawing: all four corners must lie beyond the same edge. A quad that
    // covers the whole screen, touches an edge exactly, or passes a screen corner diagonally is
    // kept.
    bool left = true, right = true, above = true, below = true;
    for (int i = 0; i < 4; ++i) {
        left = left && q[i].x < 0;
        right = right && q[i].x > w;
        above = above && q[i].y < 0;
        below = below && q[i].y > h;
    }
    return left || right || above || below;
}

}  // namespace

// ---- state --------------------------------------------------------------------------------

struct Renderer::Impl {
    // Set once by the factory functions. The null backend leaves the renderer pointer empty, and
    // the drawing methods test that pointer before they touch SDL.
    Backend backend = Backend::Null;
    // Declared in the order they may be freed last: the surface outlives the software renderer
    // drawing into it, the renderer outlives its textures.
    sdl::SurfacePtr surface;
    // Borrowed from the Window and not destroyed here.
    SDL_Window* window = nullptr;
    sdl::RendererPtr renderer;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    // The whole output of the null backend, at least 1 x 1; the play area is fitted into it just
    // as into a real window.
    PixelSize nullSize;
    // Upper bound handed to the texture cache for either side of a texture. It stays at this value
    // when SDL reports no limit.
    int maxTextureSide = 4096;
    bool software = false;

    std::vector<std::string> layers{"Default"};
    // The index of each name in `layers`. It must hold "Default" at all times, since rank() falls
    // back on that entry.
    std::unordered_map<std::string, int> layerRank{{"Default", 0}};
    std::function<void(RenderTarget&)> canvasHook;

    TextureCache textures;
    Batcher batch;
    std::vector<Batcher::Draw> drawLog;
    bool keepLastFrame = false;
    // A request for one frame, used up by the next render that has an SDL renderer.
    bool keepNext = false;
    bool drawOnlyKept = false;
    // The copied play area of a window frame. It stays until another frame is copied or
    // setKeepLastFrame(false) drops it.
    std::optional<FrameImage> kept;

    // Scratch buffers reused every draw.
    std::vector<DrawItem> items;
    std::vector<TextureCache::Request> rasterRequests;

    // The order matters. The flag falls first so that surviving SdlTextures keep their hands off
    // SDL, the cached textures are freed while their renderer still exists, and the surface goes
    // after the renderer that draws into it.
    ~Impl() {
        *alive = false;
        textures.clear();
        renderer.reset();
        surface.reset();
    }

    // Asked afresh at each call, so a resized window counts at once. The size is 0 x 0 when there
    // is no renderer to ask.
    PixelSize outputSize() const {
        if (backend == Backend::Null) return nullSize;
        int w = 0, h = 0;
        if (renderer) SDL_GetRendererOutputSize(renderer.get(), &w, &h);
        return {w, h};
    }

    PixelRect viewport() const {
        PixelSize o = outputSize();
        return fitPlayArea(o.width, o.height);
    }

    // SDL takes the clip rectangle relative to the viewport, so it starts at 0, 0 rather than at
    // the viewport's own corner. It keeps drawing out of the bars beside the play area.
    void setViewport(const PixelRect& vp) {
        SDL_Rect r{vp.x, vp.y, vp.w, vp.h};
        SDL_RenderSetViewport(renderer.get(), &r);
        SDL_Rect clip{0, 0, vp.w, vp.h};
        SDL_RenderSetClipRect(renderer.get(), &clip);
    }

    // SDL's renderer rewrites every finger event it sees into its current viewport (clamped to
    // its edges), while mouse events stay in window units. Between frames the viewport is the
    // whole output, so a finger reaches the input normalised over the window, as a mouse would.
    // A screen wider than the play area (a phone on its side): the world goes on into the bars
    // at the same scale, dimmed, so the portrait strip sits in the pond rather than in black. A
    // projection fixed by the game (the mirrored view) is made for the strip: across the whole
    // output it is narrowed by as much as the output is wider, which keeps its scale and its
    // centre.
    void drawBesidePlayArea(const Scene& scene, Camera& cam, PixelSize strip) {
        const PixelSize out = outputSize();
        const PixelRect whole{0, 0, out.width, out.height};
        setViewport(whole);
        std::optional<Mat4> fixed;
        if (cam.hasCustomProjection()) {
            fixed = cam.projection();
            const float narrow = static_cast<float>(strip.width) / static_cast<float>(out.width);
            cam.setProjection(Mat4::scale(narrow, 1, 1) * *fixed);
        }
        cam.setScreenSize(out);
        SDL_Renderer* r = renderer.get();
        const Color bg = cam.backgroundColor;
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, bg.r8(), bg.g8(), bg.b8(), 255);
        SDL_RenderFillRect(r, nullptr);
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
        drawWorld(scene, cam, whole);
        cam.setScreenSize(strip);
        if (fixed) cam.setProjection(*fixed);
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(r, 0, 0, 0, kBesideDim);
        SDL_RenderFillRect(r, nullptr);
    }

    void releaseViewport() {
        SDL_RenderSetViewport(renderer.get(), nullptr);
        SDL_RenderSetClipRect(renderer.get(), nullptr);
    }

    // Call it only when the renderer, maxTextureSide and the software flag have their final
    // values: the latter two are passed on here and nowhere else.
    void attachRenderer() {
        textures.attach(renderer.get(), maxTextureSide);
        batch.attach(renderer.get(), software);
    }

    // ---- the world ----

    /// Where a sprite's picture lands: its rectangle about the entity and its corners on the
    /// screen. False when it shows nothing.
    struct SpritePlace {
        // Size, left and bottom are in the entity's local units and unmirrored. The box holds
        // pixels, in the order bottom left, bottom right, top right, top left as seen before
        // mirroring and rotation.
        Vec2 size;
        float left = 0, bottom = 0;
        float mirror = 1;
        Color tint;
        bool fades = false;  // a tiled sprite blending its tint into fadeTint across fadeSpan
        Color fadeTint;
        SDL_FPoint box[4];
    };
    /// Widens a backdrop's rectangle until both its sides lie beyond the viewport's edges (a
    /// pixel over, so that a shake's turn or rounding shows no seam).
    static void reachEdges(const Sprite& s, const Affine2& toWorld, const Projector& P, SpritePlace& at) {
        const float right = at.left + at.size.x;
        auto screenX = [&](float x, float y) { return P(toWorld(at.mirror * x, y)).x; };
        const float perUnit = (screenX(right, at.bottom) - screenX(at.left, at.bottom)) / at.size.x;
        if (!(std::fabs(perUnit) > 1e-4f)) return;
        // The sprite's own left side is on the screen's right when the view or the sprite is mirrored.
        const float leftEdge = perUnit > 0 ? 0.0f : P.w, rightEdge = perUnit > 0 ? P.w : 0.0f;
        const float margin = 1.0f / std::fabs(perUnit);
        float shortLeft = 0, shortRight = 0;
        for (float y : {at.bottom, at.bottom + at.size.y}) {
            shortLeft = std::max(shortLeft, (screenX(at.left, y) - leftEdge) / perUnit + margin);
            shortRight = std::max(shortRight, (rightEdge - screenX(right, y)) / perUnit + margin);
        }
        if (s.drawMode == SpriteDrawMode::Tiled) {
            const float tile = s.picture->worldSize().x;
            if (!(tile > 0)) return;
            shortLeft = std::ceil(shortLeft / tile) * tile;
            shortRight = std::ceil(shortRight / tile) * tile;
        }
        at.left -= shortLeft;
        at.size.x += shortLeft + shortRight;
    }

    static bool placeSprite(const Sprite& s, const Affine2& toWorld, const Projector& P, SpritePlace& at) {
        at.size = s.drawnSize();
        if (at.size.x <= 0 || at.size.y <= 0) return false;
        const float opacity = s.entity().effectiveOpacity();
        at.tint = s.color;
        at.tint.a *= opacity;
        at.fades = s.drawMode == SpriteDrawMode::Tiled && s.fadeSpan.x < s.fadeSpan.y;
        at.fadeTint = s.fadeColor;
        at.fadeTint.a *= opacity;
        if (at.tint.a <= 0 && (!at.fades || at.fadeTint.a <= 0)) return false;
        // flipX mirrors about the pivot, which is the entity's own position.
        at.mirror = s.flipX ? -1.0f : 1.0f;
        const Vec2 pivot = s.picture->pivot();
        at.left = -pivot.x * at.size.x;
        at.bottom = -pivot.y * at.size.y;
        if (s.fillsView) reachEdges(s, toWorld, P, at);
        auto corner = [&](float x, float y) { return P(toWorld(at.mirror * x, y)); };
        at.box[0] = corner(at.left, at.bottom);
        at.box[1] = corner(at.left + at.size.x, at.bottom);
        at.box[2] = corner(at.left + at.size.x, at.bottom + at.size.y);
        at.box[3] = corner(at.left, at.bottom + at.size.y);
        // A sprite wholly off the screen is neither drawn nor rasterised: the course is built
        // ahead of the camera, and the first frame must not wait for pictures it does not show.
        return !offScreen(at.box, P.w, P.h);
    }

    void drawSprite(Sprite& s, const Projector& P, float ppu) {
        const Picture& pic = *s.picture;
        const Affine2 toWorld(s.entity());
        SpritePlace at;
        if (!placeSprite(s, toWorld, P, at)) return;
        const Vec2 size = at.size;
        const float mirror = at.mirror, left = at.left, bottom = at.bottom;
        const SDL_FPoint* box = at.box;
        const Color tint = at.tint, fadeTint = at.fadeTint;
        const bool fades = at.fades;
        auto corner = [&](float x, float y) { return P(toWorld(mirror * x, y)); };
        // The scale is screen pixels per picture pixel: 64 pixels per unit on screen and 100 in
        // the picture give 0.64. Keep the expression equal to the one drawWorld puts in its raster
        // requests, or the rasters prepared there may not be the ones asked for here.
        SDL_Texture* tex = textures.textureFor(pic, ppu / pic.pixelsPerUnit());
        if (!tex) return;
        const SDL_Color col = toSdl(at.tint);

        batch.begin();
        if (s.drawMode == SpriteDrawMode::Simple) {
            // Texture rows run downwards, so the bottom corners, which come first in the box, take
            // v = 1.
            SDL_FPoint uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
            batch.quad(box, uv, col, P.w, P.h);
            batch.flush(tex);
            return;
        }
        // Tiled: u runs from offset.x at the left edge, one whole picture per tile width, and the
        // area is cut wherever u crosses a whole number (likewise v upwards), so every piece maps
        // to one stretch of the texture.
        const Vec2 tile = pic.worldSize();
        // The tile size is a divisor from here on, so a picture without extent ends the drawing.
        if (tile.x <= 0 || tile.y <= 0) return;
        // Gives the ends of the span and every whole number between them: start 0.3 and span 2
        // give 0.3, 1, 2, 2.3. The small margin avoids a sliver before the end, and the limit
        // bounds the work when tiles are tiny against the area.
        auto cuts = [](float start, float span) {
            std::vector<float> c{start};
            constexpr int kMaxPieces = 512;
            float next = std::floor(start) + 1;
            while (next < start + span - 1e-5f && static_cast<int>(c.size()) < kMaxPieces) {
                c.push_back(next);
                next += 1;
            }
            c.push_back(start + span);
            return c;
        };
        Vec2 offset = s.textureOffset;
        if (s.worldTiles) {
            // Measured from the world's x = 0 in tiles as wide as they are drawn, so that two
            // sprites that meet anywhere continue one picture.
            const float across = std::sqrt(toWorld.ax.x * toWorld.ax.x + toWorld.ax.y * toWorld.ax.y);
            if (across > 0) {
                // Only the part of a tile counts; kept small, the cuts stay exact far along the course.
                const float u = offset.x + toWorld(mirror * left, bottom).x / (tile.x * across);
                offset.x = u - std::floor(u);
            }
        }
        const float spanU = size.x / tile.x;
        auto us = cuts(offset.x, spanU);
        // Where the tint or the fade at the ends changes slope a corner must sit, or the
        // colours blended across a piece would skip the bend.
        const float edge = s.edgeFade > 0 ? std::min(s.edgeFade / size.x, 0.5f) : 0;
        std::vector<float> bends;
        if (fades) bends.insert(bends.end(), {s.fadeSpan.x, s.fadeSpan.y});
        if (edge > 0) bends.insert(bends.end(), {edge, 1 - edge});
        for (float f : bends) {
            const float u = offset.x + std::clamp(f, 0.0f, 1.0f) * spanU;
            if (u > us.front() + 1e-5f && u < us.back() - 1e-5f) us.push_back(u);
        }
        std::sort(us.begin(), us.end());
        const auto vs = cuts(offset.y, size.y / tile.y);
        // Colour at tile coordinate u, first turned into a fraction f of the width. With a fade
        // span of 0.2 to 0.8, f = 0.5 is an even mix of both tints; with an edge of 0.25, f = 0.1
        // keeps 0.4 of the alpha. The plain case returns the ready colour.
        auto tintAt = [&](float u) {
            if (!fades && edge <= 0) return col;
            const float f = (u - offset.x) / spanU;
            Color c = tint;
            if (fades)
                c = lerp(tint, fadeTint, std::clamp((f - s.fadeSpan.x) / (s.fadeSpan.y - s.fadeSpan.x), 0.0f, 1.0f));
            if (edge > 0) c.a *= std::clamp(std::min(f, 1 - f) / edge, 0.0f, 1.0f);
            return toSdl(c);
        };
        for (size_t j = 0; j + 1 < vs.size(); ++j) {
            const float va = vs[j], vb = vs[j + 1];
            // The number of the tile this piece lies in, taken off below to bring v into the
            // texture. The nudge makes a cut stored as 1.999999 count as 2 and not as the end of
            // tile 1.
            const float k = std::floor(va + 1e-5f);
            // Turns tile coordinates back into local units, measured from the offset that lies at
            // the sprite's bottom edge.
            const float y0 = bottom + (va - offset.y) * tile.y, y1 = bottom + (vb - offset.y) * tile.y;
            for (size_t i = 0; i + 1 < us.size(); ++i) {
                const float ua = us[i], ub = us[i + 1];
                const float m = std::floor(ua + 1e-5f);
                const float x0 = left + (ua - offset.x) * tile.x, x1 = left + (ub - offset.x) * tile.x;
                SDL_FPoint p[4] = {corner(x0, y0), corner(x1, y0), corner(x1, y1), corner(x0, y1)};
                // For start 0.3 the first piece runs from 0.3 to 1 in tile 0, and the next from 1
                // to 2 becomes 0 to 1 in tile 1. The v values are also subtracted from 1 because
                // they count upwards here and downwards in the texture.
                const float tu0 = ua - m, tu1 = ub - m, tv0 = 1 - (va - k), tv1 = 1 - (vb - k);
                SDL_FPoint uv[4] = {{tu0, tv0}, {tu1, tv0}, {tu1, tv1}, {tu0, tv1}};
                const SDL_Color ca = tintAt(ua), cb = tintAt(ub);
                // The tint varies only across the width, so the two left corners share one colour
                // and the two right corners the other.
                const SDL_Color cs[4] = {ca, cb, cb, ca};
                batch.quad(p, uv, cs, P.w, P.h);
            }
        }
        batch.flush(tex);
    }

    // The points go straight to the projector, so they are world positions and the entity's
    // transform does not move them. The entity still contributes its opacity.
    void drawPolyline(Polyline& line, const Projector& P, float ppu) {
        Color c = line.color;
        c.a *= line.entity().effectiveOpacity();
        if (c.a <= 0 || line.width <= 0 || line.points.empty()) return;
        const SDL_Color col = toSdl(c);
        const float r = line.width * 0.5f;
        // Discs get more sides as they grow on screen: a radius of 0.2 units at 100 pixels per
        // unit gives 15. The clamp keeps small ones round enough and large ones affordable.
        const int segments = std::clamp(static_cast<int>(r * ppu * 0.75f), 8, 40);
        batch.begin();
        // Segments as quads, every point a disc: round joints and caps in one go. Where they
        // overlap a translucent line blends twice; the lines of this game are opaque or thin.
        const auto& pts = line.points;
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            Vec2 d = (pts[i + 1] - pts[i]).xy();
            // Coinciding points have no direction to take a normal from. Skipping the segment
            // leaves no gap, since the disc at each point is drawn anyway.
            if (d.sqrLength() < 1e-12f) continue;
            // The direction turned a quarter and stretched to half the line's width; adding and
            // subtracting it gives the two long sides of the segment.
            Vec2 n = Vec2{-d.y, d.x}.normalized() * r;
            SDL_FPoint a0 = P({pts[i].x + n.x, pts[i].y + n.y, pts[i].z});
            SDL_FPoint a1 = P({pts[i].x - n.x, pts[i].y - n.y, pts[i].z});
            SDL_FPoint b0 = P({pts[i + 1].x + n.x, pts[i + 1].y + n.y, pts[i + 1].z});
            SDL_FPoint b1 = P({pts[i + 1].x - n.x, pts[i + 1].y - n.y, pts[i + 1].z});
            batch.triangle(a0, b0, b1, col);
            batch.triangle(a0, b1, a1, col);
        }
        // A fan of triangles about each point, starting at angle 0 and closing at a full turn. A
        // line of a single point therefore shows as a dot.
        for (const Vec3& p : pts) {
            SDL_FPoint centre = P(p);
            SDL_FPoint prev = P({p.x + r, p.y, p.z});
            for (int k = 1; k <= segments; ++k) {
                float a = 2 * kPi * static_cast<float>(k) / static_cast<float>(segments);
                SDL_FPoint next = P({p.x + r * std::cos(a), p.y + r * std::sin(a), p.z});
                batch.triangle(centre, prev, next, col);
                prev = next;
            }
        }
        batch.flush(nullptr);
    }

    // Draws each particle as an upright square in the world plane, whatever the proportions of its
    // picture. Without a picture the cache's disc is used, tinted by the particle's colour.
    void drawParticles(ParticleEffect& fx, const Projector& P, float ppu) {
        SDL_Texture* tex = nullptr;
        if (fx.picture) {
            const Picture& pic = *fx.picture;
            // One raster serves all particles, so it is chosen for the larger end of the size
            // range. A size of 0.5 at 100 pixels per unit is 50 pixels, which for a picture 200
            // high is a scale of 0.25.
            float largest = std::max(fx.sizeOverLife.x, fx.sizeOverLife.y);
            tex = textures.textureFor(pic, largest * ppu / static_cast<float>(std::max(1, pic.pixelSize().height)));
        } else {
            tex = textures.disc();
        }
        if (!tex) return;
        batch.begin();
        SDL_FPoint uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        for (const auto& p : fx.particles()) {
            Color c = fx.particleColor(p);
            if (c.a <= 0) continue;
            const float h = fx.particleSize(p) * 0.5f;
            if (h <= 0) continue;
            const Vec3 o = fx.particleWorldPosition(p);
            SDL_FPoint q[4] = {P({o.x - h, o.y - h, o.z}), P({o.x + h, o.y - h, o.z}), P({o.x + h, o.y + h, o.z}),
                               P({o.x - h, o.y + h, o.z})};
            batch.quad(q, uv, toSdl(c), P.w, P.h);
        }
        batch.flush(tex);
    }

    // The fallback lookup cannot throw: the map starts with "Default" and setSortingLayers puts it
    // back when the given names lack it.
    int rank(const std::string& layer) const {
        auto it = layerRank.find(layer);
        if (it != layerRank.end()) return it->second;
        return layerRank.at("Default");
    }

    // Works in three passes: collect and sort, prepare sprite rasters, draw. The camera needs its
    // screen size beforehand, which render sees to.
    void drawWorld(const Scene& scene, Camera& cam, const PixelRect& vp) {
        Projector P{cam.worldToNdc(), static_cast<float>(vp.w), static_cast<float>(vp.h)};
        const float ppu = cam.pixelsPerUnit();
        // Emptied at the start because the pointers left from the last frame may belong to
        // components that no longer exist; the buffer's memory is kept.
        items.clear();
        for (Sprite* s : scene.findAll<Sprite>())
            if (s->visible && s->picture)
                items.push_back({rank(s->sortingLayer), s->order, s->entity().position().z,
                                 s->entity().creationOrder(), ItemKind::Sprite, s});
        for (Polyline* l : scene.findAll<Polyline>())
            if (l->enabled && !l->points.empty()) {
                // A line has one place in the depth order, the mean of its points: depths 1, 1 and
                // 4 sort as 2. The check for empty points above also guards the division.
                float z = 0;
                for (const Vec3& p : l->points) z += p.z;
                z /= static_cast<float>(l->points.size());
                items.push_back({rank(l->sortingLayer), l->order, z, l->entity().creationOrder(), ItemKind::Polyline, l});
            }
        for (ParticleEffect* fx : scene.findAll<ParticleEffect>())
            if (fx->particleCount() > 0)
                items.push_back({rank(fx->sortingLayer), fx->order, fx->entity().position().z,
                                 fx->entity().creationOrder(), ItemKind::Particles, fx});
        // Lower layer and order come first, then greater z, so nearer things paint over farther
        // ones. Items equal in every key, such as a sprite and a polyline of one entity, keep the
        // order they were collected in.
        std::stable_sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
            if (a.layer != b.layer) return a.layer < b.layer;
            if (a.order != b.order) return a.order < b.order;
            if (a.z != b.z) return a.z > b.z;
            return a.created < b.created;
        });
        // The rasters this frame lacks are made side by side before anything is drawn: a window
        // of a size the build did not rasterise for would otherwise make its first frame's
        // pictures one after another.
        rasterRequests.clear();
        // Only sprites that pass placeSprite are requested, so those off the screen or transparent
        // cost no raster. Particle pictures are fetched when drawn.
        for (const DrawItem& it : items) {
            if (it.kind != ItemKind::Sprite) continue;
            const Sprite& s = *static_cast<const Sprite*>(it.component);
            SpritePlace at;
            if (placeSprite(s, Affine2(s.entity()), P, at))
                rasterRequests.push_back({s.picture, ppu / s.picture->pixelsPerUnit()});
        }
        textures.prepare(rasterRequests);
        for (const DrawItem& it : items) {
            switch (it.kind) {
                case ItemKind::Sprite: drawSprite(*static_cast<Sprite*>(it.component), P, ppu); break;
                case ItemKind::Polyline: drawPolyline(*static_cast<Polyline*>(it.component), P, ppu); break;
                case ItemKind::Particles: drawParticles(*static_cast<ParticleEffect*>(it.component), P, ppu); break;
            }
        }
    }

    // ---- the canvas ----

    /// A screen rectangle (y up) as viewport pixels (y down), turned about its pivot.
    void screenQuad(const ScreenRect& r, float rotation, Vec2 pivotFrac, SDL_FPoint out[4]) const {
        // The flip is taken from the viewport's height, after any turning. With a height of 640, a
        // rectangle at y = 10 and 20 high has its bottom at 630 and its top at 610. The corner
        // order matches that of the world's quads.
        const float H = static_cast<float>(viewport().h);
        const Vec2 pivot{r.x + pivotFrac.x * r.w, r.y + pivotFrac.y * r.h};
        const Vec2 c[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
        for (int i = 0; i < 4; ++i) {
            Vec2 p = rotation != 0 ? pivot + rotate(c[i] - pivot, rotation) : c[i];
            out[i] = {p.x, H - p.y};
        }
    }

    // The common end of drawPicture and drawTexture; a null texture is accepted and draws nothing.
    void drawTextured(SDL_Texture* tex, const ScreenRect& rect, const DrawOptions& o) {
        if (!tex || o.tint.a <= 0) return;
        SDL_FPoint p[4];
        screenQuad(rect, o.rotation, o.pivot, p);
        // The source rectangle counts v upwards, the texture downwards, hence the subtraction. The
        // flips below swap texture coordinates only, so the quad and its pivot stay where they
        // are.
        float u0 = o.source.u0, u1 = o.source.u1, v0 = 1 - o.source.v0, v1 = 1 - o.source.v1;
        if (o.flipX) std::swap(u0, u1);
        if (o.flipY) std::swap(v0, v1);
        SDL_FPoint uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
        PixelRect vp = viewport();
        batch.begin();
        batch.quad(p, uv, toSdl(o.tint), static_cast<float>(vp.w), static_cast<float>(vp.h));
        batch.flush(tex);
    }

    std::optional<FrameImage> readViewport() { return read(viewport()); }

    std::optional<FrameImage> read(const PixelRect& vp) {
        if (!renderer) return std::nullopt;
        if (vp.w <= 0 || vp.h <= 0) return std::nullopt;
        setViewport(vp);
        FrameImage img;
        img.size = {vp.w, vp.h};
        img.rgba.resize(static_cast<size_t>(vp.w) * vp.h * 4);
        if (SDL_RenderReadPixels(renderer.get(), nullptr, SDL_PIXELFORMAT_RGBA32, img.rgba.data(), vp.w * 4) != 0) {
            debugLog::line(std::string("cannot read the frame back: ") + SDL_GetError());
            releaseViewport();
            return std::nullopt;
        }
        releaseViewport();
        return img;
    }
};

// ---- construction -------------------------------------------------------------------------

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because Impl is complete only in this file, and the unique_ptr needs the complete
// type to delete it.
Renderer::~Renderer() = default;

// Prefers an accelerated renderer synchronised to the display and falls back to SDL's software
// one; only when both fail does it throw.
std::unique_ptr<Renderer> Renderer::makeForWindow(Window& window) {
    auto impl = std::make_unique<Impl>();
    impl->backend = Backend::Window;
    impl->window = window.sdlWindow();
    impl->renderer.reset(
        SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
    if (!impl->renderer) impl->renderer.reset(SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE));
    if (!impl->renderer) throw std::runtime_error(std::string("cannot draw into the window: ") + SDL_GetError());
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(impl->renderer.get(), &info) == 0) {
        // The smaller of the two limits bounds both sides: 16384 x 8192 gives 8192.
        if (info.max_texture_width > 0) impl->maxTextureSide = std::min(info.max_texture_width, info.max_texture_height);
        impl->software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    }
    SDL_SetRenderDrawBlendMode(impl->renderer.get(), SDL_BLENDMODE_BLEND);
    impl->attachRenderer();
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

// The surface has to exist before the software renderer that paints into it. Sizes below 1 are
// raised to 1, so a zero size still yields a valid frame.
std::unique_ptr<Renderer> Renderer::makeOffscreen(int width, int height) {
    auto impl = std::make_unique<Impl>();
    impl->backend = Backend::Offscreen;
    impl->surface.reset(SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height), 32,
                                                       SDL_PIXELFORMAT_RGBA32));
    if (!impl->surface) throw std::runtime_error(std::string("cannot make the offscreen frame: ") + SDL_GetError());
    impl->renderer.reset(SDL_CreateSoftwareRenderer(impl->surface.get()));
    if (!impl->renderer) throw std::runtime_error(std::string("cannot draw offscreen: ") + SDL_GetError());
    impl->software = true;
    SDL_SetRenderDrawBlendMode(impl->renderer.get(), SDL_BLENDMODE_BLEND);
    impl->attachRenderer();
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

// Creates no SDL object at all. Cameras and screen size still work, because they depend only on
// the stored size.
std::unique_ptr<Renderer> Renderer::makeNull(int width, int height) {
    auto impl = std::make_unique<Impl>();
    impl->backend = Backend::Null;
    impl->nullSize = {std::max(1, width), std::max(1, height)};
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

Renderer::Backend Renderer::backend() const { return impl_->backend; }

// ---- settings -----------------------------------------------------------------------------

void Renderer::setSortingLayers(std::vector<std::string> names) {
    // Names without "Default" get it in front: "Back", "Front" become ranks 1 and 2 behind Default
    // at 0.
    if (std::find(names.begin(), names.end(), "Default") == names.end()) names.insert(names.begin(), "Default");
    impl_->layers = std::move(names);
    impl_->layerRank.clear();
    // emplace leaves an existing entry alone, so a name listed twice keeps the rank of its first
    // place.
    for (size_t i = 0; i < impl_->layers.size(); ++i) impl_->layerRank.emplace(impl_->layers[i], static_cast<int>(i));
}

const std::vector<std::string>& Renderer::sortingLayers() const { return impl_->layers; }

int Renderer::sortingLayerRank(std::string_view layer) const { return impl_->rank(std::string(layer)); }

void Renderer::setCanvasHook(std::function<void(RenderTarget&)> hook) { impl_->canvasHook = std::move(hook); }

// Switching it on does not fetch the frame already shown; a window's capture has nothing new until
// the next render. Switching it off also drops a frame kept by keepNextFrame.
void Renderer::setKeepLastFrame(bool keep) {
    impl_->keepLastFrame = keep;
    if (!keep) impl_->kept.reset();
}

void Renderer::setVSync(bool on) {
    // Only a window has a display to wait for; an older SDL without the call keeps its start-up choice.
#if SDL_VERSION_ATLEAST(2, 0, 18)
    if (impl_->backend == Backend::Window && impl_->renderer) SDL_RenderSetVSync(impl_->renderer.get(), on ? 1 : 0);
#else
    (void)on;
#endif
}

size_t Renderer::rasterCount() const { return impl_->textures.rasterCount(); }

Camera* Renderer::mainCamera(const Scene& scene) { return scene.find<Camera>(); }

void Renderer::setNullSize(PixelSize size) {
    // The other backends take their size from SDL and ignore this call.
    if (impl_->backend == Backend::Null) impl_->nullSize = {std::max(1, size.width), std::max(1, size.height)};
}

float Renderer::pixelsPerMillimetre() const {
    const Impl& m = *impl_;
    if (m.backend != Backend::Window || !m.window) return kDefaultPixelsPerMm;
    float dpi = 0;
    const int display = SDL_GetWindowDisplayIndex(m.window);
    if (display < 0 || SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) != 0) return kDefaultPixelsPerMm;
    // The display's dots are the desktop's units; a high-density drawable has more pixels to each.
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(m.window, &ww, &wh);
    SDL_GetWindowSizeInPixels(m.window, &dw, &dh);
    const float scale = ww > 0 && dw > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1.0f;
    const float perMm = dpi * scale / 25.4f;
    // A display that reports nonsense (0, or thousands of dots to the inch) is not believed.
    return perMm >= 1.0f && perMm <= 60.0f ? perMm : kDefaultPixelsPerMm;
}

// The play area's size, not the output's: bars beside it are left out, so canvas coordinates start
// at the play area's corner.
PixelSize Renderer::screenSize() const {
    PixelRect vp = impl_->viewport();
    return {vp.w, vp.h};
}

// ---- the frame ----------------------------------------------------------------------------

void Renderer::fitCameras(Scene& scene) {
    const PixelSize screen = screenSize();
    for (Camera* c : scene.findAll<Camera>()) c->setScreenSize(screen);
}

void Renderer::setDrawLogging(bool on) {
    impl_->drawLog.clear();
    impl_->batch.setLog(on ? &impl_->drawLog : nullptr);
}

std::string Renderer::drawLog() const {
    std::string out;
    std::vector<const SDL_Texture*> seen;
    char number[32];
    auto add = [&](float v) {
        std::snprintf(number, sizeof number, " %g", static_cast<double>(v));
        out += number;
    };
    for (const Batcher::Draw& d : impl_->drawLog) {
        int id = -1;
        if (d.texture) {
            auto at = std::find(seen.begin(), seen.end(), d.texture);
            id = static_cast<int>(at - seen.begin());
            if (at == seen.end()) seen.push_back(d.texture);
        }
        out += "draw " + std::to_string(id) + " " + std::to_string(d.textureWidth) + " " +
               std::to_string(d.textureHeight) + " " + std::to_string(d.vertices.size());
        for (const SDL_Vertex& v : d.vertices) {
            add(v.position.x), add(v.position.y);
            add(v.color.r), add(v.color.g), add(v.color.b), add(v.color.a);
            add(v.tex_coord.x), add(v.tex_coord.y);
        }
        out += " " + std::to_string(d.indices.size());
        for (int i : d.indices)
            out += " " + std::to_string(i);
        out += "\n";
    }
    return out;
}

void Renderer::render(Scene& scene) {
    Impl& m = *impl_;
    m.textures.nextFrame();
    const PixelRect vp = m.viewport();
    const PixelSize screen{vp.w, vp.h};
    for (Camera* c : scene.findAll<Camera>()) c->setScreenSize(screen);
    if (!m.renderer) return;
    const bool keepThis = m.keepNext;
    m.keepNext = false;
    if (m.backend == Backend::Offscreen && m.drawOnlyKept && !keepThis) return;

    SDL_Renderer* r = m.renderer.get();
    // The whole output black (the bars), then the play area in the camera's background.
    SDL_RenderSetViewport(r, nullptr);
    SDL_RenderSetClipRect(r, nullptr);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    if (vp.w > 0 && vp.h > 0) {
        Camera* cam = mainCamera(scene);
        if (cam && vp.w < m.outputSize().width) m.drawBesidePlayArea(scene, *cam, screen);
        m.setViewport(vp);
        Color bg = cam ? cam->backgroundColor : Color::black();
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, bg.r8(), bg.g8(), bg.b8(), 255);
        SDL_RenderFillRect(r, nullptr);
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
        if (cam) m.drawWorld(scene, *cam, vp);
        if (m.canvasHook) m.canvasHook(*this);
    }
    if (m.backend == Backend::Window && (m.keepLastFrame || keepThis)) m.kept = m.readViewport();
    // For the software renderer this is where the queued drawing reaches the pixels.
    SDL_RenderPresent(r);
    m.releaseViewport();
    m.textures.frameShown();
}

void Renderer::setRasterCache(const CacheDir* cache) { impl_->textures.setDiskCache(cache); }

void Renderer::finishRasterCacheWrites() { impl_->textures.finishDiskWrites(); }

void Renderer::keepNextFrame() { impl_->keepNext = true; }

void Renderer::setDrawOnlyKeptFrames(bool only) { impl_->drawOnlyKept = only; }

// For a window the copy is preferred whenever one exists or every frame is kept; otherwise the
// renderer is read directly, which also sets its viewport to the play area.
std::optional<FrameImage> Renderer::capture() {
    if (impl_->backend == Backend::Window && (impl_->keepLastFrame || impl_->kept)) return impl_->kept;
    return impl_->readViewport();
}

std::optional<FrameImage> Renderer::captureOutput() {
    if (impl_->backend != Backend::Offscreen) return std::nullopt;
    const PixelSize out = impl_->outputSize();
    return impl_->read({0, 0, out.width, out.height});
}

bool Renderer::screenshot(const std::string& pngPath) {
    if (impl_->backend == Backend::Null) {
        debugLog::line("screenshot " + pngPath + ": the null renderer draws nothing");
        return false;
    }
    std::optional<FrameImage> img = capture();
    if (!img) {
        debugLog::line("screenshot " + pngPath + ": no frame to write");
        return false;
    }
    return writePng(*img, pngPath);
}

bool Renderer::writePng(const FrameImage& image, const std::string& pngPath) {
    FrameImage copy = image;  // SDL's surface wants writable pixels
    sdl::SurfacePtr s(SDL_CreateRGBSurfaceWithFormatFrom(copy.rgba.data(), copy.size.width, copy.size.height, 32,
                                                         copy.size.width * 4, SDL_PIXELFORMAT_RGBA32));
    if (!s || IMG_SavePNG(s.get(), pngPath.c_str()) != 0) {
        debugLog::line("screenshot " + pngPath + ": " + IMG_GetError());
        return false;
    }
    return true;
}

// ---- canvas drawing -----------------------------------------------------------------------

void Renderer::drawPicture(const Picture& picture, const ScreenRect& rect, const DrawOptions& options) {
    // Only a zero width or height is turned away. Negative ones pass, which is why the scale below
    // uses absolute values.
    if (!impl_->renderer || rect.w == 0 || rect.h == 0 || options.tint.a <= 0) return;
    // As with sprites, a canvas picture that shows nothing (a panel waiting below the edge to
    // slide in, a pop-up faded out) is not rasterised until the frame it shows in.
    SDL_FPoint quad[4];
    impl_->screenQuad(rect, options.rotation, options.pivot, quad);
    const PixelRect vp = impl_->viewport();
    if (offScreen(quad, static_cast<float>(vp.w), static_cast<float>(vp.h))) return;
    const PixelSize own = picture.pixelSize();
    // The more demanding direction decides: a 100 x 50 picture drawn at 200 x 200 needs scale 4,
    // not 2, so the raster is not stretched in height.
    const float scale = std::max(std::fabs(rect.w) / static_cast<float>(std::max(1, own.width)),
                                 std::fabs(rect.h) / static_cast<float>(std::max(1, own.height)));
    impl_->drawTextured(impl_->textures.textureFor(picture, scale), rect, options);
}

void Renderer::drawTexture(const Texture& texture, const ScreenRect& rect, const DrawOptions& options) {
    if (!impl_->renderer) return;
    // The cast sorts out textures with no SDL texture behind them, such as NullTexture, and they
    // draw nothing.
    if (auto* t = dynamic_cast<const SdlTexture*>(&texture)) impl_->drawTextured(t->get(), rect, options);
}

// Turns about the rectangle's centre, unlike pictures and textures, whose pivot comes from their
// options.
void Renderer::fillRect(const ScreenRect& rect, Color color, float rotation) {
    if (!impl_->renderer || color.a <= 0) return;
    SDL_FPoint p[4];
    impl_->screenQuad(rect, rotation, {0.5f, 0.5f}, p);
    impl_->batch.begin();
    SDL_Color c = toSdl(color);
    // Two triangles sharing the diagonal from the first corner to the third cover the quad; the
    // flush without a texture leaves the plain colour.
    impl_->batch.triangle(p[0], p[1], p[2], c);
    impl_->batch.triangle(p[0], p[2], p[3], c);
    impl_->batch.flush(nullptr);
}

// Never returns null: without a renderer, or when SDL fails, the caller gets a NullTexture of the
// same size. Given pixels must fill width x height x 4 bytes, with sizes below 1 counted as 1.
std::unique_ptr<Texture> Renderer::createTexture(int width, int height, const uint8_t* rgba) {
    width = std::max(1, width);
    height = std::max(1, height);
    if (!impl_->renderer) return std::make_unique<NullTexture>(width, height);
    sdl::TexturePtr t(
        SDL_CreateTexture(impl_->renderer.get(), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height));
    if (!t) {
        debugLog::line(std::string("cannot make a texture: ") + SDL_GetError());
        return std::make_unique<NullTexture>(width, height);
    }
    // Without pixels the content is left unset, so the caller should call update before drawing
    // the texture.
    if (rgba) SDL_UpdateTexture(t.get(), nullptr, rgba, width * 4);
    SDL_SetTextureBlendMode(t.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t.get(), SDL_ScaleModeLinear);
    // Handing over the shared flag is what lets the texture outlive this renderer.
    return std::make_unique<SdlTexture>(width, height, std::move(t), impl_->alive);
}

}  // namespace lh
