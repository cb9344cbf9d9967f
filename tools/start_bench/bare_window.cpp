// The least a windowed SDL program does before its first frame shows: start the video, open a
// window the size of the game's and a renderer with the game's flags, clear, draw, present. The
// start-up benchmark holds the game's first frame against this one.
//
// `--draws FILE` draws what the game's first frame drew (the game's `--first-frame-time` prints
// it): the same draw calls with the same triangles, from textures of the same sizes, made and
// uploaded here. Without it the frame is black, which asks less of the renderer than any game.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Draw {
    int texture = -1;
    int width = 0, height = 0;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
};

// The lines "draw ..." of the game's first frame; a line that does not read stops the list there.
std::vector<Draw> readDraws(const char* path) {
    std::vector<Draw> draws;
    std::ifstream in(path);
    std::string line;
    constexpr size_t kMost = 1 << 20;  // vertices or indices of one call: far more than a frame has
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string tag;
        Draw d;
        size_t n = 0;
        if (!(words >> tag >> d.texture >> d.width >> d.height >> n) || tag != "draw" || n > kMost) break;
        d.vertices.resize(n);
        bool ok = true;
        for (SDL_Vertex& v : d.vertices) {
            float r, g, b, a;
            ok = ok && static_cast<bool>(words >> v.position.x >> v.position.y >> r >> g >> b >> a >> v.tex_coord.x >>
                                         v.tex_coord.y);
            v.color = {static_cast<Uint8>(r), static_cast<Uint8>(g), static_cast<Uint8>(b), static_cast<Uint8>(a)};
        }
        if (!ok || !(words >> n) || n > kMost) break;
        d.indices.resize(n);
        for (int& i : d.indices)
            ok = ok && static_cast<bool>(words >> i) && i >= 0 && static_cast<size_t>(i) < d.vertices.size();
        if (!ok || d.width < 0 || d.height < 0 || d.width > 16384 || d.height > 16384) break;
        draws.push_back(std::move(d));
    }
    return draws;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<Draw> draws = argc == 3 && std::string(argv[1]) == "--draws" ? readDraws(argv[2])
                                                                                  : std::vector<Draw>{};
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "cannot start SDL video: %s\n", SDL_GetError());
        return 1;
    }
    // The game's own choice of size: nine tenths of the display's height, 9:16.
    SDL_Rect usable{0, 0, 540, 1000};
    SDL_GetDisplayUsableBounds(0, &usable);
    const int h = std::max(320, static_cast<int>(static_cast<float>(usable.h) * 0.9f));
    const int w = h * 9 / 16;
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        std::fprintf(stderr, "cannot open the window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        std::fprintf(stderr, "cannot draw into the window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    // Each of the game's textures made and filled as the game's are, then every call drawn.
    std::vector<SDL_Texture*> textures;
    std::vector<Uint8> pixels;
    for (const Draw& d : draws) {
        if (d.texture < 0 || static_cast<size_t>(d.texture) < textures.size()) continue;
        SDL_Texture* t = d.width > 0 && d.height > 0 ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32,
                                                                         SDL_TEXTUREACCESS_STATIC, d.width, d.height)
                                                     : nullptr;
        if (t) {
            pixels.assign(static_cast<size_t>(d.width) * static_cast<size_t>(d.height) * 4, 0x80);
            SDL_UpdateTexture(t, nullptr, pixels.data(), d.width * 4);
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        }
        textures.resize(static_cast<size_t>(d.texture), nullptr);
        textures.push_back(t);
    }
    for (const Draw& d : draws)
        SDL_RenderGeometry(renderer, d.texture >= 0 ? textures[static_cast<size_t>(d.texture)] : nullptr,
                           d.vertices.data(), static_cast<int>(d.vertices.size()), d.indices.data(),
                           static_cast<int>(d.indices.size()));
    SDL_RenderPresent(renderer);
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("first_frame_ns %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fflush(stdout);
    std::_Exit(0);
}
