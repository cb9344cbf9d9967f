// Compares the aim line's promise with the real flight: for a sweep of pulls, where the line says
// the frog comes down and where the physics puts it. Prints one line per pull and a summary.
//
// Also prints how many frames pass between the release and the frog leaving with the ball, and
// the ball's sideways speed at that moment against the line's (gravity leaves that part alone),
// and the most the frog moves further than the ball in one frame of the flight.
//
// What the player sees: the frames from the one the finger lifts in to the first in which the
// frog has left its seat by 0.1 units or more, and how far the drawn aim line's points are from
// the frog's real path: from where the frog is when the point's time comes (the line's points
// are 0.1 s apart, five physics steps), and from the nearest point of the path.
//
// Exit status: 0 when every pull lands, none misses the line's landing by more than kWorstMiss
// and the misses average at most kMeanMiss, the frog leaves its seat within kMostLeaveFrames of
// the release, and no drawn point of the line is more than kMostLineOff from the frog at its
// time; 1 otherwise.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>
#include <vector>

#include "app/Game.h"
#include "frog/AimLine.h"
#include "frog/AnchorBehavior.h"
#include "frog/PlayerScript.h"
#include "frog/RenderAimAssist.h"
#include "platform/assets/AssetLibrary.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/physics/Body.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"

namespace {

// The most the real landing may miss the line's, and the most on average: a frog aimed at a spot
// comes down over it. The flight is stepped every 0.02 s, up to 0.12 units across at the fastest,
// so a landing can be found that far from where the smooth curve crosses the ground.
constexpr float kWorstMiss = 0.07f;
constexpr float kMeanMiss = 0.03f;
// The frog is off with the finger: 0.1 s at 60 frames a second.
constexpr int kMostLeaveFrames = 6;
// A drawn point of the aim line is where the frog is at its time, within this.
constexpr float kMostLineOff = 0.05f;

const char* kFlat = R"({"entities": [
  {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera", "orthographicSize": 5}]},
  {"name": "Floor", "position": [0, -3, 0], "components": [{"type": "BoxCollider", "size": [60, 1]}]},
  {"template": "templates/frog", "name": "Frog", "position": [0, -2.25, 0]},
  {"template": "templates/anchor", "name": "Anchor", "position": [0, -1.5, -0.16]}
]})";

struct Result {
    std::optional<float> predicted;
    float real = 0;
    float frogWidth = 0;
    bool landed = false;
    int releaseFrames = -1;  // frames from the release to the frog leaving with the ball
    float speedRatio = 0;    // the ball's sideways speed as the frog leaves, over the line's
    float jerk = 0;          // the most the frog moved further than the ball in one frame of the flight
    int leaveFrames = -1;    // frames from the release to the frog 0.1 or more from its seat
    float lineOffTime = 0;   // the most a drawn point is from the frog at the point's time
    float lineOffPath = 0;   // the most a drawn point is from the nearest point of the frog's path
    float firstOff = 0;      // the same, for the first point alone
};

float distanceToPath(lh::Vec2 p, const std::vector<lh::Vec2>& path) {
    float best = std::numeric_limits<float>::max();
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        const lh::Vec2 a = path[i], d = path[i + 1] - a;
        const float len2 = d.x * d.x + d.y * d.y;
        const float u = len2 > 0 ? std::clamp(((p - a).x * d.x + (p - a).y * d.y) / len2, 0.0f, 1.0f) : 0.0f;
        best = std::min(best, (a + d * u - p).length());
    }
    if (path.size() == 1) best = (path[0] - p).length();
    return best;
}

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
    std::vector<lh::Vec2> drawn;
    if (auto* aim = frog->entity().getInChildren<lh::RenderAimAssist>())
        for (const lh::Vec3& p : aim->GetParabola()) drawn.push_back(p.xy());
    // The frog at the end of every physics step from here on, and whether it rode the ball then.
    std::vector<std::pair<lh::Vec2, bool>> steps;
    engine.setFixedStepObserver([&](std::chrono::nanoseconds) {
        steps.emplace_back(frog->entity().position().xy(), bool(frog->target));
    });
    const lh::Vec2 seat = frog->entity().position().xy();
    pending = [=](lh::Input& in) { in.pointerUp(to); };
    frame();

    Result r;
    bool flying = false;
    lh::Vec2 frogWas = frog->entity().position().xy(), ballWas = anchor->rb->position();
    for (int i = 0; i < 600; ++i) {
        frame();
        if (!flying || frog->target) {
            const lh::Vec2 f = frog->entity().position().xy(), b = anchor->rb->position();
            r.jerk = std::max(r.jerk, (f - frogWas).length() - (b - ballWas).length());
            frogWas = f, ballWas = b;
        }
        if (frog->target && !flying) {
            r.releaseFrames = i + 1;
            // Sideways only: gravity has had a step or two at the upward part already.
            if (auto* ballBody = frog->target->get<lh::Body>())
                r.speedRatio = ballBody->velocity().x / (lh::launchSpeed(pull, anchor->maxDragDistance) * std::cos(a));
        }
        if (frog->target) flying = true;
        if (r.leaveFrames < 0 && (frog->entity().position().xy() - seat).length() >= 0.1f) r.leaveFrames = i + 1;
        if (flying && !frog->target) {
            r.landed = true;
            r.real = frog->entity().position().x;
            break;
        }
    }
    engine.setFixedStepObserver(nullptr);
    // The line's point i is the frog 5 i steps after the step that let the ball go (its start,
    // point 0, the seat it leaves from); the path is every step's position from the seat on,
    // up to the landing.
    size_t letGo = 0;
    while (letGo < steps.size() && !steps[letGo].second) ++letGo;
    std::vector<lh::Vec2> path{seat};
    for (size_t k = letGo; k < steps.size() && steps[k].second; ++k) path.push_back(steps[k].first);
    for (size_t i = 0; i < drawn.size(); ++i) {
        const size_t k = letGo + 5 * i;  // index of the step that ends at the point's time, + 1
        if (i > 0 && (k - 1 >= steps.size() || !steps[k - 1].second)) break;  // landed before it
        const lh::Vec2 then = i == 0 ? seat : steps[k - 1].first;
        r.lineOffTime = std::max(r.lineOffTime, (drawn[i] - then).length());
        const float off = distanceToPath(drawn[i], path);
        r.lineOffPath = std::max(r.lineOffPath, off);
        if (i == 0) r.firstOff = std::max((drawn[0] - then).length(), off);
    }
    const float g = std::fabs(game.services().physics->generalGravity().y);
    const float landY = -2.25f;
    r.predicted = lh::aimLandingX(lh::aimLineOf(hook, a, pull, anchor->maxDragDistance), landY, g);
    if (auto* collider = frog->entity().get<lh::Collider>()) {
        const lh::ColliderShape shape = collider->shape();
        if (shape.kind == lh::ColliderShape::Kind::Box) r.frogWidth = shape.size.x;
        for (lh::Vec2 p : shape.points) r.frogWidth = std::max(r.frogWidth, 2 * std::fabs(p.x + shape.offset.x));
    }
    return r;
}

}  // namespace

int main() {
    lh::debugLog::setQuiet(true);
    std::printf("%8s %6s %10s %10s %8s %7s %7s\n", "angle", "pull", "aim line", "real", "miss", "leaves", "speed");
    float sum = 0, worst = 0, frogWidth = 0;
    int n = 0, lost = 0;
    int soonest = std::numeric_limits<int>::max(), latest = 0;
    float jerk = 0;
    int leaveSoonest = std::numeric_limits<int>::max(), leaveLatest = 0;
    float offTime = 0, offPath = 0, firstOff = 0;
    float slowest = std::numeric_limits<float>::max(), fastest = 0;
    for (float angle : {20.f, 35.f, 50.f, 65.f, 80.f, 115.f, 140.f})
        for (float pull : {0.5f, 1.0f, 1.5f, 2.0f}) {
            Result r = fly(angle, pull);
            frogWidth = r.frogWidth;
            if (r.releaseFrames >= 0) {
                soonest = std::min(soonest, r.releaseFrames);
                latest = std::max(latest, r.releaseFrames);
                slowest = std::min(slowest, r.speedRatio);
                fastest = std::max(fastest, r.speedRatio);
                jerk = std::max(jerk, r.jerk);
            }
            if (r.leaveFrames >= 0) {
                leaveSoonest = std::min(leaveSoonest, r.leaveFrames);
                leaveLatest = std::max(leaveLatest, r.leaveFrames);
            }
            offTime = std::max(offTime, r.lineOffTime);
            offPath = std::max(offPath, r.lineOffPath);
            firstOff = std::max(firstOff, r.firstOff);
            if (!r.predicted) {
                std::printf("%8.0f %6.2f %10s\n", angle, pull, "no line");
                ++lost;
                continue;
            }
            if (!r.landed) {
                std::printf("%8.0f %6.2f %10.3f %10s %8s\n", angle, pull, *r.predicted, "-", "no landing");
                ++lost;
                continue;
            }
            float miss = std::fabs(r.real - *r.predicted);
            std::printf("%8.0f %6.2f %10.3f %10.3f %8.3f %7d %7.3f\n", angle, pull, *r.predicted, r.real, miss,
                        r.releaseFrames, r.speedRatio);
            sum += miss;
            worst = std::max(worst, miss);
            ++n;
        }
    std::printf("landings %d, mean miss %.3f, worst %.3f (world units; the frog's collider is %.2f wide)\n", n,
                n ? sum / n : 0.0f, worst, frogWidth);
    if (latest > 0)
        std::printf("release to flight %d-%d frames (%.3f-%.3f s at 60 frames a second); the ball leaves at %.3f-%.3f "
                    "of the line's speed\n",
                    soonest, latest, soonest / 60.0, latest / 60.0, slowest, fastest);
    if (leaveLatest > 0)
        std::printf("release to the frog 0.1 from its seat %d-%d frames\n", leaveSoonest, leaveLatest);
    std::printf("the drawn aim line from the frog's path: at the points' times at most %.3f, from the nearest point "
                "of the path at most %.3f, its first point %.3f\n",
                offTime, offPath, firstOff);
    std::printf("in a frame of the flight the frog moves at most %.3f further than the ball (a jump onto the "
                "ball shows here)\n",
                jerk);
    if (lost > 0 || worst > kWorstMiss || (n > 0 && sum / n > kMeanMiss)) {
        std::fprintf(stderr,
                     "the aim line misses: %d pulls without a landing, worst miss %.3f (at most %.2f), mean %.3f (at "
                     "most %.2f)\n",
                     lost, worst, kWorstMiss, n ? sum / n : 0.0f, kMeanMiss);
        return 1;
    }
    if (leaveLatest == 0 || leaveLatest > kMostLeaveFrames) {
        std::fprintf(stderr, "the frog is slow to leave: %d frames after the release (at most %d)\n", leaveLatest,
                     kMostLeaveFrames);
        return 1;
    }
    if (offTime > kMostLineOff) {
        std::fprintf(stderr, "the aim line is off the flight by %.3f (at most %.2f)\n", offTime, kMostLineOff);
        return 1;
    }
    return 0;
}
