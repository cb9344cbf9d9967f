// Compares the aim line's promise with the real flight: for a sweep of pulls, where the line says
// the frog comes down and where the physics puts it. Prints one line per pull and a summary.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "app/Game.h"
#include "frog/AnchorBehavior.h"
#include "frog/PlayerScript.h"
#include "platform/assets/AssetLibrary.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/physics/Body.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"

namespace {

const char* kFlat = R"({"entities": [
  {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera", "orthographicSize": 5}]},
  {"name": "Floor", "position": [0, -3, 0], "components": [{"type": "BoxCollider", "size": [60, 1]}]},
  {"template": "templates/frog", "name": "Frog", "position": [0, -2.25, 0]},
  {"template": "templates/anchor", "name": "Anchor", "position": [0, -1.5, -0.16]}
]})";

struct Result {
    float predicted = 0, real = 0;
    bool landed = false;
};

Result fly(float angleDeg, float pull) {
    lh::EngineOptions o;
    o.headless = true;
    o.dataDir = (std::filesystem::temp_directory_path() / "lilyhop-launch-report").string();
    lh::Game game(o);
    game.loadProject();
    game.services().assets->loadSceneText(game.scene(), kFlat, "flat.json");
    lh::Engine& engine = game.engine();
    lh::Scene& scene = game.scene();
    std::function<void(lh::Input&)> pending;
    engine.setInputHook([&](uint64_t) {
        if (pending) pending(*game.services().input), pending = nullptr;
    });
    auto frame = [&] { engine.frame(); };
    for (int i = 0; i < 30; ++i) frame();

    auto* anchor = scene.find<lh::AnchorBehavior>();
    auto* frog = scene.find<lh::PlayerScript>();
    auto* cam = scene.find<lh::Camera>();
    lh::Vec2 hook = anchor->hookRb->position();
    float a = lh::degToRad(angleDeg);
    lh::Vec2 ball = hook - lh::Vec2{std::cos(a), std::sin(a)} * pull;
    lh::Vec2 grip = cam->worldToScreen(lh::Vec3(anchor->rb->position())).xy();
    lh::Vec2 to = cam->worldToScreen(lh::Vec3(ball)).xy();
    pending = [=](lh::Input& in) { in.pointerDown(grip); };
    frame();
    pending = [=](lh::Input& in) { in.pointerMove(to); };
    frame();
    frame();
    pending = [=](lh::Input& in) { in.pointerUp(to); };
    frame();

    Result r;
    bool flying = false;
    for (int i = 0; i < 600; ++i) {
        frame();
        if (frog->target) flying = true;
        if (flying && !frog->target) {
            r.landed = true;
            r.real = frog->entity().position().x;
            break;
        }
    }
    // The aim line's parabola, crossing the landing height on its way down.
    float g = std::fabs(game.services().physics->generalGravity().y);
    float side = ball.x < hook.x ? 0.1f : -0.1f;
    lh::Vec2 s{hook.x + side, hook.y - 0.225f};
    float v = lh::AnchorBehavior::kLaunchSpeedPerPull * pull;
    float landY = -2.25f;
    float vy = v * std::sin(a), dy = landY - s.y;
    float t = (vy + std::sqrt(vy * vy - 2 * g * dy)) / g;
    r.predicted = s.x + v * std::cos(a) * t;
    return r;
}

}  // namespace

int main() {
    lh::debugLog::setQuiet(true);
    std::printf("%8s %6s %10s %10s %8s\n", "angle", "pull", "aim line", "real", "miss");
    float sum = 0, worst = 0;
    int n = 0;
    for (float angle : {20.f, 35.f, 50.f, 65.f, 80.f, 115.f, 140.f})
        for (float pull : {0.5f, 1.0f, 1.5f, 2.0f}) {
            Result r = fly(angle, pull);
            if (!r.landed) {
                std::printf("%8.0f %6.2f %10.3f %10s %8s\n", angle, pull, r.predicted, "-", "no landing");
                continue;
            }
            float miss = std::fabs(r.real - r.predicted);
            std::printf("%8.0f %6.2f %10.3f %10.3f %8.3f\n", angle, pull, r.predicted, r.real, miss);
            sum += miss;
            worst = std::max(worst, miss);
            ++n;
        }
    std::printf("landings %d, mean miss %.3f, worst %.3f (world units; the frog's collider is 0.36 wide)\n", n,
                n ? sum / n : 0.0f, worst);
    return 0;
}
