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
// Exit status: 0 when every chunk passes; 1 naming each chunk that cannot be passed or breaks
// the library's limits; 2 when the data does not load at all.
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
#include "frog/AimLine.h"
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

// The frog's size as its template gives it: its centre stands this high above a top.
constexpr float kFrogHalfHeight = 0.25f;
constexpr float kFrogHalfWidth = 0.18f;
// Where the anchor's hook rides above the frog until the shot, and its depth.
constexpr float kHookAboveFrog = 0.75f;
constexpr float kAnchorDepth = -0.16f;
constexpr float kWaterY = -4.75f;

// The library's limits beyond those the loader checks: chunk size, and a course that stays
// level so that the water line of every chunk meets the next.
constexpr int kMinPlatforms = 3, kMaxPlatforms = 5;
constexpr float kMinLength = 8, kMaxLength = 14;
constexpr float kLevelTolerance = 1e-4f;

// Where a frog may stand when it jumps: the middle and either side, kept off the very edge,
// and on a long bank no further out than a landing would put it.
constexpr float kStandInset = 0.3f;
constexpr float kStandSpread = 0.8f;

// A flight: let the scene settle, drag, hold, let go, then wait for the game's own sign of a
// finished hop: the next anchor, which appears only once the frog is at rest.
constexpr int kSettleFrames = 5;
constexpr int kFlightFrames = 480;
constexpr float kRestTolerance = 0.08f;

// The search and the measure.
constexpr int kSearchShotsPerHop = 120;
constexpr float kWindowResolution = 0.01f;
constexpr int kMeasureAngles[] = {40, 50, 60, 70};

// How far ahead the checker follows the schedule to learn which list follows which.
constexpr int kScheduleChunks = 40;

std::string fmt(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// --- the library as the checker sees it ----------------------------------------------------

struct Top {
    float left = 0, right = 0, y = 0;
    std::string what;
    // The stretch a frog can stand on: all of the top unless a wall stands on it.
    float standLeft = 0, standRight = 0;
    float centre() const { return (left + right) / 2; }
    float half() const { return (right - left) / 2; }
    void shift(float dx) { left += dx, right += dx, standLeft += dx, standRight += dx; }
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

std::string describe(const Top& t) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s at %.1f", t.what.c_str(), t.centre());
    return buf;
}

bool hasPointMarker(const lh::Entity& platform) {
    bool points = false, checkpoint = false;
    for (const lh::Entity* c : platform.children()) {
        points = points || c->compareTag("Points");
        checkpoint = checkpoint || c->name() == "Checkpoint";
    }
    return points && checkpoint;
}

// The free stretch of a top: a wall standing on it takes its footprint, and the frog's half
// width either side, out of where a frog can stand; the widest stretch left is kept.
void clearWalls(Top& t, const std::vector<Box>& walls) {
    std::vector<Box> on;
    for (const Box& w : walls)
        if (std::fabs(w.bottom - t.y) < 0.05f && w.right > t.left && w.left < t.right) on.push_back(w);
    if (on.empty()) return;
    std::sort(on.begin(), on.end(), [](const Box& a, const Box& b) { return a.left < b.left; });
    float lo = t.left, bestL = t.left, bestR = t.left;
    for (size_t i = 0; i <= on.size(); ++i) {
        float hi = i < on.size() ? on[i].left - kFrogHalfWidth : t.right;
        if (hi - lo > bestR - bestL) bestL = lo, bestR = hi;
        if (i < on.size()) lo = on[i].right + kFrogHalfWidth;
    }
    t.standLeft = bestL, t.standRight = bestR;
}

// The walkable tops of a chunk are its solid boxes on the "Default" layer, as the built-in
// player sees them; its walls are the solid boxes on "Block". Built without running, then
// thrown away.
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
            if (e.layer() == "Block") c.walls.push_back({mid.x - hw, mid.x + hw, mid.y - hh, mid.y + hh});
            if (e.layer() != "Default") continue;
            c.tops.push_back({mid.x - hw, mid.x + hw, mid.y + hh, e.name(), mid.x - hw, mid.x + hw});
            if (!hasPointMarker(e)) c.problems.push_back(e.name() + " has no point marker and checkpoint");
        }
        for (lh::Entity* child : e.children())
            walk(*child);
    };
    walk(root);
    scene.discardUnfinished(root);
    std::sort(c.tops.begin(), c.tops.end(), [](const Top& a, const Top& b) { return a.centre() < b.centre(); });
    for (Top& t : c.tops)
        clearWalls(t, c.walls);
    int n = static_cast<int>(c.tops.size());
    if (n < kMinPlatforms || n > kMaxPlatforms)
        c.problems.push_back(std::to_string(n) + " platforms (a chunk has " + std::to_string(kMinPlatforms) + " to " +
                             std::to_string(kMaxPlatforms) + ")");
    if (end && (c.end.x < kMinLength - kLevelTolerance || c.end.x > kMaxLength + kLevelTolerance))
        c.problems.push_back("length " + fmt(c.end.x) + " (a chunk is " + fmt(kMinLength) + " to " + fmt(kMaxLength) +
                             " long)");
    return c;
}

// How the play scene stands the frog and looks at it; read from the scene, not assumed.
struct PlaySetup {
    lh::Vec2 frogStart;
    float cameraLead = 1.3f;  // the camera's x rests at the frog's x plus this
    float cameraY = 0, cameraDepth = -10, cameraSize = 5;
    float maxPull = 2;
};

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
        case Outcome::OnTarget:
            return "on target";
        case Outcome::Elsewhere:
            return "came to rest elsewhere";
        case Outcome::Water:
            return "fell in the water";
        case Outcome::Restless:
            return "never came to rest";
        case Outcome::OffScreen:
            return "pull off the screen";
    }
    return "?";
}

// A hop to fly: which chunks are in the world where, where the frog stands, what it must reach.
struct Hop {
    std::vector<std::pair<const Chunk*, float>> placed;  // a chunk and the x of its origin
    Top from, to;
    float standX = 0;
    lh::Vec2 hook() const { return {standX, from.y + kFrogHalfHeight + kHookAboveFrog}; }
};

// One game, reused: each flight reloads a small scene of the chunks, the camera, the frog and
// its anchor, and feeds the pointer through the same input path a person uses.
class Rig {
public:
    Rig(lh::Game& game, const PlaySetup& setup) : game_(game), setup_(setup) {
        game_.engine().setInputHook([this](uint64_t) {
            if (pending_) pending_(*game_.services().input), pending_ = nullptr;
        });
    }

    int flights() const { return flights_; }

    // `anywhere`: the built-in player drags wherever its aim says, on the screen or not.
    Outcome fly(const Hop& hop, Shot shot, bool anywhere = false) {
        ++flights_;
        lh::Scene& scene = game_.scene();
        lh::AssetLibrary* assets = game_.services().assets;
        scene.setBuilder([assets, text = sceneText(hop)](lh::Scene& s) { assets->loadSceneText(s, text, "hop.json"); });
        scene.reloadNow();
        lh::Engine& engine = game_.engine();
        for (int i = 0; i < kSettleFrames; ++i)
            engine.frame();

        auto* anchor = scene.find<lh::AnchorBehavior>();
        auto* frog = scene.find<lh::PlayerScript>();
        auto* cam = scene.find<lh::Camera>();
        if (!anchor || !frog || !cam || !anchor->hookRb || !anchor->rb) return {Outcome::Restless, {}};
        const lh::Vec2 hook = anchor->hookRb->position();
        const lh::Vec2 ball = hook - lh::Vec2{std::cos(shot.angle), std::sin(shot.angle)} * shot.pull;
        const lh::Vec2 grip = cam->worldToScreen(lh::Vec3(anchor->rb->position())).xy();
        const lh::Vec2 to = cam->worldToScreen(lh::Vec3(ball)).xy();
        // A person can only drag the ball where the screen is.
        const lh::PixelSize screen = cam->screenSize();
        const bool onScreen = to.x >= 0 && to.y >= 0 && to.x <= static_cast<float>(screen.width) &&
                              to.y <= static_cast<float>(screen.height);
        if (!onScreen && !anywhere) return {Outcome::OffScreen, ball};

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
            const lh::Vec3 p = body.position();
            if (!body.activeInHierarchy() || p.y < kWaterY - kFrogHalfHeight) return {Outcome::Water, {p.x, p.y}};
            if (frog->target) flown = true;
            auto* next = scene.find<lh::AnchorBehavior>();
            if (flown && !frog->target && next && !next->isShot) {
                const bool onTop = std::fabs(p.y - (hop.to.y + kFrogHalfHeight)) < kRestTolerance &&
                                   p.x >= hop.to.left && p.x <= hop.to.right;
                return {onTop ? Outcome::OnTarget : Outcome::Elsewhere, {p.x, p.y}};
            }
        }
        const lh::Vec3 p = frog->entity().position();
        return {Outcome::Restless, {p.x, p.y}};
    }

private:
    std::string sceneText(const Hop& hop) const {
        char buf[512];
        std::snprintf(buf, sizeof buf,
                      "{\"entities\": [\n{\"name\": \"Main Camera\", \"position\": [%.4f, %.4f, %.4f], "
                      "\"components\": [{\"type\": \"Camera\", \"orthographicSize\": %.4f}]},\n",
                      hop.standX + setup_.cameraLead, setup_.cameraY, setup_.cameraDepth, setup_.cameraSize);
        std::string s = buf;
        for (const auto& [chunk, x] : hop.placed) {
            std::snprintf(buf, sizeof buf, "{\"template\": \"%s\", \"position\": [%.4f, 0, 0]},\n",
                          chunk->tmpl->assetName().c_str(), x);
            s += buf;
        }
        const float frogY = hop.from.y + kFrogHalfHeight;
        std::snprintf(
            buf, sizeof buf,
            "{\"template\": \"templates/frog\", \"name\": \"Frog\", \"position\": [%.4f, %.4f, 0]},\n"
            "{\"template\": \"templates/anchor\", \"name\": \"Anchor\", \"position\": [%.4f, %.4f, %.4f]}\n]}",
            hop.standX, frogY, hop.standX, frogY + kHookAboveFrog, kAnchorDepth);
        return s + buf;
    }

    lh::Game& game_;
    PlaySetup setup_;
    std::function<void(lh::Input&)> pending_;
    int flights_ = 0;
};

// --- the search ------------------------------------------------------------------------------

// Where the aim line comes down through the height `y`, or nothing if it never gets that high.
std::optional<float> predictedLandingX(lh::Vec2 hook, Shot s, float y, float g, float maxPull) {
    return lh::aimLandingX(lh::aimLineOf(hook, s.angle, s.pull, maxPull), y, g);
}

// The pull that, at this angle, brings the aim line down on the target; the landing x grows
// with the pull at any angle short of straight up, so halving the interval finds it.
std::optional<float> pullFor(lh::Vec2 hook, float angle, lh::Vec2 target, float g, float maxPull) {
    auto x = [&](float p) { return predictedLandingX(hook, {angle, p}, target.y, g, maxPull); };
    const auto far = x(maxPull);
    if (!far || *far < target.x) return std::nullopt;
    float lo = 0, hi = maxPull;
    for (int i = 0; i < 30; ++i) {
        const float mid = (lo + hi) / 2;
        const auto m = x(mid);
        (!m || *m < target.x ? lo : hi) = mid;
    }
    return hi;
}

struct HopResult {
    bool passed = false;
    Shot shot;
    Outcome closest;               // the nearest miss, when it failed
    float window = 0;              // width of the good pull at the most forgiving angle
    bool autoplayerLands = false;  // the built-in player's own shot makes it
};

class Prover {
public:
    Prover(Rig& rig, float g, float maxPull, bool verbose) : rig_(rig), g_(g), maxPull_(maxPull), verbose_(verbose) {}

    // Finds a pull that lands; with `measure`, also how wide the good pull is where widest.
    HopResult prove(const Hop& hop, bool measure) {
        HopResult r;
        closestMiss_ = 1e9f;
        searchShots_ = 0;
        const lh::Vec2 hook = hop.hook();
        const float landY = hop.to.y + kFrogHalfHeight;

        // 1. The aim line's own answer: first where the built-in player aims (a little before
        //    the middle of the top), then other points along the top.
        const float usable = std::max(0.0f, hop.to.half() - 0.2f);
        const float autoX = hop.to.centre() - std::min(hop.to.half() * 0.3f, 0.4f);
        for (float x : {autoX, hop.to.centre(), hop.to.centre() - 0.8f * usable, hop.to.centre() + 0.4f * usable,
                        hop.to.centre() + 0.8f * usable}) {
            const auto p = lh::Autoplayer::aim(hook, {x, landY}, -g_, maxPull_);
            const Shot s{p.angle, p.length};
            if (x == autoX) {
                const Outcome a = rig_.fly(hop, s, true);
                r.autoplayerLands = a.kind == Outcome::OnTarget;
                if (verbose_)
                    std::printf("      built-in player from %.2f: %2.0f deg pull %.2f: %s at (%.2f, %.2f)\n",
                                hop.standX, lh::radToDeg(s.angle), s.pull, kindName(a.kind), a.at.x, a.at.y);
            }
            const auto o = attempt(hop, s, r);
            const bool landed = o && o->kind == Outcome::OnTarget;
            if (landed) {
                r.passed = true, r.shot = s;
                break;
            }
        }
        // 2. Every angle, steepest first: high arcs clear walls.
        for (int deg = 80; !r.passed && deg >= 25; deg -= 5)
            if (auto s = landAt(hop, lh::degToRad(static_cast<float>(deg)), r)) r.passed = true, r.shot = *s;
        if (!r.passed || !measure) return r;

        for (int deg : kMeasureAngles)
            if (auto s = landAt(hop, lh::degToRad(static_cast<float>(deg)), r))
                r.window = std::max(r.window, window(hop, *s));
        if (r.window == 0) r.window = window(hop, r.shot);
        return r;
    }

private:
    std::optional<Outcome> attempt(const Hop& hop, Shot s, HopResult& r) {
        if (s.pull <= 0 || s.pull > maxPull_ + 1e-4f || searchShots_ >= kSearchShotsPerHop) return std::nullopt;
        ++searchShots_;
        const Outcome o = rig_.fly(hop, s);
        if (verbose_)
            std::printf("      from %.2f to %s: %2.0f deg pull %.2f: %s at (%.2f, %.2f)\n", hop.standX,
                        describe(hop.to).c_str(), lh::radToDeg(s.angle), s.pull, kindName(o.kind), o.at.x, o.at.y);
        const float miss = o.kind == Outcome::OffScreen ? 1e8f : std::fabs(o.at.x - hop.to.centre());
        if (o.kind != Outcome::OnTarget && miss < closestMiss_) closestMiss_ = miss, r.closest = o;
        return o;
    }

    // A landing pull at this angle: the aim line's pull, then corrected by what the real flight
    // did, moving the aim point against each miss.
    std::optional<Shot> landAt(const Hop& hop, float angle, HopResult& r) {
        const lh::Vec2 hook = hop.hook();
        const float landY = hop.to.y + kFrogHalfHeight;
        float aimX = hop.to.centre();
        for (int k = 0; k < 4; ++k) {
            const auto p = pullFor(hook, angle, {aimX, landY}, g_, maxPull_);
            if (!p) return std::nullopt;
            const Shot s{angle, *p};
            const auto o = attempt(hop, s, r);
            if (!o || o->kind == Outcome::OffScreen) return std::nullopt;
            if (o->kind == Outcome::OnTarget) return s;
            aimX -= std::clamp(o->at.x - hop.to.centre(), -hop.to.half(), hop.to.half());
        }
        return std::nullopt;
    }

    bool lands(const Hop& hop, Shot s) {
        if (s.pull <= 0 || s.pull > maxPull_ + 1e-4f) return false;
        return rig_.fly(hop, s).kind == Outcome::OnTarget;
    }

    // One edge of the good pull: step out from a pull that lands, doubling the step, until one
    // misses; then halve the gap between the last hit and the miss.
    float edge(const Hop& hop, Shot from, float dir) {
        float good = from.pull, step = 0.04f, bad = -1;
        while (bad < 0) {
            const float p = good + dir * step;
            if (p <= 0 || p > maxPull_ + 1e-4f) return std::clamp(p, 0.0f, maxPull_);
            if (lands(hop, {from.angle, p}))
                good = p, step *= 2;
            else
                bad = p;
        }
        while (std::fabs(bad - good) > kWindowResolution) {
            const float mid = (good + bad) / 2;
            (lands(hop, {from.angle, mid}) ? good : bad) = mid;
        }
        return good;
    }

    float window(const Hop& hop, Shot s) { return edge(hop, s, +1) - edge(hop, s, -1); }

    Rig& rig_;
    float g_, maxPull_;
    bool verbose_;
    float closestMiss_ = 1e9f;
    int searchShots_ = 0;
};

// Where a frog may stand on a top before it jumps: the middle of the free stretch first (where
// a checkpoint puts a frog back after a fall), then either side of it.
std::vector<float> standingPoints(const Top& t) {
    const float mid = (t.standLeft + t.standRight) / 2;
    const float d = std::max(0.0f, std::min((t.standRight - t.standLeft) / 2 - kStandInset, kStandSpread));
    if (d < 0.05f) return {mid};
    return {mid, mid - d, mid + d};
}

// --- checking a chunk ----------------------------------------------------------------------

struct HopCheck {
    bool passed = false;
    std::string failure;
    float window = 0;
    bool autoplayerLands = false;
};

// One hop from every standing point; the good pull is measured from the first (the middle).
HopCheck checkHop(Prover& prover, Hop hop, const std::vector<float>& stands, const std::string& label, bool measure) {
    HopCheck c;
    for (size_t i = 0; i < stands.size(); ++i) {
        hop.standX = stands[i];
        const HopResult r = prover.prove(hop, measure && i == 0);
        if (!r.passed) {
            char buf[320];
            std::snprintf(buf, sizeof buf, "%s from x %.2f: no pull lands (closest: %s at x %.2f)", label.c_str(),
                          hop.standX, kindName(r.closest.kind), r.closest.at.x);
            c.failure = buf;
            return c;
        }
        if (i == 0) c.window = r.window, c.autoplayerLands = r.autoplayerLands;
    }
    c.passed = true;
    return c;
}

struct ChunkCheck {
    std::string failure;  // empty when it passes
    std::vector<HopCheck> hops;
    int entries = 0, entryAutoplayerMisses = 0;
    float entryMin = 1e9f, entryMax = 0;
};

// The hops inside a chunk; `opensRun` for a chunk the run starts on, where the frog begins at
// the scene's start or comes back at the first platform's checkpoint, and never lands there.
void checkInside(Prover& prover, const Chunk& c, bool opensRun, float frogStartX, bool measure, ChunkCheck& out) {
    for (size_t i = 0; i + 1 < c.tops.size(); ++i) {
        Hop hop;
        hop.placed = {{&c, 0.0f}};
        hop.from = c.tops[i];
        hop.to = c.tops[i + 1];
        std::vector<float> stands = standingPoints(hop.from);
        if (i == 0 && opensRun) stands = {frogStartX, hop.from.centre()};
        const std::string label = "hop " + std::to_string(i + 1) + " -> " + std::to_string(i + 2) + " (" +
                                  describe(hop.from) + " -> " + describe(hop.to) + ")";
        HopCheck h = checkHop(prover, hop, stands, label, measure);
        if (!h.passed) {
            out.failure = h.failure;
            return;
        }
        out.hops.push_back(h);
    }
}

// The hop in from the last platform of each chunk that can come before this one.
void checkEntries(Prover& prover, const Chunk& c, const std::set<const Chunk*>& before, bool measure, ChunkCheck& out) {
    for (const Chunk* p : before) {
        if (p->tops.empty() || !p->problems.empty()) continue;
        Hop hop;
        hop.placed = {{p, -p->end.x}, {&c, 0.0f}};
        hop.from = p->tops.back();
        hop.from.shift(-p->end.x);
        hop.to = c.tops.front();
        const std::string label =
            "hop in from " + p->name + " (" + describe(p->tops.back()) + " -> " + describe(hop.to) + ")";
        HopCheck h = checkHop(prover, hop, standingPoints(hop.from), label, measure);
        if (!h.passed) {
            out.failure = h.failure;
            return;
        }
        ++out.entries;
        if (!h.autoplayerLands) ++out.entryAutoplayerMisses;
        out.entryMin = std::min(out.entryMin, h.window);
        out.entryMax = std::max(out.entryMax, h.window);
    }
}

// --- pictures --------------------------------------------------------------------------------

// Every chunk as the play camera sees it, one picture every screen width from its first
// platform on, with the frog standing there: for looking at the course without playing it.
void takePictures(const std::vector<const Chunk*>& chunks, const PlaySetup& setup, const std::string& dir,
                  const std::string& assetDir) {
    lh::EngineOptions options;
    options.headless = true;
    options.offscreen = true;
    options.assetDir = assetDir;
    options.dataDir = (std::filesystem::temp_directory_path() / "lilyhop-chunk-checker").string();
    lh::Game game(options);
    game.loadProject();
    std::filesystem::create_directories(dir);
    // The play camera's backdrop: sky and hills ride on the camera.
    const std::string camera =
        "{\"name\": \"Main Camera\", \"components\": [{\"type\": \"Camera\", \"orthographicSize\": " +
        fmt(setup.cameraSize) +
        ", \"backgroundColor\": \"#C4E3F6\"}], \"children\": ["
        "{\"name\": \"Sky\", \"position\": [0, 0, 40], \"components\": [{\"type\": \"Sprite\", \"picture\": "
        "\"art/backdrop/sky\", \"sortingLayer\": \"Sky\"}]},"
        "{\"name\": \"Hills\", \"position\": [0, -2.3, 35], \"components\": [{\"type\": \"Sprite\", \"picture\": "
        "\"art/backdrop/hills\", \"sortingLayer\": \"Far\", \"drawMode\": \"tiled\", \"size\": [12, 2]}]}]}";
    int index = 0;
    for (const Chunk* c : chunks) {
        ++index;
        if (c->tops.empty()) continue;
        const Top& first = c->tops.front();
        const std::string text = "{\"entities\": [" + camera + ", {\"template\": \"" + c->tmpl->assetName() +
                                 "\"}, {\"template\": \"templates/frog\", \"position\": [" + fmt(first.centre()) +
                                 ", " + fmt(first.y + kFrogHalfHeight) + ", 0]}]}";
        lh::AssetLibrary* assets = game.services().assets;
        game.scene().setBuilder([assets, text](lh::Scene& sc) { assets->loadSceneText(sc, text, "pictures.json"); });
        game.scene().reloadNow();
        auto* cam = game.scene().find<lh::Camera>();
        if (!cam) continue;
        std::string name = c->name;
        std::replace(name.begin(), name.end(), '/', '-');
        const float width = 2 * setup.cameraSize * static_cast<float>(cam->screenSize().width) /
                            static_cast<float>(std::max(1, cam->screenSize().height));
        float x = first.centre() + setup.cameraLead;
        for (int k = 0; x - width / 2 < c->end.x; ++k, x += width) {
            cam->entity().setPosition({x, setup.cameraY, setup.cameraDepth});
            for (int f = 0; f < 3; ++f)
                game.engine().frame();
            char file[64];
            std::snprintf(file, sizeof file, "%02d-%s-%d.png", index, name.c_str(), k);
            const std::string path = (std::filesystem::path(dir) / file).string();
            if (!game.engine().screenshot(path)) std::fprintf(stderr, "could not write %s\n", path.c_str());
        }
    }
}

// --- the library -----------------------------------------------------------------------------

struct Library {
    std::vector<const lh::ChunkTemplate*> lists;  // stages 0..6, then the opening list
    std::vector<int> road;                        // the list that serves chunk n + 1
    PlaySetup setup;
    int opening() const { return static_cast<int>(lists.size()) - 1; }
    std::string listName(int i) const { return i == opening() ? "opening" : "stage " + std::to_string(i); }
};

// Loads the play scene (which refuses a library that breaks the spawner's limits, naming the
// file) and reads its spawner, frog, anchor and camera, before any frame runs.
Library loadLibrary(lh::Game& game) {
    Library lib;
    game.load();
    lh::Scene& scene = game.scene();
    auto* brain = scene.find<lh::BrainScript>();
    if (!brain) throw lh::LoadError("scenes/play.json: no BrainScript: the play scene has no spawner to check");
    lh::checkChunkLibrary(*brain, scene, "scenes/play.json");
    lib.lists = brain->allTemplates;
    lib.lists.push_back(brain->template_);

    // The spawner's own schedule says which list serves which chunk. It is run here on the
    // scene's spawner before its first frame, so nothing gets placed.
    lib.road.push_back(0);
    for (int placed = 1; placed < kScheduleChunks; ++placed) {
        brain->chunks_spawned = placed;
        brain->ChangeLevelDifficulty();
        lib.road.push_back(
            static_cast<int>(std::find(lib.lists.begin(), lib.lists.end(), brain->template_) - lib.lists.begin()));
    }

    auto* frog = scene.find<lh::PlayerScript>();
    auto* anchor = scene.find<lh::AnchorBehavior>();
    auto* cam = scene.find<lh::Camera>();
    if (!frog || !anchor || !cam)
        throw lh::LoadError("scenes/play.json: the play scene needs a frog, an anchor and a camera");
    const lh::Vec3 f = frog->entity().position();
    const lh::Vec3 c = cam->entity().position();
    lib.setup.frogStart = {f.x, f.y};
    lib.setup.cameraLead = frog->horizontalCameraOffset;
    lib.setup.cameraY = c.y;
    lib.setup.cameraDepth = c.z;
    lib.setup.cameraSize = cam->orthographicSize;
    lib.setup.maxPull = anchor->maxDragDistance;
    return lib;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Proves every chunk of the course library passable with the real launch"};
    std::string assetDir, only, picturesDir;
    bool quick = false, verbose = false;
    app.add_option("--assets", assetDir, "Asset directory (default: the one the build came from)");
    app.add_option("--only", only, "Check only the chunks whose name contains this text");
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
    std::map<const lh::EntityTemplate*, Chunk> chunks;
    std::vector<const Chunk*> ordered;
    std::vector<Stage> stages(lib.lists.size());
    for (size_t i = 0; i < lib.lists.size(); ++i) {
        stages[i].name = lib.listName(static_cast<int>(i));
        for (const lh::EntityTemplate* t : lib.lists[i]->Chunks) {
            auto [it, added] = chunks.try_emplace(t, inspect(*t, game.scene()));
            stages[i].chunks.push_back(&it->second);
        }
    }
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
    std::map<int, std::set<const Chunk*>> before;
    for (size_t n = 1; n < lib.road.size(); ++n)
        for (const Chunk* p : stages[lib.road[n - 1]].chunks)
            before[lib.road[n]].insert(p);
    // The run starts on a chunk of the first list, where the scene puts the frog.
    for (const lh::EntityTemplate* t : lib.lists[lib.road[0]]->Chunks) {
        Chunk& c = chunks.at(t);
        const lh::Vec2 f = lib.setup.frogStart;
        if (!c.tops.empty() &&
            (f.x < c.tops[0].left || f.x > c.tops[0].right || std::fabs(f.y - c.tops[0].y - kFrogHalfHeight) > 1e-3f))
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
    Prover prover(rig, g, lib.setup.maxPull, verbose);

    std::vector<std::string> failed;
    std::set<const Chunk*> insideDone;
    for (int si : order) {
        const Stage& st = stages[si];
        std::vector<float> stageWindows;
        std::printf("%s (%zu chunks)\n", st.name.c_str(), st.chunks.size());
        for (const Chunk* c : st.chunks) {
            if (!only.empty() && c->name.find(only) == std::string::npos) continue;
            ChunkCheck check;
            if (!c->problems.empty()) check.failure = c->problems.front();
            // A chunk in two lists has its inside proved once; its way in, for each list.
            const bool inside = insideDone.insert(c).second;
            if (check.failure.empty() && inside)
                checkInside(prover, *c, si == lib.road[0], lib.setup.frogStart.x, !quick, check);
            if (check.failure.empty() && !c->tops.empty()) checkEntries(prover, *c, before[si], !quick, check);

            char head[160];
            std::snprintf(head, sizeof head, "  %-24s %d platforms %d walls %5.1f long  ", c->name.c_str(),
                          static_cast<int>(c->tops.size()), static_cast<int>(c->walls.size()), c->end.x);
            if (!check.failure.empty()) {
                std::printf("%sFAIL: %s\n", head, check.failure.c_str());
                const std::string f = c->name + ": " + check.failure;
                if (std::find(failed.begin(), failed.end(), f) == failed.end()) failed.push_back(f);
                continue;
            }
            std::string hops;
            for (const HopCheck& h : check.hops) {
                if (!hops.empty()) hops += ' ';
                hops += quick ? std::string("ok") : fmt(h.window);
                if (!h.autoplayerLands) hops += "*";
                stageWindows.push_back(h.window);
            }
            if (!inside) hops = "(above)";
            std::string entry;
            if (check.entries > 0) {
                entry = "  in from " + std::to_string(check.entries) + " chunks";
                if (!quick) entry += " " + fmt(check.entryMin) + "-" + fmt(check.entryMax);
                if (check.entryAutoplayerMisses > 0) entry += " (" + std::to_string(check.entryAutoplayerMisses) + "*)";
            }
            std::printf("%sOK  good pull %s%s\n", head, hops.c_str(), entry.c_str());
        }
        if (!quick && !stageWindows.empty()) {
            std::sort(stageWindows.begin(), stageWindows.end());
            std::printf("  -- %zu hops: good pull narrowest %.2f, median %.2f\n", stageWindows.size(),
                        stageWindows.front(), stageWindows[stageWindows.size() / 2]);
        }
        std::printf("\n");
    }

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%zu chunks, %d flights, %.1f s\n", chunks.size(), rig.flights(), seconds);
    std::fflush(stdout);
    if (!failed.empty()) {
        for (const std::string& f : failed)
            std::fprintf(stderr, "cannot be passed: %s\n", f.c_str());
        return 1;
    }
    std::printf("every chunk passes\n");
    return 0;
}
