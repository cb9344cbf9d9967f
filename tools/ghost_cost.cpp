// What the ghost of the day's best costs a frame of the day's run.
//
// A day is played first (the steady autoplayer, recorded) and kept as the day's best. Then two
// games play that day again in one process, the same steady hand from the same save: one with
// the day's record in its data directory, so the ghost hops beside the frog, and one without.
// Both draw every frame with the software renderer (the ghost is a picture: its cost is mostly
// drawing it), unless told --no-draw. The two take turns in short blocks of frames, so a busy
// machine slows both alike; the medians of each and their ratio are printed.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "InTurns.h"
#include "Median.h"
#include "course/DailyRun.h"
#include "pilot/PilotedGame.h"
#include "pilot/ReplayRecorder.h"
#include "platform/core/Log.h"
#include "state/DailyCourse.h"
#include "state/DailyStore.h"

namespace {

namespace fs = std::filesystem;
using lhtools::median;

constexpr lh::DailyDate kDay = 20270103;

lh::EngineOptions optionsIn(const fs::path& dir, bool draw) {
    lh::EngineOptions o;
    o.headless = true;
    o.offscreen = draw;
    o.dataDir = dir.string();
    return o;
}

struct Side {
    const char* name;
    bool ghost;
    std::unique_ptr<lh::PilotedGame> game;
    std::vector<double> frameUs;
};

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Frame cost of the day's run with the ghost of its best beside the same run without."};
    int bestFrames = 12000;
    int rounds = 40;
    int block = 30;
    bool noDraw = false;
    app.add_option("--best-frames", bestFrames, "frames of the run kept as the day's best");
    app.add_option("--rounds", rounds, "turns each side takes");
    app.add_option("--block", block, "frames in one turn");
    app.add_flag("--no-draw", noDraw, "headless without a renderer: the ghost's bookkeeping alone");
    CLI11_PARSE(app, argc, argv);
    if (bestFrames <= 0 || rounds <= 0 || block <= 0) {
        std::fprintf(stderr, "the frame counts must be positive\n");
        return 2;
    }

    lh::debugLog::setQuiet(true);
    const fs::path root = fs::temp_directory_path() / "lilyhop-ghost-cost";
    fs::remove_all(root);
    {
        lh::PilotedGame best(optionsIn(root / "best", false));
        best.playDaily(kDay);
        best.load();
        best.enableRecording(lh::ReplayRecorder::readStartFiles((root / "best").string()));
        best.enableAutoplay(true);
        best.run(static_cast<uint64_t>(bestFrames));
    }
    Side sides[] = {{"ghost", true, {}, {}}, {"none", false, {}, {}}};
    for (Side& side : sides) {
        const fs::path dir = root / side.name;
        fs::copy(root / "best", dir, fs::copy_options::recursive);
        if (!side.ghost) {
            fs::remove_all(dir / lh::DailyStore::kDir);
            fs::remove(dir / lh::DailyStore::kIndexFile);
        }
        side.game = std::make_unique<lh::PilotedGame>(optionsIn(dir, !noDraw));
        side.game->playDaily(kDay);
        side.game->load();
        side.game->enableAutoplay(true);
        // Past the first frames' start-up work.
        for (int i = 0; i < 120; ++i)
            side.game->engine().frame();
    }

    lhtools::timeFramesInTurns(sides, rounds, block);

    double cost[2];
    for (int i = 0; i < 2; ++i) {
        Side& side = sides[i];
        cost[i] = median(side.frameUs);
        const uint64_t shown = lh::dailyState(side.game->services()).ghostFrames;
        std::printf("%-5s median %.2f us a frame over %zu frames%s; the ghost shown in %llu\n", side.name, cost[i],
                    side.frameUs.size(), noDraw ? " (not drawn)" : " (drawn in software)",
                    static_cast<unsigned long long>(shown));
    }
    std::printf("with a ghost / without: %.2f\n", cost[1] > 0 ? cost[0] / cost[1] : 0.0);
    for (Side& side : sides)
        side.game.reset();
    fs::remove_all(root);
    return 0;
}
