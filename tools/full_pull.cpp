// A picture of what the player sees at the moment of a full pull: the play scene, the first
// slingshot pulled as far as it goes at the given angle and held there, the aim line shown. Also
// prints the reach of that pull (where the aim line comes down at the frog's height, and its top)
// against the edges of the camera's view, so the picture can be checked by numbers too.
//
//   lilyhop_full_pull OUT.png [ANGLE_DEG] [--window]
//
// ANGLE_DEG is the direction of the shot (default 45; 135 shoots backward). --window plays in a
// window (it needs a display) instead of rendering offscreen.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "app/Game.h"
#include "frog/AimLine.h"
#include "frog/AnchorBehavior.h"
#include "frog/PlayerScript.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/physics/Body.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/PlayArea.h"
#include "platform/scene/Scene.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: lilyhop_full_pull OUT.png [ANGLE_DEG] [--window]\n");
        return 2;
    }
    const std::string out = argv[1];
    float angleDeg = 45;
    bool window = false;
    for (int i = 2; i < argc; ++i) {
        if (std::string(argv[i]) == "--window")
            window = true;
        else
            angleDeg = std::strtof(argv[i], nullptr);
    }
    lh::debugLog::setQuiet(true);
    lh::EngineOptions o;
    o.headless = !window;
    o.offscreen = !window;
    o.keepLastFrame = true;
    o.dataDir = (std::filesystem::temp_directory_path() / "lilyhop-full-pull").string();
    std::filesystem::remove_all(o.dataDir);
    std::filesystem::create_directories(o.dataDir);
    lh::Game game(o);
    game.load();
    lh::Engine& engine = game.engine();
    lh::Scene& scene = game.scene();

    // The first slingshot arms and fades in; then press on its ball, drag in a few frames and hold.
    constexpr uint64_t kSettle = 90, kDrag = 10, kHold = 30;
    lh::Vec2 grip, pulledTo;
    engine.setInputHook([&](uint64_t frame) {
        lh::Input& in = *game.services().input;
        auto* anchor = scene.find<lh::AnchorBehavior>();
        auto* cam = scene.find<lh::Camera>();
        if (!anchor || !cam || !anchor->rb || !anchor->hookRb) return;
        if (frame == kSettle) {
            const lh::Vec2 hook = anchor->hookRb->position();
            const float a = lh::degToRad(angleDeg);
            grip = cam->worldToScreen(lh::Vec3(anchor->rb->position())).xy();
            pulledTo =
                cam->worldToScreen(lh::Vec3(hook - lh::Vec2{std::cos(a), std::sin(a)} * anchor->maxDragDistance)).xy();
            in.pointerDown(grip);
        } else if (frame > kSettle && frame <= kSettle + kDrag) {
            const float t = static_cast<float>(frame - kSettle) / kDrag;
            in.pointerMove(grip + (pulledTo - grip) * t);
        } else if (frame > kSettle + kDrag) {
            in.pointerMove(pulledTo);
        }
    });
    // The aim line shows only with the power-up: grant it for the picture.
    if (auto* frog = scene.find<lh::PlayerScript>()) frog->assistedJumps = 1;
    game.run(kSettle + kDrag + kHold);

    auto* anchor = scene.find<lh::AnchorBehavior>();
    auto* frog = scene.find<lh::PlayerScript>();
    auto* cam = scene.find<lh::Camera>();
    if (!anchor || !frog || !cam || !anchor->isHeld) {
        std::fprintf(stderr, "lilyhop_full_pull: the slingshot was not held at the end\n");
        return 1;
    }
    const lh::Vec2 hook = anchor->hookRb->position(), frogAt = frog->entity().position().xy();
    const float a = lh::degToRad(angleDeg);
    const lh::AimLine line = lh::aimLineOf(hook, a, anchor->maxDragDistance, anchor->maxDragDistance);
    const float fall = std::fabs(game.services().physics->generalGravity().y);
    const auto lands = lh::aimLandingX(line, frogAt.y, fall);
    const float vy = line.speed * std::sin(line.angle);
    const float top = line.start.y + (vy > 0 ? vy * vy / (2 * fall) : 0);
    const lh::Vec3 c = cam->entity().position();
    const float halfH = cam->orthographicSize;
    const float halfW = halfH * static_cast<float>(lh::kPlayAspectW) / static_cast<float>(lh::kPlayAspectH);
    std::printf("frog at (%.2f, %.2f); camera at (%.2f, %.2f), view x %.2f..%.2f, y %.2f..%.2f\n", frogAt.x, frogAt.y,
                c.x, c.y, c.x - halfW, c.x + halfW, c.y - halfH, c.y + halfH);
    std::printf(
        "a full pull at %.0f deg comes down at x %.2f at the frog's height (%+.2f from the frog), tops out "
        "at y %.2f\n",
        angleDeg, lands ? *lands : NAN, lands ? *lands - frogAt.x : NAN, top);
    if (!engine.screenshot(out)) {
        std::fprintf(stderr, "lilyhop_full_pull: could not write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
