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

}  // namespace
}  // namespace lh
