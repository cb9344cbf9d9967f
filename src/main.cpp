// lilyhop: plays the game in a window, or headless for tests, tools and soak runs.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <optional>
#include <vector>

#include "BuildSettings.h"
#include "pilot/PilotedGame.h"
#include "pilot/Replay.h"
#include "pilot/ReplayPlayer.h"
#include "pilot/ReplayRecorder.h"
#include "platform/assets/AssetLibrary.h"
#include "platform/core/Log.h"
#include "platform/render/Renderer.h"
#include "platform/scene/ProgramState.h"
#include "platform/storage/CacheDir.h"
#include "platform/storage/Storage.h"
#include "services/GetTimeFromServer.h"
#include "state/DailyCourse.h"
#include "state/DebugKeys.h"
#ifdef __EMSCRIPTEN__
#include <charconv>
#include <memory>

#include "app/PageProbe.h"
#include "platform/ads/AdService.h"
#include "platform/input/Input.h"
#include "platform/render/Window.h"
#include "platform/web/Browser.h"
#endif

#ifdef __EMSCRIPTEN__
namespace {

// The play area on the page: the canvas's place, and the drawable's pixels per CSS pixel.
lh::PageMapping pageMapping(lh::PilotedGame& game) {
    lh::PageMapping map;
    lh::Window* window = game.engine().window();
    if (!window) return map;
    const lh::PixelSize drawable = window->drawableSize();
    map.area = window->playArea();
    if (auto rect = lh::browser::canvasPageRect(); rect && drawable.width > 0) {
        map.left = rect->left;
        map.top = rect->top;
        map.cssPerPixel = rect->width / drawable.width;
    }
    return map;
}

// In a page the address carries the options (`?autoplay=1`, `?autoplay=steady`, `?seed=N`), the
// saved game is loaded from the browser's storage before the game starts, and the browser runs
// the frames after main has returned.
int runInBrowser(lh::EngineOptions options) {
    options.headless = false;
    // The sounds and pictures rendered at the first visit are kept in the browser's storage too,
    // so the next visit starts without making them again.
    options.cacheDir = "/lilyhop-cache";
    options.prerenderedDir.clear();
    if (auto seed = lh::browser::queryParameter("seed")) {
        uint64_t value = 0;
        auto [end, ec] = std::from_chars(seed->data(), seed->data() + seed->size(), value);
        if (ec == std::errc() && end == seed->data() + seed->size())
            options.seed = value;
        else
            std::fprintf(stderr, "lilyhop: ?seed=%s is not a whole number; playing seed %llu\n", seed->c_str(),
                         static_cast<unsigned long long>(options.seed));
    }
    const std::optional<std::string> autoplay = lh::browser::queryParameter("autoplay");
    const bool autoplayOn = autoplay && *autoplay != "0" && *autoplay != "false";
    const bool steady = autoplay && *autoplay == "steady";
    options.dataDir = lh::Storage::defaultDataDir();
    lh::browser::mountStorage({options.dataDir, options.cacheDir}, [options, autoplayOn, steady] {
        // Lives as long as the page: the browser calls its frames from now on.
        static std::unique_ptr<lh::PilotedGame> game;
        try {
            std::vector<lh::Replay::StartFile> startFiles = lh::ReplayRecorder::readStartFiles(options.dataDir);
            game = std::make_unique<lh::PilotedGame>(options);
            // `?daily=YYYYMMDD` plays that day's course; the DAILY button plays today's.
            if (auto daily = lh::browser::queryParameter("daily"); daily && lh::parseDailyDate(*daily))
                game->playDaily(lh::parseDailyDate(*daily));
            game->load();
            game->enableRecording(std::move(startFiles));
            if (autoplayOn) game->enableAutoplay(steady);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "lilyhop: %s\n", e.what());
            game.reset();
            return;
        }
        // Read-only views for the page's own tests and tools: the run report, and whether
        // every save has reached the browser's storage.
        lh::browser::expose("report", [] { return game ? game->report().toJson() : std::string("null"); });
        lh::browser::expose("frames", [] { return std::to_string(game ? game->engine().frameCount() : 0); });
        lh::browser::expose("storageSettled", [] { return std::string(lh::browser::storageSettled() ? "1" : "0"); });
        // Where the slingshot's ball and the buttons are, in the play area and on the page, so a
        // test can take hold of them with a finger as a player would.
        lh::browser::expose("ball", [] {
            if (!game) return std::string("null");
            return lh::pageProbe::ball(game->scene(), pageMapping(*game));
        });
        // Where the game read the pointer last, on the page: a finger must be read where it is.
        lh::browser::expose("pointer", [] {
            if (!game) return std::string("null");
            const lh::PageMapping map = pageMapping(*game);
            const lh::Vec2 at = game->services().input->pointerPosition();
            // With the play area's place on the page, so a test can aim at its corners.
            return "{\"pageX\":" + std::to_string(map.pageX(at.x)) + ",\"pageY\":" + std::to_string(map.pageY(at.y)) +
                   ",\"areaLeft\":" + std::to_string(map.pageX(0)) + ",\"areaTop\":" +
                   std::to_string(map.pageY(static_cast<float>(map.area.h))) +
                   ",\"areaWidth\":" + std::to_string(map.area.w * map.cssPerPixel) +
                   ",\"areaHeight\":" + std::to_string(map.area.h * map.cssPerPixel) + "}";
        });
        lh::browser::expose("screen", [] {
            if (!game) return std::string("null");
            const lh::Services& s = game->services();
            return lh::pageProbe::screen(game->scene(), *s.canvas, s.settings, s.ads && s.ads->isShowing(),
                                         pageMapping(*game));
        });
        game->run(0);
    });
    return 0;
}

}  // namespace
#endif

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
    std::string replayFile;
    std::string recordFile;
    bool debugKeys = false;
    app.add_flag("--headless", options.headless, "no window, no sound device, fixed 1/60 s frames");
    app.add_option("--frames", frames, "stop after N frames");
    app.add_option("--seed", options.seed, "seed of the shared random source");
    app.add_option("--data-dir", options.dataDir, "where the save file and the settings live");
    app.add_flag("--report", report, "print a JSON summary on exit");
    app.add_option("--screenshot", screenshot, "write the last frame as PNG");
    CLI::Option* seedOption = app.get_option("--seed");
    CLI::Option* dataDirOption = app.get_option("--data-dir");
    CLI::Option* autoplayOption =
        app.add_option("--autoplay", autoplay, "the built-in player plays; \"steady\": without a hand's error")
            ->expected(0, 1)
            ->check(CLI::IsMember({"steady"}));
    app.add_option("--wave", options.waveFile, "headless: write the sound mix to a WAV file");
    app.add_option("--assets", options.assetDir, "asset directory (default: the one the build came from)");
    app.add_option("--cache-dir", options.cacheDir, "where rendered sounds and pictures are kept between runs");
#ifdef LILYHOP_PRERENDERED_DIR
    options.prerenderedDir = LILYHOP_PRERENDERED_DIR;
#endif
    app.add_option("--prerendered-dir", options.prerenderedDir,
                   "sounds and first-frame pictures made when the game was built (read only)");
    app.add_flag("--no-cache", noCache, "render every sound and picture afresh, keep nothing");
    app.add_flag("--first-frame-time", firstFrameTime,
                 "print the monotonic clock once the first frame is shown, and end at once (start-up benchmarks)");
    std::string monthUrl;
    app.add_option("--month-url", monthUrl, "root of the month service for this run (https only), instead of the build's host")
        ->check([](const std::string& url) {
            return url.rfind("https://", 0) == 0 ? std::string() : std::string("the month service is reached over https only");
        });
    app.add_option("--ca-file", options.httpCaFile, "PEM certificate trusted by the HTTP client besides the system's")
        ->check(CLI::ExistingFile);
    CLI::Option* recordOption =
        app.add_option("--record", recordFile, "also keep this run's replay in FILE (a bug report)");
    CLI::Option* debugKeysOption = app.add_flag(
        "--debug-keys", debugKeys, "space places a chunk, E sets the high score to 0 and saves (course building)");
    CLI::Option* replayOption =
        app.add_option("--replay", replayFile, "play the run recorded in FILE again (its own seed, data and input)")
            ->excludes(seedOption, dataDirOption, autoplayOption, recordOption, debugKeysOption);
    std::string dailyText;
    app.add_option("--daily", dailyText, "play the daily course of DATE (YYYYMMDD, a day in UTC)")
        ->excludes(replayOption)
        ->check([](const std::string& text) {
            return lh::parseDailyDate(text) ? std::string() : std::string("the day is written YYYYMMDD, as 20270103");
        });
    CLI11_PARSE(app, argc, argv);
#ifdef __EMSCRIPTEN__
    return runInBrowser(options);
#endif
    if (!screenshot.empty()) {
        options.offscreen = options.headless;
        options.keepLastFrame = true;
    }
    if (noCache) {
        options.cacheDir.clear();
        options.prerenderedDir.clear();
    } else if (options.cacheDir.empty()) {
        options.cacheDir = lh::CacheDir::defaultDir();
    }

    // A replay brings everything its run took from outside, and plays against a data directory
    // of its own, so watching one never changes the player's progress.
    std::optional<lh::Replay> replay;
    std::optional<lh::ScratchDataDir> replayData;
    if (!replayFile.empty()) {
        try {
            replay = lh::Replay::readFile(replayFile);
        } catch (const lh::ReplayError& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 2;
        }
        if (replay->gameVersion != lh::build::versionText) {
            std::fprintf(stderr, "%s: recorded by version %s of the game, this is version %s\n", replayFile.c_str(),
                         replay->gameVersion.c_str(), lh::build::versionText);
            return 2;
        }
        // Another scene, chunk or tuning gives another run from the same input.
        const std::string assetDir = options.assetDir.empty() ? std::string(lh::build::assetDir) : options.assetDir;
        std::string why;
        const std::optional<std::string> assets = lh::Replay::assetsDigestOf(assetDir, &why);
        if (!assets) {
            std::fprintf(stderr, "%s: the assets to play it with cannot be read: %s\n", replayFile.c_str(), why.c_str());
            return 2;
        }
        if (replay->assetsDigest.empty()) {
            std::fprintf(stderr, "%s: the replay does not say which assets it was recorded with\n", replayFile.c_str());
            return 2;
        }
        if (replay->assetsDigest != *assets) {
            std::fprintf(stderr, "%s: recorded with assets %s, but %s holds assets %s (--assets names the folder)\n",
                         replayFile.c_str(), lh::Replay::hexDigest(replay->assetsDigest).c_str(), assetDir.c_str(),
                         lh::Replay::hexDigest(*assets).c_str());
            return 2;
        }
        if (replay->frameCount == 0) {
            // No frames to play: a frame count of 0 would mean playing on until the window closes.
            std::fprintf(stderr, "%s: the run it records has no frames\n", replayFile.c_str());
            return 2;
        }
        options.seed = replay->seed;
        options.screenWidth = replay->screen.width;
        options.screenHeight = replay->screen.height;
        options.windowAtScreenSize = !options.headless;
        frames = frames > 0 ? std::min<uint64_t>(frames, replay->frameCount) : replay->frameCount;
    }

    try {
        if (replay) {
            replayData.emplace(*replay);
            options.dataDir = replayData->path();
        } else if (options.dataDir.empty()) {
            options.dataDir = lh::Storage::defaultDataDir();
        }
        std::vector<lh::Replay::StartFile> startFiles;
        if (!replay) startFiles = lh::ReplayRecorder::readStartFiles(options.dataDir);
        lh::PilotedGame game(options);
        game.services().state->get<lh::MonthServiceAddress>().root = monthUrl;
        game.services().state->get<lh::DebugKeys>().enabled = replay ? replay->debugKeys : debugKeys;
        if (!dailyText.empty()) game.playDaily(lh::parseDailyDate(dailyText));
        game.load();
        if (replay)
            game.startReplay(*replay);
        else
            game.enableRecording(std::move(startFiles), recordFile);
        if (autoplayOption->count() > 0) game.enableAutoplay(autoplay == "steady");
        if (firstFrameTime && game.services().renderer) game.services().renderer->setDrawLogging(true);
        if (firstFrameTime)
            game.engine().addFrameObserver([&game](uint64_t) {
                timespec now{};
                clock_gettime(CLOCK_MONOTONIC, &now);
                std::printf("first_frame_ns %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
                // What the frame asked of SDL, for a bare program to draw as much.
                if (game.services().renderer) std::fputs(game.services().renderer->drawLog().c_str(), stdout);
                std::fflush(stdout);
                // The next start finds the rasters this one made, as after a run played on.
                if (game.services().renderer) game.services().renderer->finishRasterCacheWrites();
                // Only the time to the first frame is wanted: no tear-down, no save.
                std::_Exit(0);
            });
        game.run(frames);
        if (!screenshot.empty() && !game.engine().screenshot(screenshot)) {
            std::fprintf(stderr, "could not write the screenshot %s\n", screenshot.c_str());
            return 1;
        }
        if (report) std::printf("%s\n", game.report().toJson().c_str());
    } catch (const lh::LoadError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        // Not a fault of the data (those are LoadErrors), but still one line, never an abort.
        std::fprintf(stderr, "lilyhop: %s\n", e.what());
        return 1;
    }
    return 0;
}
