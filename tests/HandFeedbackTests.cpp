// The phone answering the hand: buzzes at launches and deaths (not while the sound effects are
// off), the screen held awake while a run is played and let go when it ends or the game pauses.
#include <gtest/gtest.h>

#include <string>

#include "TempDir.h"
#include "app/HandFeedback.h"
#include "app/RunStats.h"
#include "platform/Engine.h"
#include "platform/device/Device.h"
#include "platform/storage/SettingsStore.h"

namespace lh {
namespace {

TEST(HandFeedback, BuzzesAtLaunchesAndDeathsAndHoldsTheScreenWhileARunIsPlayed) {
    test::TempDir dir("hand");
    EngineOptions o;
    o.headless = true;
    o.dataDir = dir.string();
    Engine engine(o);
    Device& device = *engine.services().device;
    HandFeedback feedback;
    RunStats stats;

    using B = Device::Buzz;
    const struct Step {
        const char* what;
        int jumps, deaths;
        int pause;  // -1: no change, 0: back, 1: paused
        int sfx;    // the setting "isSFX" before the frame (1 = off)
        int launchBuzzes, deathBuzzes;
        bool screenOn;
    } steps[] = {
        {"the start screen", 0, 0, -1, 0, 0, 0, false},
        {"the first launch", 1, 0, -1, 0, 1, 0, true},
        {"a frame in flight", 1, 0, -1, 0, 1, 0, true},
        {"paused", 1, 0, 1, 0, 1, 0, false},
        {"back", 1, 0, 0, 0, 1, 0, true},
        {"a second launch", 2, 0, -1, 0, 2, 0, true},
        {"a death", 2, 1, -1, 0, 2, 1, false},
        {"the game-over card", 2, 1, -1, 0, 2, 1, false},
        {"sound effects off, a launch", 3, 1, -1, 1, 2, 1, true},
        {"sound effects off, a death", 3, 2, -1, 1, 2, 1, false},
        {"on again, a launch", 4, 2, -1, 0, 3, 1, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        engine.services().settings->setInt("isSFX", s.sfx);
        stats.jumps = s.jumps;
        stats.deaths = s.deaths;
        if (s.pause >= 0) feedback.paused(engine, s.pause == 1);
        feedback.observe(engine, stats);
        EXPECT_EQ(device.buzzes(B::Launch), s.launchBuzzes);
        EXPECT_EQ(device.buzzes(B::Death), s.deathBuzzes);
        EXPECT_EQ(device.screenKeptOn(), s.screenOn);
    }
}

}  // namespace
}  // namespace lh
