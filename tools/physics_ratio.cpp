// Weighs the game's fixed step against the physics library's own step of the same world.
//
// One autoplay run. At evenly spaced moments, for a window of fixed steps, each game step is timed
// and right after it one step of a bare world of the library built from a snapshot of the game's
// physics population (bodies, shapes, layers, triggers, the spring, who is awake) as it stood just
// before that step. The two sides alternate, so a busy machine slows both alike. Prints the
// medians of both, their ratio, and how the fixed step's cost at the end of the run compares with
// its start. Every other step of a window also times the library's own step inside the game's
// world (the world as the run has grown it), printed beside the rebuilt one: the steps that
// time it are left out of the game's median, the clock's reads being no part of the game. The
// whole headless frame (the autoplayer's time aside, as the game's report counts it) is weighed
// against the same bare step. The steps that time the library also time each part of the game's
// step around it, printed as medians: where the cost above the library lies.
//
// Exit status: 0 when the game's fixed step costs at most `--limit` times the bare step.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <memory>
#include <vector>

#include "Median.h"
#include "pilot/PilotedGame.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsSnapshot.h"
#include "platform/physics/PhysicsWorld.h"

namespace {

using lhtools::median;

using Clock = std::chrono::steady_clock;

double micros(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

// One moment of the run: its population and the paired timings taken from it.
struct Moment {
    uint64_t frame = 0;
    size_t bodies = 0;
    size_t shapes = 0;
    std::vector<double> game;
    std::vector<double> bare;
    std::vector<double> inPlace;
    std::vector<lh::PhysicsWorld::StepParts> parts;
    int steps = 0;
};

// Every fixed step of the run, with the frame it ran in, for the late/early comparison.
struct StepTime {
    uint64_t frame;
    double us;
};

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"The game's fixed step against a bare physics step of the same world, over one autoplay run."};
    uint64_t frames = 216000;
    int moments = 100;
    int window = 60;
    uint64_t seed = 1;
    double limit = 1.5;
    bool perMoment = false;
    app.add_option("--frames", frames, "frames of autoplay");
    app.add_option("--moments", moments, "snapshots taken, evenly spread over the run");
    app.add_option("--window", window, "paired steps timed after each snapshot");
    app.add_option("--seed", seed, "seed of the run");
    app.add_option("--limit", limit, "the highest ratio that passes");
    app.add_flag("--per-moment", perMoment, "print a line per snapshot");
    CLI11_PARSE(app, argc, argv);
    if (frames == 0 || moments <= 0 || window <= 0) {
        std::fprintf(stderr, "frames, moments and window must be positive\n");
        return 2;
    }

    lh::debugLog::setQuiet(true);
    lh::EngineOptions options;
    options.headless = true;
    options.seed = seed;
    const auto dataDir = std::filesystem::temp_directory_path() / "lilyhop-physics-ratio";
    std::filesystem::remove_all(dataDir);
    options.dataDir = dataDir.string();

    std::vector<Moment> taken;
    std::vector<StepTime> steps;
    std::vector<float> frameMillis;
    lh::PhysicsWorld::Counts end;
    steps.reserve(frames * 5 / 6 + 8);
    {
        lh::PilotedGame game(options);
        game.load();
        game.enableAutoplay();
        lh::Engine& engine = game.engine();
        lh::PhysicsWorld& physics = *game.services().physics;

        const uint64_t every = std::max<uint64_t>(1, frames / static_cast<uint64_t>(moments));
        // The bare world of the game's state after its last step, already stepped once (its first
        // step finds the contacts the game's world has): the next bare step timed is that of the
        // game's next step, with the same bodies awake. A snapshot stepped on for long drifts: its
        // bodies fall asleep where the game keeps the frog and the ball awake.
        std::unique_ptr<lh::BarePhysicsWorld> bare;
        auto prepare = [&] {
            bare = std::make_unique<lh::BarePhysicsWorld>(physics.snapshot());
            bare->step();
        };
        Moment* current = nullptr;
        engine.setFixedStepObserver([&](std::chrono::nanoseconds took) {
            const double us = micros(took);
            const bool timedInside = (current && current->steps % 2 == 1);
            physics.setTimingLibraryStep(false);
            if (!timedInside) steps.push_back({engine.frameCount(), us});
            if (!current) return;
            if (timedInside) {
                current->inPlace.push_back(physics.lastLibraryStepMicros());
                current->parts.push_back(physics.lastStepParts());
            } else {
                current->game.push_back(us);
            }
            const auto begin = Clock::now();
            bare->step();
            current->bare.push_back(micros(Clock::now() - begin));
            if (++current->steps >= window) {
                current = nullptr;
                bare.reset();
                return;
            }
            prepare();
            physics.setTimingLibraryStep(current->steps % 2 == 1);
        });
        for (uint64_t f = 1; f <= frames; ++f) {
            if (f % every == 0 && !current) {
                const lh::PhysicsSnapshot snap = physics.snapshot();
                taken.push_back({f, snap.bodies.size(), snap.shapeCount(), {}, {}, {}, {}, 0});
                current = &taken.back();
                prepare();
            }
            engine.frame();
        }
        engine.setFixedStepObserver(nullptr);
        end = physics.counts();
        frameMillis = engine.frameMillis();
    }
    std::filesystem::remove_all(dataDir);

    std::vector<double> game, bare, inPlace, ratios;
    // Each part of the game's step, in the order of `StepParts`.
    constexpr double lh::PhysicsWorld::StepParts::*kParts[] = {
        &lh::PhysicsWorld::StepParts::bodies,  &lh::PhysicsWorld::StepParts::shapes,
        &lh::PhysicsWorld::StepParts::library, &lh::PhysicsWorld::StepParts::entities,
        &lh::PhysicsWorld::StepParts::pairs,   &lh::PhysicsWorld::StepParts::events};
    constexpr const char* kPartNames[] = {"bodies moved by code", "shapes", "library",
                                          "entities written",     "pairs",  "events"};
    std::vector<double> parts[std::size(kParts)];
    size_t bodies = 0, shapes = 0;
    for (const Moment& m : taken) {
        for (const lh::PhysicsWorld::StepParts& p : m.parts)
            for (size_t i = 0; i < std::size(kParts); ++i)
                parts[i].push_back(p.*kParts[i]);
        game.insert(game.end(), m.game.begin(), m.game.end());
        bare.insert(bare.end(), m.bare.begin(), m.bare.end());
        inPlace.insert(inPlace.end(), m.inPlace.begin(), m.inPlace.end());
        const double g = median(m.game), b = median(m.bare);
        if (b > 0) ratios.push_back(g / b);
        bodies = std::max(bodies, m.bodies);
        shapes = std::max(shapes, m.shapes);
        if (perMoment)
            std::printf("frame %7llu  bodies %3zu  shapes %3zu  game %7.2f us  bare %7.2f us  ratio %5.2f\n",
                        static_cast<unsigned long long>(m.frame), m.bodies, m.shapes, g, b, b > 0 ? g / b : 0.0);
    }
    const double g = median(game), b = median(bare);
    const double ratio = b > 0 ? g / b : 0;

    std::vector<double> early, late;
    for (const StepTime& s : steps) {
        if (s.frame <= frames / 10) early.push_back(s.us);
        if (s.frame > frames - frames / 10) late.push_back(s.us);
    }
    const double e = median(early), l = median(late);

    std::printf("run: seed %llu, %llu frames, %zu snapshots of %d paired steps (at most %zu bodies, %zu shapes)\n",
                static_cast<unsigned long long>(seed), static_cast<unsigned long long>(frames), taken.size(), window,
                bodies, shapes);
    std::printf("game fixed step (fixedUpdate + physics + sync + events): median %.2f us\n", g);
    std::printf("bare physics step of the same world:                      median %.2f us\n", b);
    std::printf("the library's step inside the game's world:               median %.2f us\n", median(inPlace));
    std::printf("ratio game / bare: %.2f (median of the per-snapshot ratios: %.2f)\n", ratio, median(ratios));
    std::printf("the game's step in parts, medians of the steps that time the library (us):");
    for (size_t i = 0; i < std::size(kParts); ++i)
        std::printf("%s %s %.2f", i ? "," : "", kPartNames[i], median(parts[i]));
    std::printf("\n");
    std::vector<double> frameUs;
    frameUs.reserve(frameMillis.size());
    for (float ms : frameMillis)
        frameUs.push_back(1000.0 * ms);
    const double frame = median(frameUs);
    std::printf("headless frame (the autoplayer aside): median %.2f us, %.2f x the bare step\n", frame,
                b > 0 ? frame / b : 0.0);
    std::printf(
        "at the end: %zu bodies in the physics library's world, %zu bodies and %zu of %zu colliders walked "
        "each step, %zu trigger pairs; %.2f trigger overlap tests and %.2f teleports by code a step\n",
        end.box2dBodies, end.liveBodies, end.liveColliders, end.colliders, end.triggerPairs,
        steps.empty() ? 0.0 : static_cast<double>(end.overlapTests) / static_cast<double>(steps.size()),
        steps.empty() ? 0.0 : static_cast<double>(end.codeMoves) / static_cast<double>(steps.size()));
    std::printf("fixed step, last 10%% of frames / first 10%%: %.2f us / %.2f us = %.2f\n", l, e, e > 0 ? l / e : 0.0);
    return ratio <= limit ? 0 : 1;
}
