// lilyhop: plays the game in a window, or headless for tests, tools and soak runs.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>

#include "app/Game.h"
#include "platform/assets/AssetLibrary.h"
#include "platform/core/Log.h"
#include "platform/scene/ProgramState.h"
#include "platform/storage/CacheDir.h"
#include "services/GetTimeFromServer.h"

// Exits with 0 on success, 2 when loading throws a LoadError, and 1 for another exception or a
// screenshot that can't be written. The argument parser has exit codes of its own.
int main(int argc, char** argv) {
    CLI::App app{"Lilyhop: pull the slingshot, let go, hop across the pond."};
    lh::EngineOptions options;
    options.headless = false;
    uint64_t frames = 0;
    bool report = false;
    std::string screenshot;
    std::string autoplay;
    bool noCache = false;
    bool firstFrameTime = false;
    app.add_flag("--headless", options.headless, "no window, no sound device, fixed 1/60 s frames");
    app.add_option("--frames", frames, "stop after N frames");
    app.add_option("--seed", options.seed, "seed of the shared random source");
    app.add_option("--data-dir", options.dataDir, "where the save file and the settings live");
    app.add_flag("--report", report, "print a JSON summary on exit");
    app.add_option("--screenshot", screenshot, "write the last frame as PNG");
    // The value may be left out, so an empty string doesn't tell whether the option was given; the
    // option's count does, and the string only chooses the steady variant.
    CLI::Option* autoplayOption =
        app.add_option("--autoplay", autoplay, "the built-in player plays; \"steady\": without a hand's error")
            ->expected(0, 1)
            ->check(CLI::IsMember({"steady"}));
    app.add_option("--wave", options.waveFile, "headless: write the sound mix to a WAV file");
    app.add_option("--assets", options.assetDir, "asset directory (default: the one the build came from)");
    app.add_option("--cache-dir", options.cacheDir, "where rendered sounds and pictures are kept between runs");
#ifdef LILYHOP_PRERENDERED_DIR
    // Set before parsing, so the command line option below can still replace the built-in
    // directory.
    options.prerenderedDir = LILYHOP_PRERENDERED_DIR;
#endif
    app.add_option("--prerendered-dir", options.prerenderedDir, "sounds rendered when the game was built (read only)");
    app.add_flag("--no-cache", noCache, "render every sound and picture afresh, keep nothing");
    app.add_flag("--first-frame-time", firstFrameTime,
                 "print the monotonic clock once the first frame is shown, and end at once (start-up benchmarks)");
    std::string monthUrl;
    app.add_option("--month-url", monthUrl, "root of the month service for this run (https only), instead of the build's host")
        ->check([](const std::string& url) {
            // A CLI11 check accepts by returning an empty string and refuses by returning the
            // message to show.
            return url.rfind("https://", 0) == 0 ? std::string() : std::string("the month service is reached over https only");
        });
    app.add_option("--ca-file", options.httpCaFile, "PEM certificate trusted by the HTTP client besides the system's")
        ->check(CLI::ExistingFile);
    // Returns from main on a bad argument and also after printing the help, before any engine
    // exists.
    CLI11_PARSE(app, argc, argv);
    if (!screenshot.empty()) {
        // Offscreen drawing is asked for only when headless; with a window it stays off and just
        // the last frame is kept.
        options.offscreen = options.headless;
        options.keepLastFrame = true;
    }
    // This wins over directories named on the command line: both are cleared. The default cache
    // directory is filled in only when none was given.
    if (noCache) {
        options.cacheDir.clear();
        options.prerenderedDir.clear();
    } else if (options.cacheDir.empty()) {
        options.cacheDir = lh::CacheDir::defaultDir();
    }

    try {
        lh::Game game(options);
        // Put in the shared program state before load, so the address is already there when the
        // scene is loaded.
        game.services().state->get<lh::MonthServiceAddress>().root = monthUrl;
        game.load();
        if (autoplayOption->count() > 0) game.enableAutoplay(autoplay == "steady");
        if (firstFrameTime)
            game.engine().addFrameObserver([](uint64_t) {
                timespec now{};
                clock_gettime(CLOCK_MONOTONIC, &now);
                // One number in nanoseconds: 12 s and 5 ns print as 12000000005. Widening the
                // seconds to long long first keeps the product from overflowing where time_t is
                // narrow.
                std::printf("first_frame_ns %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
                // _Exit doesn't promise to flush stdio buffers, so without this the line could be
                // lost when the output is a pipe.
                std::fflush(stdout);
                // Only the time to the first frame is wanted: no tear-down, no save.
                std::_Exit(0);
            });
        game.run(frames);
        // A failed screenshot ends the program here, before the report is printed.
        if (!screenshot.empty() && !game.engine().screenshot(screenshot)) {
            std::fprintf(stderr, "could not write the screenshot %s\n", screenshot.c_str());
            return 1;
        }
        if (report) std::printf("%s\n", game.report().toJson().c_str());
    } catch (const lh::LoadError& e) {
        // The game is local to the try block, so it has already been destroyed when a handler
        // prints its message.
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        // Not a fault of the data (those are LoadErrors), but still one line, never an abort.
        std::fprintf(stderr, "lilyhop: %s\n", e.what());
        return 1;
    }
    return 0;
}
