// lilyhop_prerender: makes, once when the game is built, what its very first start would otherwise
// make before showing anything: the sound table rendered from its recipes, and the rasters of the
// pictures the first frame shows, for each play-area size given.
//
//   lilyhop_prerender OUT_DIR --data-dir SCRATCH --size 540x960 --size 518x921 ...
//
// Every entry goes into OUT_DIR exactly as the game's own cache keeps it (named by what made it:
// a recipe and the synthesiser, a picture's text, its width and the rasteriser), so the game finds
// them by the same lookup and a window of another size simply misses and rasterises. The first
// frame is drawn offscreen at each size, which asks for the same pictures at the same widths as a
// window whose play area has that size.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <optional>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Game.h"
#include "platform/assets/AssetLibrary.h"

namespace {

struct Size {
    int width = 0;
    int height = 0;
};

/// "540x960"; nullopt for anything else or a side outside 16..8192.
std::optional<Size> parseSize(const std::string& text) {
    Size s;
    char x = 0;
    char rest = 0;
    if (std::sscanf(text.c_str(), "%d%c%d%c", &s.width, &x, &s.height, &rest) != 3 || x != 'x') return std::nullopt;
    if (s.width < 16 || s.height < 16 || s.width > 8192 || s.height > 8192) return std::nullopt;
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Renders the sound table and the first frame's pictures into a folder the game reads"};
    std::string outDir;
    std::string dataDir;
    std::string assetDir;
    std::vector<std::string> sizes;
    app.add_option("outdir", outDir, "the folder to fill (the game's prerendered folder)")->required();
    app.add_option("--data-dir", dataDir, "a scratch data directory for the runs")->required();
    app.add_option("--assets", assetDir, "asset directory (default: the one the build came from)");
    app.add_option("--size", sizes, "a play area to draw the first frame at, WIDTHxHEIGHT")->required();
    CLI11_PARSE(app, argc, argv);

    std::vector<Size> plays;
    for (const std::string& text : sizes) {
        std::optional<Size> s = parseSize(text);
        if (!s) {
            std::fprintf(stderr, "--size %s: expected WIDTHxHEIGHT, each side from 16 to 8192\n", text.c_str());
            return 2;
        }
        plays.push_back(*s);
    }
    try {
        for (const Size& s : plays) {
            // A fresh data directory for every size: each draws the very first start's frame.
            std::error_code ec;
            std::filesystem::remove_all(dataDir, ec);
            lh::EngineOptions options;
            options.headless = true;
            options.offscreen = true;
            options.keepLastFrame = true;
            options.screenWidth = s.width;
            options.screenHeight = s.height;
            options.assetDir = assetDir;
            options.dataDir = dataDir;
            options.cacheDir = outDir;
            lh::Game game(options);
            game.load();
            game.run(1);
        }
    } catch (const lh::LoadError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lilyhop_prerender: %s\n", e.what());
        return 1;
    }
    return 0;
}
