// The real play scene, headless: it loads, and the built-in player can chain jumps through it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#include "TempDir.h"
#include "app/Autoplayer.h"
#include "app/Game.h"
#include "app/RunStats.h"
#include "platform/audio/CaptureAudio.h"
#include "platform/audio/WavFile.h"
#include "platform/render/FrameImage.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Services.h"
#include "frog/PlayerScript.h"
#include "platform/scene/Scene.h"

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
        Game game(o);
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
        Game game(o);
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
            Game game(o);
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
            Game game(o);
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

TEST(Autoplayer, GoesThroughAFlyOnlyOnAShotThatStillLandsAndMeetsNothing) {
    const Vec2 hook{0, 0}, target{3, -0.5f};
    constexpr float g = -9.81f, kMaxPull = 2, kSlack = 0.2f, kReach = 0.3f;
    const auto open = [](Vec2) { return true; };
    // A wall from the ground up to y = 0.6 between hook and target.
    const auto wall = [](Vec2 at) { return !(at.x > 1.4f && at.x < 1.6f && at.y < 0.6f); };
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
        float nearest = 1e9f, landX = 0;
        bool hit = false;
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
