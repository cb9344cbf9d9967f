// Proves the chunk library passable with the game's own launch. For every hop of every chunk,
// and for the hop into each chunk from the last platform of every chunk the schedule can put
// before it, a frog stands on the platform, the real input path pulls the anchor's ball, the
// real physics flies it, and the frog has to come to rest on the next platform's top. The first
// guess comes from the aim line; a search around it follows when that guess is blocked or
// falls short. For each hop it also measures how wide the good pull is: the range of pull
// lengths, at the found angle, that still land on the platform. That is the chunk's difficulty.
//
// Exit status 0 when everything passes; 1 naming each chunk that cannot be passed or breaks the
// data's limits; 2 when the data does not load at all.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/Autoplayer.h"
#include "app/Game.h"
#include "course/BrainScript.h"
#include "course/ChunkTemplate.h"
#include "frog/AnchorBehavior.h"
#include "frog/PlayerScript.h"
#include "platform/assets/AssetLibrary.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/physics/Body.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/scene/Entity.h"
#include "platform/scene/Scene.h"

namespace {

// How the play scene stands the frog and its anchor, and where its camera looks.
constexpr float kFrogHalfHeight = 0.25f;  // frog centre above the top it stands on
constexpr float kFrogHalfWidth = 0.18f;
constexpr float kHookAboveFrog = 0.75f;
constexpr float kAnchorDepth = -0.16f;
constexpr float kCameraLead = 1.3f;
constexpr float kCameraY = -1.5f;
constexpr float kCameraDepth = -10;
constexpr float kWaterY = -4.75f;

// The data's own limits beyond what the loader checks.
constexpr int kMinPlatforms = 3, kMaxPlatforms = 5;
constexpr float kMinLength = 8, kMaxLength = 14;
constexpr float kLevelTolerance = 1e-4f;

// Where on a platform a frog may stand when it jumps: the middle and either side of it, kept off
// the very edge, and on a long bank no further out than a landing there would put it.
constexpr float kStandInset = 0.3f;
constexpr float kStandSpread = 0.8f;

// A flight: let the scene settle, drag, hold, let go, then wait for the game's own sign of a
// finished hop: the next anchor, which appears only when the frog is at rest.
constexpr int kSettleFrames = 5;
constexpr int kFlightFrames = 480;
constexpr float kRestTolerance = 0.08f;

// The search.
constexpr int kMaxShotsPerHop = 250;
constexpr float kWindowResolution = 0.01f;

// --- the library as the checker sees it ----------------------------------------------------

struct Top {
    float left = 0, right = 0, y = 0;
    std::string what;
    bool moving = false;
    // The stretch a frog can stand on: all of it unless a wall stands on it.
    float standLeft = 0, standRight = 0;
    float centre() const { return (left + right) / 2; }
    float half() const { return (right - left) / 2; }
};

struct Box {
    float left = 0, right = 0, bottom = 0, top = 0;
};

struct Chunk {
    const lh::EntityTemplate* tmpl = nullptr;
    std::string name;
    std::vector<Top> tops;  // by x
    std::vector<Box> walls;
    lh::Vec2 end;
    std::vector<std::string> problems;
};

struct Stage {
    std::string name;
    std::vector<const Chunk*> chunks;
};

std::string fmt(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

std::string describe(const Top& t) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s at %.1f", t.what.c_str(), t.centre());
    return buf;
}

// The walkable tops of a chunk: its solid boxes on the "Default" layer, as the autoplayer sees
// them. Walls are the "Block" layer.
Chunk inspect(const lh::EntityTemplate& tmpl, lh::Scene& scene) {
    Chunk c;
    c.tmpl = &tmpl;
    c.name = tmpl.assetName();
    if (c.name.rfind("chunks/", 0) == 0) c.name = c.name.substr(7);
    lh::Entity& root = tmpl.build(scene, nullptr);
    if (!root.compareTag("Chunk")) c.problems.push_back("the root is not tagged \"Chunk\"");
    lh::Entity* end = root.childAny("End");
    if (!end) {
        c.problems.push_back("no direct child \"End\"");
    } else {
        lh::Vec3 p = end->position();
        c.end = {p.x, p.y};
        if (std::fabs(p.y) > kLevelTolerance)
            c.problems.push_back("\"End\" is not level with the origin (y " + fmt(p.y) +
                                 "): the course would drift away from the water");
    }
    std::function<void(lh::Entity&)> walk = [&](lh::Entity& e) {
        for (const auto& comp : e.components()) {
            auto* box = dynamic_cast<lh::BoxCollider*>(comp.get());
            if (!box || box->isTrigger) continue;
            lh::Vec3 s = e.lossyScale();
            lh::Vec3 mid = e.transformPoint(lh::Vec3(box->offset));
            float hw = box->size.x * std::fabs(s.x) / 2, hh = box->size.y * std::fabs(s.y) / 2;
            if (e.layer() == "Block") {
                c.walls.push_back({mid.x - hw, mid.x + hw, mid.y - hh, mid.y + hh});
                continue;
            }
            if (e.layer() != "Default") continue;
            Top t{mid.x - hw, mid.x + hw, mid.y + hh, e.name(), e.compareTag("Moving"), mid.x - hw, mid.x + hw};
            c.tops.push_back(t);
        }
        for (lh::Entity* child : e.children()) walk(*child);
    };
    walk(root);
    scene.discardUnfinished(root);
    std::sort(c.tops.begin(), c.tops.end(), [](const Top& a, const Top& b) { return a.centre() < b.centre(); });
    // A wall standing on a top takes its footprint (and the frog's half width) out of where a
    // frog can stand there.
    for (Top& t : c.tops) {
        float bestL = t.left, bestR = t.right, lo = t.left;
        std::vector<Box> on;
        for (const Box& w : c.walls)
            if (std::fabs(w.bottom - t.y) < 0.05f && w.right > t.left && w.left < t.right) on.push_back(w);
        std::sort(on.begin(), on.end(), [](const Box& a, const Box& b) { return a.left < b.left; });
        if (on.empty()) continue;
        bestR = bestL;
        for (size_t i = 0; i <= on.size(); ++i) {
            float hi = i < on.size() ? on[i].left - kFrogHalfWidth : t.right;
            if (hi - lo > bestR - bestL) bestL = lo, bestR = hi;
            if (i < on.size()) lo = on[i].right + kFrogHalfWidth;
        }
        t.standLeft = bestL, t.standRight = bestR;
    }
    int n = static_cast<int>(c.tops.size());
    if (n < kMinPlatforms || n > kMaxPlatforms)
        c.problems.push_back(std::to_string(n) + " platforms (a chunk has " + std::to_string(kMinPlatforms) + " to " +
                             std::to_string(kMaxPlatforms) + ")");
    if (end && (c.end.x < kMinLength - kLevelTolerance || c.end.x > kMaxLength + kLevelTolerance))
        c.problems.push_back("length " + fmt(c.end.x) + " (a chunk is 8 to 14 long)");
    return c;
}

// --- one flight ------------------------------------------------------------------------------

struct Shot {
    float angle = 0;  // radians, the direction of the launch
    float pull = 0;
};

struct Outcome {
    enum Kind { OnTarget, Elsewhere, Water, Restless, OffScreen } kind = Restless;
    lh::Vec2 at;
};

const char* kindName(Outcome::Kind k) {
    switch (k) {
        case Outcome::OnTarget: return "on target";
        case Outcome::Elsewhere: return "came to rest elsewhere";
        case Outcome::Water: return "fell in the water";
        case Outcome::Restless: return "never came to rest";
        case Outcome::OffScreen: return "pull off the screen";
    }
    return "?";
}

// A hop to fly: which chunks are in the world where, where the frog stands, what it must reach.
struct Hop {
    std::vector<std::pair<const Chunk*, float>> placed;  // chunk and the x of its origin
    Top from, to;
    float standX = 0;
    lh::Vec2 hook() const { return {standX, from.y + kFrogHalfHeight + kHookAboveFrog}; }
};

class Rig {
public:
    explicit Rig(lh::Game& game) : game_(game) {
        game_.engine().setInputHook([this](uint64_t) {
            if (pending_) pending_(*game_.services().input), pending_ = nullptr;
        });
    }

    int flights() const { return flights_; }

    Outcome fly(const Hop& hop, Shot shot) {
        ++flights_;
        lh::Scene& scene = game_.scene();
        std::string text = sceneText(hop);
        lh::AssetLibrary* assets = game_.services().assets;
        scene.setBuilder([assets, text](lh::Scene& s) { assets->loadSceneText(s, text, "hop.json"); });
        scene.reloadNow();
        lh::Engine& engine = game_.engine();
        for (int i = 0; i < kSettleFrames; ++i) engine.frame();

        auto* anchor = scene.find<lh::AnchorBehavior>();
        auto* frog = scene.find<lh::PlayerScript>();
        auto* cam = scene.find<lh::Camera>();
        if (!anchor || !frog || !cam || !anchor->hookRb || !anchor->rb) return {Outcome::Restless, {}};
        lh::Vec2 hook = anchor->hookRb->position();
        lh::Vec2 ball = hook - lh::Vec2{std::cos(shot.angle), std::sin(shot.angle)} * shot.pull;
        lh::Vec2 grip = cam->worldToScreen(lh::Vec3(anchor->rb->position())).xy();
        lh::Vec2 to = cam->worldToScreen(lh::Vec3(ball)).xy();
        // A person can only drag the ball where the screen is.
        lh::PixelSize screen = cam->screenSize();
        if (to.x < 0 || to.y < 0 || to.x > static_cast<float>(screen.width) || to.y > static_cast<float>(screen.height))
            return {Outcome::OffScreen, ball};

        pending_ = [=](lh::Input& in) { in.pointerDown(grip); };
        engine.frame();
        pending_ = [=](lh::Input& in) { in.pointerMove(to); };
        engine.frame();
        engine.frame();
        pending_ = [=](lh::Input& in) { in.pointerUp(to); };
        engine.frame();

        bool flown = false;
        for (int f = 0; f < kFlightFrames; ++f) {
            engine.frame();
            lh::Entity& body = frog->entity();
            lh::Vec3 p = body.position();
            if (!body.activeInHierarchy() || p.y < kWaterY - kFrogHalfHeight) return {Outcome::Water, {p.x, p.y}};
            if (frog->target) flown = true;
            auto* next = scene.find<lh::AnchorBehavior>();
            if (flown && !frog->target && next && !next->isShot) {
                bool onTop = std::fabs(p.y - (hop.to.y + kFrogHalfHeight)) < kRestTolerance && p.x >= hop.to.left &&
                             p.x <= hop.to.right;
                return {onTop ? Outcome::OnTarget : Outcome::Elsewhere, {p.x, p.y}};
            }
        }
        lh::Vec3 p = frog->entity().position();
        return {Outcome::Restless, {p.x, p.y}};
    }

private:
    static std::string sceneText(const Hop& hop) {
        char buf[512];
        std::string s = "{\"entities\": [\n";
        std::snprintf(buf, sizeof buf,
                      "{\"name\": \"Main Camera\", \"position\": [%.4f, %.4f, %.4f], \"components\": "
                      "[{\"type\": \"Camera\", \"orthographicSize\": 5}]},\n",
                      hop.standX + kCameraLead, kCameraY, kCameraDepth);
        s += buf;
        for (const auto& [chunk, x] : hop.placed) {
            std::snprintf(buf, sizeof buf, "{\"template\": \"%s\", \"position\": [%.4f, 0, 0]},\n",
                          chunk->tmpl->assetName().c_str(), x);
            s += buf;
        }
        float frogY = hop.from.y + kFrogHalfHeight;
        std::snprintf(buf, sizeof buf,
                      "{\"template\": \"templates/frog\", \"name\": \"Frog\", \"position\": [%.4f, %.4f, 0]},\n"
                      "{\"template\": \"templates/anchor\", \"name\": \"Anchor\", \"position\": [%.4f, %.4f, %.4f]}\n",
                      hop.standX, frogY, hop.standX, frogY + kHookAboveFrog, kAnchorDepth);
        s += buf;
        return s + "]}";
    }

    lh::Game& game_;
    std::function<void(lh::Input&)> pending_;
    int flights_ = 0;
};

// --- the search ------------------------------------------------------------------------------

// The aim line's path: from the hook, a little to the side and below it, at 2.975 x pull, under
// the general gravity; where it comes down through the height `y`. Nothing if it never does.
std::optional<float> predictedLandingX(lh::Vec2 hook, Shot s, float y, float g) {
    const float cs = std::cos(s.angle), sn = std::sin(s.angle);
    const lh::Vec2 start{hook.x + (cs >= 0 ? 0.1f : -0.1f), hook.y - 0.225f};
    const float v = lh::AnchorBehavior::kLaunchSpeedPerPull * s.pull;
    const float disc = v * sn * v * sn - 2 * g * (y - start.y);
    if (disc < 0) return std::nullopt;
    const float t = (v * sn + std::sqrt(disc)) / g;
    return start.x + v * cs * t;
}

// The pull that, at this angle, brings the aim line down on x at height y (landing x grows
// with the pull at any angle below the vertical).
std::optional<float> pullFor(lh::Vec2 hook, float angle, lh::Vec2 target, float g, float maxPull) {
    auto x = [&](float p) { return predictedLandingX(hook, {angle, p}, target.y, g); };
    auto far = x(maxPull);
    if (!far || *far < target.x) return std::nullopt;
    float lo = 0.05f, hi = maxPull;
    for (int i = 0; i < 30; ++i) {
        float mid = (lo + hi) / 2;
        auto m = x(mid);
        if (!m || *m < target.x)
            lo = mid;
        else
            hi = mid;
    }
    return hi;
}

struct HopResult {
    bool passed = false;
    Shot shot;
    Outcome best;      // the closest miss, when it failed
    float window = 0;  // width of the good pull at the most forgiving angle
    float windowAngle = 0;
    int shots = 0;
};

class Prover {
public:
    Prover(Rig& rig, float g, float maxPull, bool verbose) : rig_(rig), g_(g), maxPull_(maxPull), verbose_(verbose) {}

    // Finds a pull that lands; with `measure`, also how wide the good pull is at the angle
    // where it is widest, trying the angles a person would use.
    HopResult prove(const Hop& hop, bool measure) {
        HopResult r;
        bestMiss_ = 1e9f;
        const lh::Vec2 hook = hop.hook();
        const float landY = hop.to.y + kFrogHalfHeight;

        // 1. The aim line's own answer for a few points along the top.
        const float usable = std::max(0.0f, hop.to.half() - 0.2f);
        for (float f : {0.0f, -0.4f, 0.4f, -0.8f, 0.8f}) {
            auto p = lh::Autoplayer::aim(hook, {hop.to.centre() + f * usable, landY}, -g_, maxPull_);
            Shot s{p.angle, p.length};
            if (auto o = attempt(hop, s, r); o && o->kind == Outcome::OnTarget) {
                r.passed = true, r.shot = s;
                break;
            }
        }
        // 2. Every angle, steepest first (high arcs clear walls).
        for (int deg = 80; !r.passed && deg >= 25; deg -= 5)
            if (auto s = landAt(hop, lh::degToRad(static_cast<float>(deg)), r)) r.passed = true, r.shot = *s;
        if (!r.passed || !measure) return r;

        for (int deg : {40, 50, 60, 70}) {
            auto s = landAt(hop, lh::degToRad(static_cast<float>(deg)), r);
            if (!s) continue;
            float w = window(hop, *s, r);
            if (w > r.window) r.window = w, r.windowAngle = s->angle;
        }
        if (r.window == 0) r.window = window(hop, r.shot, r), r.windowAngle = r.shot.angle;
        return r;
    }

private:
    std::optional<Outcome> attempt(const Hop& hop, Shot s, HopResult& r) {
        if (s.pull <= 0 || s.pull > maxPull_ + 1e-4f || r.shots >= kMaxShotsPerHop) return std::nullopt;
        ++r.shots;
        Outcome o = rig_.fly(hop, s);
        if (verbose_)
            std::printf("      from %.2f to %s: %2.0f deg pull %.2f: %s at (%.2f, %.2f)\n", hop.standX,
                        describe(hop.to).c_str(), lh::radToDeg(s.angle), s.pull, kindName(o.kind), o.at.x, o.at.y);
        float miss = o.kind == Outcome::OffScreen ? 1e8f : std::fabs(o.at.x - hop.to.centre());
        if (o.kind != Outcome::OnTarget && miss < bestMiss_) bestMiss_ = miss, r.best = o;
        return o;
    }

    // A landing pull at this angle: the aim line's pull, then corrected by what the real flight
    // did, moving the aim point against each miss.
    std::optional<Shot> landAt(const Hop& hop, float angle, HopResult& r) {
        const lh::Vec2 hook = hop.hook();
        const float landY = hop.to.y + kFrogHalfHeight;
        float aimX = hop.to.centre();
        for (int k = 0; k < 4; ++k) {
            auto p = pullFor(hook, angle, {aimX, landY}, g_, maxPull_);
            if (!p) return std::nullopt;
            Shot s{angle, *p};
            auto o = attempt(hop, s, r);
            if (!o || o->kind == Outcome::OffScreen) return std::nullopt;
            if (o->kind == Outcome::OnTarget) return s;
            aimX -= std::clamp(o->at.x - hop.to.centre(), -hop.to.half(), hop.to.half());
        }
        return std::nullopt;
    }

    bool lands(const Hop& hop, Shot s, HopResult& r) {
        if (s.pull <= 0 || s.pull > maxPull_ + 1e-4f) return false;
        ++r.shots;
        return rig_.fly(hop, s).kind == Outcome::OnTarget;
    }

    // The edge of the good pull on one side: step out from a pull that lands until one misses,
    // then halve the step between the last hit and the miss.
    float edge(const Hop& hop, Shot from, HopResult& r, float dir) {
        float good = from.pull, step = 0.04f, bad = -1;
        while (bad < 0) {
            float p = good + dir * step;
            if (p <= 0 || p > maxPull_ + 1e-4f) return std::clamp(p, 0.0f, maxPull_);
            if (lands(hop, {from.angle, p}, r))
                good = p, step *= 2;
            else
                bad = p;
        }
        while (std::fabs(bad - good) > kWindowResolution) {
            float mid = (good + bad) / 2;
            if (lands(hop, {from.angle, mid}, r))
                good = mid;
            else
                bad = mid;
        }
        return good;
    }

    float window(const Hop& hop, Shot s, HopResult& r) { return edge(hop, s, r, +1) - edge(hop, s, r, -1); }

    Rig& rig_;
    float g_, maxPull_;
    bool verbose_;
    float bestMiss_ = 1e9f;
};

// Where a frog may stand on a top before it jumps: the middle of the free stretch first (where
// the checkpoint puts a frog back after a fall), then either side of it.
std::vector<float> standingPoints(const Top& t) {
    float mid = (t.standLeft + t.standRight) / 2;
    float d = std::max(0.0f, std::min((t.standRight - t.standLeft) / 2 - kStandInset, kStandSpread));
    if (d < 0.05f) return {mid};
    return {mid, mid - d, mid + d};
}

// --- the report ------------------------------------------------------------------------------

struct HopLine {
    bool passed = true;
    std::string failure;
    float narrowest = 1e9f;
    std::vector<float> windows;
};

// Proves one hop from all its standing points; the window is measured from the middle.
void proveHop(Prover& prover, Hop hop, const std::vector<float>& stands, const std::string& label, HopLine& line,
              float* windowOut) {
    for (size_t i = 0; i < stands.size(); ++i) {
        hop.standX = stands[i];
        HopResult r = prover.prove(hop, i == 0);
        if (!r.passed) {
            char buf[256];
            std::snprintf(buf, sizeof buf, "%s from x %.2f: no pull lands (closest: %s at x %.2f)", label.c_str(),
                          hop.standX, kindName(r.best.kind), r.best.at.x);
            if (line.passed) line.failure = buf;
            line.passed = false;
            return;
        }
        if (i == 0 && windowOut) *windowOut = r.window;
    }
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Proves every chunk of the course library passable with the real launch"};
    std::string assetDir;
    std::string only;
    bool quick = false;
    bool verbose = false;
    app.add_option("--assets", assetDir, "Asset directory (default: the one the build came from)");
    app.add_option("--only", only, "Check only chunks whose name contains this text");
    app.add_flag("--quick", quick, "Prove the hops but skip measuring the good pull");
    app.add_flag("--verbose", verbose, "Print every flight of the search");
    CLI11_PARSE(app, argc, argv);

    const auto started = std::chrono::steady_clock::now();
    lh::debugLog::setQuiet(true);
    lh::EngineOptions options;
    options.headless = true;
    options.assetDir = assetDir;
    options.dataDir = (std::filesystem::temp_directory_path() / "lilyhop-chunk-checker").string();
    lh::Game game(options);

    // The library is what the play scene's spawner plays: its stages and its opening list.
    std::vector<const lh::ChunkTemplate*> lists;  // stage 0..6, then the opening list
    std::vector<int> road;                         // which list serves chunk n (index n - 1)
    try {
        game.load();
        auto* brain = game.scene().find<lh::BrainScript>();
        if (!brain) {
            std::fprintf(stderr, "scenes/play.json: no BrainScript: the play scene has no spawner to check\n");
            return 2;
        }
        lh::checkChunkLibrary(*brain, game.scene(), "scenes/play.json");
        lists = brain->allTemplates;
        lists.push_back(brain->template_);
        // The spawner's own schedule tells which list serves which chunk; it is run here on the
        // scene's spawner before its first frame, so nothing is placed.
        road.push_back(0);
        for (int placed = 1; placed <= 40; ++placed) {
            brain->chunks_spawned = placed;
            brain->ChangeLevelDifficulty();
            const lh::ChunkTemplate* next = brain->template_;
            road.push_back(static_cast<int>(std::find(lists.begin(), lists.end(), next) - lists.begin()));
        }
    } catch (const lh::LoadError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    const int openingIndex = static_cast<int>(lists.size()) - 1;
    auto listName = [&](int i) {
        return i == openingIndex ? std::string("opening") : "stage " + std::to_string(i);
    };

    // Every chunk once, as geometry.
    game.scene().setBuilder([](lh::Scene&) {});
    game.scene().reloadNow();
    std::map<const lh::EntityTemplate*, Chunk> chunks;
    std::vector<Stage> stages;
    for (size_t i = 0; i < lists.size(); ++i) {
        Stage st;
        st.name = listName(static_cast<int>(i));
        for (const lh::EntityTemplate* t : lists[i]->Chunks) {
            if (!chunks.count(t)) chunks.emplace(t, inspect(*t, game.scene()));
            st.chunks.push_back(&chunks.at(t));
        }
        stages.push_back(std::move(st));
    }

    // Which lists can come right before which, from the road; chunk 1 follows nothing.
    std::map<int, std::set<int>> before;
    std::set<int> opensRun{road[0]};
    for (size_t n = 1; n < road.size(); ++n) before[road[n]].insert(road[n - 1]);

    std::printf("Road: chunk 1 %s", listName(road[0]).c_str());
    for (size_t n = 1; n < road.size(); ++n)
        if (road[n] != road[n - 1]) std::printf(", %zu %s", n + 1, listName(road[n]).c_str());
    std::printf(" (and on)\n\n");

    const float g = std::fabs(game.services().physics->generalGravity().y);
    const float maxPull = 2;  // the anchor template's maxDragDistance
    Rig rig(game);
    Prover prover(rig, g, maxPull, verbose);

    std::vector<std::string> failed;
    std::set<const Chunk*> done;
    // Stages in the order of the road, the opening list where it comes.
    std::vector<int> order{0, openingIndex, 1, 2, 3, 4, 5, 6};
    for (int si : order) {
        const Stage& st = stages[si];
        std::vector<float> stageWindows;
        std::printf("%s (%zu chunks)\n", st.name.c_str(), st.chunks.size());
        for (const Chunk* c : st.chunks) {
            if (!only.empty() && c->name.find(only) == std::string::npos) continue;
            HopLine line;
            std::string windows;
            if (!c->problems.empty()) {
                line.passed = false;
                line.failure = c->problems.front();
            }
            // Hops inside the chunk.
            if (line.passed && !done.count(c)) {
                for (size_t i = 0; i + 1 < c->tops.size() && line.passed; ++i) {
                    Hop hop;
                    hop.placed = {{c, 0.0f}};
                    hop.from = c->tops[i];
                    hop.to = c->tops[i + 1];
                    std::vector<float> stands = standingPoints(hop.from);
                    // The run's first platform: the frog starts where the scene puts it, or
                    // comes back at its checkpoint in the middle; it never lands there.
                    if (i == 0 && opensRun.count(si)) stands = {0.0f, hop.from.centre()};
                    float w = 0;
                    proveHop(prover, hop, stands,
                             "hop " + std::to_string(i + 1) + " -> " + std::to_string(i + 2) + " (" +
                                 describe(hop.from) + " -> " + describe(hop.to) + ")",
                             line, quick ? nullptr : &w);
                    if (!line.passed) break;
                    line.windows.push_back(w);
                    windows += (windows.empty() ? "" : " ") + (quick ? std::string("ok") : fmt(w));
                }
            }
            // The hop in, from the last platform of every chunk that can come before it.
            int entries = 0;
            float entryMin = 1e9f, entryMax = 0;
            std::string entryWorst;
            if (line.passed && !c->tops.empty()) {
                for (int pl : before[si]) {
                    for (const Chunk* p : stages[pl].chunks) {
                        if (p->tops.empty() || !p->problems.empty()) continue;
                        Hop hop;
                        hop.placed = {{p, -p->end.x}, {c, 0.0f}};
                        hop.from = p->tops.back();
                        hop.from.left -= p->end.x, hop.from.right -= p->end.x;
                        hop.from.standLeft -= p->end.x, hop.from.standRight -= p->end.x;
                        hop.to = c->tops.front();
                        float w = 0;
                        proveHop(prover, hop, standingPoints(hop.from),
                                 "hop in from " + p->name + " (" + describe(p->tops.back()) + " -> " +
                                     describe(hop.to) + ")",
                                 line, quick ? nullptr : &w);
                        if (!line.passed) break;
                        ++entries;
                        if (w < entryMin) entryMin = w, entryWorst = p->name;
                        entryMax = std::max(entryMax, w);
                    }
                    if (!line.passed) break;
                }
            }
            done.insert(c);
            char head[160];
            std::snprintf(head, sizeof head, "  %-24s %d platforms %d walls %5.1f long  ", c->name.c_str(),
                          static_cast<int>(c->tops.size()), static_cast<int>(c->walls.size()), c->end.x);
            if (!line.passed) {
                std::printf("%sFAIL: %s\n", head, line.failure.c_str());
                std::string f = c->name + ": " + line.failure;
                if (std::find(failed.begin(), failed.end(), f) == failed.end()) failed.push_back(f);
                continue;
            }
            std::string entry;
            if (entries > 0) {
                entry = "  in from " + std::to_string(entries) + " chunks";
                if (!quick) entry += ", good pull " + fmt(entryMin) + "-" + fmt(entryMax);
            }
            std::printf("%sOK  good pull %s%s\n", head, windows.c_str(), entry.c_str());
            for (float w : line.windows) stageWindows.push_back(w);
        }
        if (!quick && !stageWindows.empty()) {
            std::sort(stageWindows.begin(), stageWindows.end());
            std::printf("  -- hops %zu, good pull narrowest %.2f, median %.2f\n", stageWindows.size(),
                        stageWindows.front(), stageWindows[stageWindows.size() / 2]);
        }
        std::printf("\n");
    }

    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%zu chunks, %d flights, %.1f s\n", chunks.size(), rig.flights(), seconds);
    std::fflush(stdout);
    if (!failed.empty()) {
        for (const std::string& f : failed) std::fprintf(stderr, "cannot be passed: %s\n", f.c_str());
        return 1;
    }
    std::printf("every chunk passes\n");
    return 0;
}
