/*
 * Ties each SDL object to the call that frees it, through unique_ptr, which skips the deleter when
 * null. Destroying a renderer also frees its textures, so every TexturePtr must be reset before
 * the RendererPtr that made it.
 */
#pragma once
// Private to the platform's implementation files: owning handles of SDL objects.
#include <SDL.h>

#include <memory>

namespace lh::sdl {

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
struct TextureDeleter {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
struct RendererDeleter {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};

using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;
using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, RendererDeleter>;
using WindowPtr = std::unique_ptr<SDL_Window, WindowDeleter>;

}  // namespace lh::sdl
