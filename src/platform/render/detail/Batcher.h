#pragma once
// Private to the platform's implementation files: triangles gathered for one draw call.
#include <SDL.h>

#include <vector>

namespace lh {

/// Gathers the triangles of one draw (a sprite, a line, an effect, a canvas quad) and hands
/// them to SDL in a single call. The vertex buffers are kept from draw to draw.
class Batcher {
public:
    /// `software`: the renderer rasterises in software (see `quad`).
    void attach(SDL_Renderer* renderer, bool software);

    void begin();
    /// Draws what was gathered with `texture` (none: flat colour) and starts afresh.
    void flush(SDL_Texture* texture);
    /// Corners bottom-left, bottom-right, top-right, top-left (as the picture is seen), with
    /// texture coordinates in SDL's convention (v down). Quads wholly off a `w` x `h` viewport
    /// are dropped.
    void quad(const SDL_FPoint p[4], const SDL_FPoint uv[4], SDL_Color c, float w, float h);
    /// The same with a colour for each corner, blended across the quad.
    void quad(const SDL_FPoint p[4], const SDL_FPoint uv[4], const SDL_Color c[4], float w, float h);
    void triangle(SDL_FPoint a, SDL_FPoint b, SDL_FPoint c, SDL_Color col);

    /// One draw call as SDL got it: the texture and its size (none: 0 x 0) and the triangles.
    struct Draw {
        const SDL_Texture* texture = nullptr;
        int textureWidth = 0, textureHeight = 0;
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
    };
    /// While set, every draw call is also written here (benchmarks: what a frame asks of SDL).
    void setLog(std::vector<Draw>* log) { log_ = log; }

private:
    /// An upright rectangle on screen whose texture runs along the other axis.
    static bool turnedOnScreen(const SDL_FPoint p[4], const SDL_FPoint uv[4]);

    SDL_Renderer* renderer_ = nullptr;
    bool software_ = false;
    std::vector<SDL_Vertex> verts_;
    std::vector<int> indices_;
    std::vector<Draw>* log_ = nullptr;
};

}  // namespace lh
