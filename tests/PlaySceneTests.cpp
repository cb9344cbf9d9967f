// The real play scene, headless: it loads, and the built-in player can chain jumps through it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "TempDir.h"
#include "app/RunStats.h"
#include "frog/PlayerScript.h"
#include "pilot/Autoplayer.h"
#include "pilot/PilotedGame.h"
#include "platform/audio/CaptureAudio.h"
#include "platform/audio/WavFile.h"
#include "platform/render/Camera.h"
#include "platform/render/FrameImage.h"
#include "platform/render/PlayArea.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"
#include "screens/SettingsBehaviorScript.h"

namespace lh {
namespace {

TEST(PlayScene, AFirstStartDrawsItsFirstFrameWithTheBuildsRastersOrMakesTheSameItself) {
#ifndef LILYHOP_PRERENDERED_DIR
    GTEST_SKIP() << "built without the tools, so without prerendered entries";
#else
    namespace fs = std::filesystem;
    // The headless play area, as a window of that size would show it: one of the build's sizes.
    auto firstFrame = [](const std::string& prerendered, const fs::path& cache) {
        test::TempDir data("first-start");
        EngineOptions o;
        o.headless = true;
        o.offscreen = true;
        o.keepLastFrame = true;
        o.dataDir = data.string();
        o.cacheDir = cache.string();
        o.prerenderedDir = prerendered;
        PilotedGame game(o);
        game.load();
        game.run(1);
        return *game.services().renderer->capture();
    };
    auto rastersIn = [](const fs::path& dir) {
        int n = 0;
        for (const auto& f : fs::directory_iterator(dir)) n += f.path().filename().string().starts_with("raster-");
        return n;
    };
    test::TempDir withBuild("cache"), without("cache");
    const FrameImage built = firstFrame(LILYHOP_PRERENDERED_DIR, withBuild.path());
    EXPECT_EQ(rastersIn(withBuild), 0) << "every picture of the first frame came from the build";
    const FrameImage made = firstFrame((without / "no-such-folder").string(), without.path());
    EXPECT_GT(rastersIn(without), 0);
    EXPECT_EQ(built.size, made.size);
    EXPECT_TRUE(built.rgba == made.rgba) << "the build's rasters are the ones the game would make";
#endif
}

TEST(PlayScene, AutoplayerChainsJumps) {
    test::TempDir dir("play");
    EngineOptions o;
    o.headless = true;
    o.dataDir = dir.string();
    o.seed = 1;
    {
        PilotedGame game(o);
        game.load();
        ASSERT_NE(game.scene().find<PlayerScript>(), nullptr);
        game.enableAutoplay();
        game.run(1800);
        const RunStats& s = game.stats();
        EXPECT_GE(s.jumps, 5) << "half a minute of play";
        EXPECT_GE(s.landings, s.jumps - 1);
        EXPECT_LE(s.landings, s.jumps);
    }
}

TEST(PlayScene, ASteadyAutoplayerLandsEveryHopAndPlaysOtherwiseThanAHand) {
    for (uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        auto play = [&](bool steady) {
            test::TempDir dir("steady");
            EngineOptions o;
            o.headless = true;
            o.dataDir = dir.string();
            o.seed = seed;
            PilotedGame game(o);
            game.load();
            game.enableAutoplay(steady);
            game.run(6000);
            // The run may stop with the frog in the air: let that last hop come down.
            for (int i = 0; i < 300 && game.stats().landings < game.stats().jumps; ++i)
                game.run(game.engine().frameCount() + 1);
            const PlayerScript* player = game.scene().find<PlayerScript>();
            EXPECT_NE(player, nullptr);
            return std::make_pair(game.stats(), player ? player->entity().position() : Vec3{});
        };
        const auto [steady, steadyAt] = play(true);
        EXPECT_GE(steady.jumps, 30) << "a hundred seconds of play";
        EXPECT_EQ(steady.landings, steady.jumps);
        EXPECT_EQ(steady.deaths, 0);
        EXPECT_GT(steady.flies, 0) << "flies on the way are caught";
        const auto [hand, handAt] = play(false);
        EXPECT_NE(steadyAt.x, handAt.x) << "the hand's error must have moved the frog elsewhere";
    }
}

TEST(PlayScene, TheMixOfPlayStaysBelowFullScale) {
    // Landings stack a thud, the points and a combo on the theme. The mix must have room for
    // them: the output limiter is a safety net, and a mix that leans on it squashes every hop.
    // Nor may it click.
    std::string why;
    if (!CaptureAudio::open({}, &why)) GTEST_SKIP() << "no OpenAL loopback device to capture the mix: " << why;
    for (uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        test::TempDir dir("mix");
        EngineOptions o;
        o.headless = true;
        o.dataDir = dir.string();
        o.seed = seed;
        o.waveFile = (dir / "mix.wav").string();
        {
            PilotedGame game(o);
            game.load();
            game.enableAutoplay();
            game.run(60 * 60);
        }
        auto wav = readWav(o.waveFile, &why);
        ASSERT_TRUE(wav) << why;
        ASSERT_GT(wav->samples.size(), 44100u * 59);
        float peak = 0, step = 0;
        for (size_t i = 0; i < wav->samples.size(); ++i) {
            peak = std::max(peak, std::fabs(wav->samples[i]));
            if (i > 0) step = std::max(step, std::fabs(wav->samples[i] - wav->samples[i - 1]));
        }
        EXPECT_LT(peak, 0.89f) << "1 dB below full scale";
        EXPECT_GT(peak, 0.3f) << "the game is heard";
        // A click is a step the speaker cannot follow: none, not even where a death or a catch
        // starts several sounds at once.
        EXPECT_LE(step, 0.1f) << "no click";
    }
}

// A window wider than the play area (a phone on its side, a desktop window) shows the world
// beside the portrait strip, dimmed: the sky, the hills and the clouds go on to its edges, with
// the view mirrored too, and nowhere beside the strip is the plain background or black.
TEST(PlayScene, BesideThePlayAreaTheSkyGoesOnToTheWindowsEdges) {
    const struct { int w, h; } screens[] = {{844, 390}, {960, 540}, {1280, 360}};
    for (const auto& screen : screens) {
        for (bool flip : {false, true}) {
            SCOPED_TRACE(std::to_string(screen.w) + "x" + std::to_string(screen.h) + (flip ? " mirrored" : ""));
            test::TempDir dir("beside");
            EngineOptions o;
            o.headless = true;
            o.offscreen = true;
            o.dataDir = dir.string();
            o.screenWidth = screen.w;
            o.screenHeight = screen.h;
            PilotedGame game(o);
            game.load();
            game.run(90);
            if (flip) {
                auto* settings = game.scene().find<SettingsBehaviorScript>();
                ASSERT_NE(settings, nullptr);
                settings->FLIPToggle();
            }
            // A background no picture of the game has: wherever nothing is drawn, it shows.
            Camera* cam = game.scene().find<Camera>();
            ASSERT_NE(cam, nullptr);
            cam->backgroundColor = Color::rgba8(0xFF, 0x00, 0xFF);
            game.run(game.engine().frameCount() + 2);
            const std::optional<FrameImage> img = game.services().renderer->captureOutput();
            ASSERT_TRUE(img.has_value());
            ASSERT_EQ(img->size.width, screen.w);
            const PixelRect strip = fitPlayArea(screen.w, screen.h);
            ASSERT_GT(strip.x, 0);
            const Color bg = cam->backgroundColor;
            auto near = [](Color c, float r, float g, float b) {
                constexpr float kSlack = 3.0f / 255;
                return std::fabs(c.r - r) < kSlack && std::fabs(c.g - g) < kSlack && std::fabs(c.b - b) < kSlack;
            };
            // What is left beside the strip when nothing is drawn there: the background under
            // the dim, or the black of the bars. A patch of it is two columns side by side with
            // some of it in the upper half (the sky, the clouds and the hills, above the water and
            // the course). The software rasteriser may leave one column between two mirrored
            // tiles uncovered; that hairline is not a patch.
            const float dim = 1 - 120.0f / 255;
            auto plainIn = [&](int x) {
                for (int y = screen.h / 2; y < screen.h; y += 2) {
                    const Color c = img->at(x, y);
                    if (near(c, bg.r * dim, bg.g * dim, bg.b * dim) || near(c, 0, 0, 0)) return true;
                }
                return false;
            };
            std::vector<int> patches;
            for (int x = 0; x + 1 < screen.w; ++x) {
                const bool beside = x + 1 < strip.x || x >= strip.x + strip.w;
                if (beside && plainIn(x) && plainIn(x + 1)) patches.push_back(x);
            }
            EXPECT_TRUE(patches.empty()) << patches.size() << " columns beside the strip show nothing, from column "
                                         << patches.front();
        }
    }
}

// Asks aimThrough for a pull, then flies that pull step by step to check what it promised: it
// passes within reach of the fly, lands near the target and stays clear of the wall. Where no shot
// is expected, the empty result is the whole check.
TEST(Autoplayer, GoesThroughAFlyOnlyOnAShotThatStillLandsAndMeetsNothing) {
    const Vec2 hook{0, 0}, target{3, -0.5f};
    constexpr float g = -9.81f, kMaxPull = 2, kSlack = 0.2f, kReach = 0.3f;
    const auto open = [](Vec2) { return true; };
    // A wall from the ground up to y = 0.6 between hook and target.
    const auto wall = [](Vec2 at) { return !(at.x > 1.4f && at.x < 1.6f && at.y < 0.6f); };
    // At the largest pull the speed is 2.975 × 2 = 5.95, so even a shot straight up climbs only
    // 5.95² / 19.62 = 1.8, to about y = 1.58. The fly at y = 4 comes within reach only from 3.7.
    const struct Case {
        const char* what;
        Vec2 fly;
        std::function<bool(Vec2)> clear;
        bool found;
    } cases[] = {
        {"a fly on a high arc", {1.5f, 1.0f}, open, true},
        {"a fly on a low arc", {1.5f, 0.2f}, open, true},
        {"the low fly behind a wall", {1.5f, 0.2f}, wall, false},
        {"the high fly above the wall", {1.5f, 1.0f}, wall, true},
        {"a fly out of reach above", {1.5f, 4.0f}, open, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto pull = Autoplayer::aimThrough(hook, target, kSlack, c.fly, kReach, g, kMaxPull, c.clear);
        ASSERT_EQ(pull.has_value(), c.found);
        if (!pull) continue;
        // The flight as the kinematics give it, from the line's start beside the hook.
        const float v = 2.975f * pull->length, vx = v * std::cos(pull->angle), vy = v * std::sin(pull->angle);
        const Vec2 start{hook.x + 0.1f, hook.y - 0.225f};
        // If the flight never lands, landX stays 0 and fails the check against the target's x of
        // 3.
        float nearest = 1e9f, landX = 0;
        bool hit = false;
        // The landing is tested first, and only while falling, so the point where the frog comes
        // down counts neither as near the fly nor as a hit. Sampling every 0.005 seconds is why
        // the checks below allow slightly more than kReach and kSlack.
        for (float t = 0; t < 3; t += 0.005f) {
            const Vec2 at{start.x + vx * t, start.y + vy * t + g * t * t / 2};
            if (vy + g * t < 0 && at.y <= target.y) {
                landX = at.x;
                break;
            }
            nearest = std::min(nearest, (at - c.fly).length());
            hit = hit || !c.clear(at);
        }
        EXPECT_LE(nearest, kReach + 0.01f);
        EXPECT_NEAR(landX, target.x, kSlack + 0.02f);
        EXPECT_FALSE(hit) << "the flight meets the wall";
    }
}

}  // namespace
}  // namespace lh
