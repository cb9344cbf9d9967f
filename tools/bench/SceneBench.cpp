// Cost of a frame's scene work with 100 active entities, beside 0 or 10,000 inactive ones.
// The two runs are measured in one process so their ratio means something on a shared machine:
// lookups and the frame loop must not grow with entities a long run has switched off.
#include <benchmark/benchmark.h>

#include "platform/scene/RoutineScheduler.h"
#include "platform/scene/Scene.h"
#include "platform/time/FrameTime.h"

namespace {

class Spinner : public lh::Behaviour {
public:
    float angle = 0;
    void update() override { angle += 1.0f; }
    void lateUpdate() override { angle *= 0.999f; }
};

class Marker : public lh::Behaviour {};

void frameWithInactive(benchmark::State& state) {
    lh::FrameTime time;
    lh::RoutineScheduler routines;
    lh::Services services;
    services.time = &time;
    services.routines = &routines;
    lh::Scene scene(services);
    for (int i = 0; i < 100; ++i) {
        auto& e = scene.createEntity("active" + std::to_string(i));
        e.setTag(i == 50 ? "Player" : "Points");
        e.add<Spinner>();
    }
    for (int i = 0; i < state.range(0); ++i) {
        auto& e = scene.createEntity("old" + std::to_string(i));
        e.setTag("Points");
        e.add<Spinner>();
        e.add<Marker>();
        e.setActive(false);
    }
    for (auto _ : state) {
        scene.runStarts();
        scene.runUpdate();
        scene.runLateUpdate();
        benchmark::DoNotOptimize(scene.find<Marker>());
        benchmark::DoNotOptimize(scene.findWithTag("Player"));
        benchmark::DoNotOptimize(scene.findByName("active7"));
        benchmark::DoNotOptimize(scene.findAllWithTag("Points").size());
        scene.endFrame();
    }
}
BENCHMARK(frameWithInactive)->Arg(0)->Arg(10000);

}  // namespace
