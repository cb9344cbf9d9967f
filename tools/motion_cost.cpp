// What a stretch of course full of moving parts costs a frame, beside a stretch of still ones.
//
// Two headless games in one process, each with four chunks side by side under a camera: the
// shuttling rafts, rising fountains, swings and tyres of the pond's moving chunks, and four still
// pond chunks of about the same length. No frog: what is weighed is the course itself (tweens,
// kinematic bodies moved every step, their colliders and triggers). The two games take turns in
// short blocks of frames, so a busy machine slows both alike; the medians of each and their ratio
// are printed.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "InTurns.h"
#include "Median.h"
#include "app/Game.h"
#include "platform/assets/AssetLibrary.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"

namespace {

using lhtools::median;


// A camera over four chunks laid end to end from x = 0, each `length` units long.
std::string stretch(const std::vector<std::string>& chunks, float length) {
    std::string s = R"({"entities": [
{"name": "Main Camera", "position": [8, -1, -10], "components": [{"type": "Camera", "orthographicSize": 5}]})";
    for (size_t i = 0; i < chunks.size(); ++i)
        s += ",\n{\"template\": \"" + chunks[i] + "\", \"name\": \"Chunk " + std::to_string(i) +
             "\", \"position\": [" + std::to_string(length * static_cast<float>(i)) + ", 0, 0]}";
    return s + "\n]}";
}

struct Side {
    const char* name;
    std::vector<std::string> chunks;
    std::unique_ptr<lh::Game> game;
    std::vector<double> frameUs;
};

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Frame cost of a stretch of moving course parts beside a stretch of still ones."};
    int rounds = 200;
    int block = 60;
    app.add_option("--rounds", rounds, "turns each side takes");
    app.add_option("--block", block, "frames in one turn");
    CLI11_PARSE(app, argc, argv);
    if (rounds <= 0 || block <= 0) {
        std::fprintf(stderr, "rounds and block must be positive\n");
        return 2;
    }

    lh::debugLog::setQuiet(true);
    const auto dataDir = std::filesystem::temp_directory_path() / "lilyhop-motion-cost";
    std::filesystem::remove_all(dataDir);

    Side sides[] = {
        {"moving", {"chunks/pond/rafts", "chunks/pond/fountains", "chunks/pond/swings", "chunks/pond/tyres"}, {}, {}},
        {"still", {"chunks/pond/logs", "chunks/pond/stumps", "chunks/pond/steppingStones", "chunks/pond/lilies"}, {}, {}},
    };
    for (Side& side : sides) {
        lh::EngineOptions options;
        options.headless = true;
        options.dataDir = (dataDir / side.name).string();
        side.game = std::make_unique<lh::Game>(options);
        side.game->loadProject();
        lh::Scene& scene = side.game->scene();
        side.game->services().assets->loadSceneText(scene, stretch(side.chunks, 13), std::string(side.name) + ".json");
        // Past the first frames' start-up work and the first round of every motion.
        for (int i = 0; i < 600; ++i)
            side.game->engine().frame();
    }

    lhtools::timeFramesInTurns(sides, rounds, block);

    double cost[2];
    for (int i = 0; i < 2; ++i) {
        Side& side = sides[i];
        cost[i] = median(side.frameUs);
        const lh::PhysicsWorld::Counts c = side.game->services().physics->counts();
        std::printf("%-6s (%s, %s, %s, %s): median %.2f us a frame; %zu bodies walked, %zu colliders walked\n",
                    side.name, side.chunks[0].c_str(), side.chunks[1].c_str(), side.chunks[2].c_str(),
                    side.chunks[3].c_str(), cost[i], c.liveBodies, c.liveColliders);
    }
    std::printf("moving / still: %.2f\n", cost[1] > 0 ? cost[0] / cost[1] : 0.0);
    for (Side& side : sides)
        side.game.reset();
    std::filesystem::remove_all(dataDir);
    return 0;
}
