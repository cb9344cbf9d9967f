// The real play scene, headless: it loads, and the built-in player can chain jumps through it.
#include <gtest/gtest.h>

#include <filesystem>

#include "TempDir.h"
#include "app/Game.h"
#include "app/RunStats.h"
#include "frog/PlayerScript.h"
#include "platform/scene/Scene.h"

namespace lh {
namespace {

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
        const auto [hand, handAt] = play(false);
        EXPECT_NE(steadyAt.x, handAt.x) << "the hand's error must have moved the frog elsewhere";
    }
}

}  // namespace
}  // namespace lh
