// Proves the course's chunk library passable with the game's own launch.
//
// The library is what the play scene's spawner plays: its seven stages and its opening list.
// For every hop inside every chunk, and for the hop into each chunk from the last platform of
// every chunk the spawner's schedule can place before it, a frog stands on the platform, the
// real input path pulls the anchor's ball (press, drag, let go), the real physics flies it, and
// the frog has to come to rest on the next platform's top. A hop must succeed from the middle
// of the platform and from either side of it, since a frog does not always land in the middle.
// The first guesses come from the aim line (the built-in player's own shot first); a search
// over angles follows, each corrected by where the real flight came down.
//
// For each hop it also measures the good pull: how wide the range of pull lengths is that still
// lands, at the angle where that range is widest. That number is the hop's difficulty: a hard
// chunk is hard because the good pull is narrow, never because a platform is out of reach.
//
// A chunk's optional obstacles (the walls its Variances may switch on) are proved too: every
// combination one roll of each can make, or each alone and all at once when there are too many;
// a failing variant is named with its obstacles. Every fly marker must be a reward some jump
// that still lands can take: a flight whose frog comes within the fly's reach of the marker.
//
// A hop onto a moving part (a shuttling platform, a fountain's column, a swing's seat) must
// land at one of eight release moments spread over one cycle of its motion, since a player
// never waits longer than that: the frog stands on its platform while the real game runs on,
// then pulls, aimed by the aim line at where the part will be when the flight comes down. The
// first landing then rides the part for a full cycle, and fails the chunk if the part carries
// the frog into the water, into a wall or off its top. The hop from a moving part starts where
// and when the landing on it came to rest: the game's next anchor appears there.
//
// Among hazards that keep a clock of their own (a spider's climb, a red chomper's bites, a
// snail's lap, a bee's fright and dive or a fish's leap from the frog's arrival) a hop that no
// pull makes at once may wait for its moment: eight release moments spread over the longest
// of their cycles, the hazards moving in the real game during every flight. And a frog waiting
// on a platform for a whole cycle must not be killed there by one that gives no warning (a
// spider, a red chomper, a fish under the water); a chomper that bites a frog that lingers, a
// startled bee and a snail crawling in sight are seen coming.
//
// The rig flies a hop (Rig.h), the prover decides which hops and shots and what passes
// (Prover.h), the library is read from the data (Library.h); this file is the options and the
// report's frame.
//
// Exit status: 0 when every chunk passes; 1 naming each chunk that cannot be passed or breaks
// the library's limits; 2 when the data does not load at all.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Library.h"
#include "Prover.h"
#include "Rig.h"
#include "app/Game.h"
#include "course/ChunkTemplate.h"
#include "platform/assets/AssetLibrary.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Scene.h"

using namespace chunkcheck;

int main(int argc, char** argv) {
    CLI::App app{"Proves every chunk of the course library passable with the real launch"};
    std::string assetDir, only, picturesDir, stageName;
    bool quick = false, verbose = false;
    app.add_option("--assets", assetDir, "Asset directory (default: the one the build came from)");
    app.add_option("--only", only, "Check only the chunks whose name contains this text");
    app.add_option("--stage", stageName,
                   "Check only this list of the road (\"opening\", or a stage's number): the lists are "
                   "independent, so the whole library can be proved a list at a time, side by side");
    app.add_flag("--quick", quick, "Prove the hops but do not measure the good pull");
    app.add_flag("--verbose", verbose, "Print every flight of the search");
    app.add_option("--pictures", picturesDir, "Write pictures of every chunk as the camera sees it, and stop");
    CLI11_PARSE(app, argc, argv);

    const auto started = std::chrono::steady_clock::now();
    lh::debugLog::setQuiet(true);
    lh::EngineOptions options;
    options.headless = true;
    options.assetDir = assetDir;
    options.dataDir = (std::filesystem::temp_directory_path() / "lilyhop-chunk-checker").string();
    lh::Game game(options);

    Library lib;
    try {
        lib = loadLibrary(game);
    } catch (const lh::LoadError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }

    // Every chunk once, as geometry, in the order of the road.
    game.scene().setBuilder([](lh::Scene&) {});
    game.scene().reloadNow();
    inspectChunks(lib, game.scene());
    const std::vector<Stage>& stages = lib.stages;
    std::vector<const Chunk*> ordered;
    const std::vector<int> order = [&] {
        std::vector<int> o;
        for (int l : lib.road)
            if (std::find(o.begin(), o.end(), l) == o.end()) o.push_back(l);
        return o;
    }();
    for (int l : order)
        for (const Chunk* c : stages[l].chunks)
            if (std::find(ordered.begin(), ordered.end(), c) == ordered.end() &&
                (only.empty() || c->name.find(only) != std::string::npos))
                ordered.push_back(c);

    if (!picturesDir.empty()) {
        takePictures(ordered, lib.setup, picturesDir, assetDir);
        return 0;
    }

    // The chunks that can come right before each list's chunks, from the road.
    std::map<int, ChunkSet> before;
    for (size_t n = 1; n < lib.road.size(); ++n)
        for (const Chunk* p : stages[lib.road[n - 1]].chunks)
            before[lib.road[n]].insert(p);
    // The run starts on a chunk of the first list, where the scene puts the frog.
    for (const lh::EntityTemplate* t : lib.lists[lib.road[0]]->Chunks) {
        Chunk& c = lib.chunks.at(t);
        const lh::Vec2 f = lib.setup.frogStart;
        if (!c.tops.empty() && (f.x < c.tops[0].left || f.x > c.tops[0].right ||
                                std::fabs(f.y - c.tops[0].y - lib.setup.frogHalfHeight) > 1e-3f))
            c.problems.push_back("the play scene's frog at (" + fmt(f.x) + ", " + fmt(f.y) +
                                 ") does not stand on the first platform");
    }

    std::printf("Road: chunk 1 from %s", lib.listName(lib.road[0]).c_str());
    for (size_t n = 1; n < lib.road.size(); ++n)
        if (lib.road[n] != lib.road[n - 1]) std::printf(", %zu %s", n + 1, lib.listName(lib.road[n]).c_str());
    std::printf(
        ", and so on.\nEach hop's good pull: how wide the range of pull lengths that lands is, at its most "
        "forgiving angle (of at most %s); * where the built-in player's own shot misses.\n\n",
        fmt(lib.setup.maxPull).c_str());

    const float g = std::fabs(game.services().physics->generalGravity().y);
    Rig rig(game, lib.setup);
    Prover prover(rig, g, verbose);

    std::vector<std::string> failed;
    std::set<const Chunk*> insideDone;
    if (!stageName.empty()) {
        const std::string wanted = stageName == "opening" ? "opening" : "stage " + stageName;
        const auto at = std::find_if(order.begin(), order.end(), [&](int l) { return lib.listName(l) == wanted; });
        if (at == order.end()) {
            std::fprintf(stderr, "no list \"%s\" on the road\n", stageName.c_str());
            return 2;
        }
        // A chunk whose inside an earlier list proves is proved there: this list takes only
        // its way in, as in a run over every list.
        for (auto l = order.begin(); l != at; ++l)
            for (const Chunk* c : stages[*l].chunks)
                if (only.empty() || c->name.find(only) != std::string::npos) insideDone.insert(c);
    }
    for (int si : order) {
        const Stage& st = stages[si];
        if (!stageName.empty() && st.name != (stageName == "opening" ? "opening" : "stage " + stageName)) continue;
        std::vector<float> stageWindows;
        std::printf("%s (%zu chunks)\n", st.name.c_str(), st.chunks.size());
        for (const Chunk* c : st.chunks) {
            if (!only.empty() && c->name.find(only) == std::string::npos) continue;
            // A chunk in two lists has its inside proved once; its way in, for each list.
            const bool inside = insideDone.insert(c).second;
            const ChunkCheck check =
                checkChunk(prover, *c, {inside, si == lib.road[0], lib.setup.frogStart.x, before[si]}, !quick);
            std::printf("%s\n", reportLine(*c, check, inside, quick).c_str());
            if (!check.failure.empty()) {
                const std::string f = c->name + ": " + check.failure;
                if (std::find(failed.begin(), failed.end(), f) == failed.end()) failed.push_back(f);
                continue;
            }
            for (const HopCheck& h : check.hops)
                stageWindows.push_back(h.window);
            // Every fly of the chunk must be a reward some landing jump can take.
            if (inside) {
                const FlyCheck flies = checkFlies(prover, *c);
                for (const std::string& line : flies.lines)
                    std::printf("%s\n", line.c_str());
                if (!flies.failure.empty()) failed.push_back(c->name + ": " + flies.failure);
            }
            // The optional obstacles a copy of the chunk may have: each variant proved as well,
            // without measuring its good pulls.
            if (!inside) continue;
            for (const Chunk& v : variantsOf(*c, lib.setup.frogHalfWidth)) {
                const ChunkCheck vc =
                    checkChunk(prover, v, {true, si == lib.road[0], lib.setup.frogStart.x, before[si]}, false);
                std::printf("%s\n", reportLine(v, vc, true, true).c_str());
                if (!vc.failure.empty()) failed.push_back(v.name + ": " + vc.failure);
            }
        }
        if (!quick && !stageWindows.empty()) {
            std::sort(stageWindows.begin(), stageWindows.end());
            std::printf("  -- %zu hops: good pull narrowest %.2f, median %.2f\n", stageWindows.size(),
                        stageWindows.front(), stageWindows[stageWindows.size() / 2]);
        }
        std::printf("\n");
    }

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%zu chunks, %d flights, %.1f s\n", lib.chunks.size(), rig.flights(), seconds);
    std::fflush(stdout);
    if (!failed.empty()) {
        for (const std::string& f : failed)
            std::fprintf(stderr, "cannot be passed: %s\n", f.c_str());
        return 1;
    }
    std::printf("every chunk passes\n");
    return 0;
}
