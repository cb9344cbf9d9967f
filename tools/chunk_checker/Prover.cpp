#include "Prover.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/Autoplayer.h"
#include "frog/AimLine.h"

namespace chunkcheck {

namespace {

// Where a frog may stand when it jumps: the middle and either side, kept off the very edge,
// and on a long bank no further out than a landing would put it.
constexpr float kStandInset = 0.3f;
constexpr float kStandSpread = 0.8f;

// The search and the measure.
constexpr int kSearchShotsPerHop = 120;
constexpr float kWindowResolution = 0.01f;
constexpr int kMeasureAngles[] = {40, 50, 60, 70};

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

// Where a frog may stand on a top before it jumps: the middle of the free stretch first (where
// a checkpoint puts a frog back after a fall), then either side of it.
std::vector<float> standingPoints(const Top& t) {
    const float mid = (t.standLeft + t.standRight) / 2;
    const float d = std::max(0.0f, std::min((t.standRight - t.standLeft) / 2 - kStandInset, kStandSpread));
    if (d < 0.05f) return {mid};
    return {mid, mid - d, mid + d};
}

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

}  // namespace

// Finds a pull that lands; with `measure`, also how wide the good pull is where widest.
HopResult Prover::prove(const Hop& hop, bool measure) {
    HopResult r;
    closestMiss_ = 1e9f;
    searchShots_ = 0;
    const lh::Vec2 hook = hop.hook(setup_);
    const float landY = hop.to.y + setup_.frogHalfHeight;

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
                std::printf("      built-in player from %.2f: %2.0f deg pull %.2f: %s at (%.2f, %.2f)\n", hop.standX,
                            lh::radToDeg(s.angle), s.pull, kindName(a.kind), a.at.x, a.at.y);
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

std::optional<Outcome> Prover::attempt(const Hop& hop, Shot s, HopResult& r) {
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
std::optional<Shot> Prover::landAt(const Hop& hop, float angle, HopResult& r) {
    const lh::Vec2 hook = hop.hook(setup_);
    const float landY = hop.to.y + setup_.frogHalfHeight;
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

// The frog's box, as the rig saw it frame by frame, comes within `reach` of the fly's centre.
bool Prover::passes(lh::Vec2 fly, float reach) const {
    for (lh::Vec2 p : rig_.lastPath()) {
        const float dx = std::max(0.0f, std::fabs(p.x - fly.x) - setup_.frogHalfWidth);
        const float dy = std::max(0.0f, std::fabs(p.y - fly.y) - setup_.frogHalfWidth);
        if (dx * dx + dy * dy <= reach * reach) return true;
    }
    return false;
}

// First the angle of the aim line's parabola through the fly and the middle of the target,
// then its neighbours, then every angle: at each the landing pull is found as the prover does,
// and kept if the flight also went by the fly.
std::optional<Shot> Prover::catchOnTheWay(const Hop& hop, lh::Vec2 fly, float reach) {
    const lh::Vec2 hook = hop.hook(setup_);
    const lh::Vec2 to{hop.to.centre(), hop.to.y + setup_.frogHalfHeight};
    std::vector<float> angles;
    // y = m X − k X² through both points, X measured from the line's start.
    const lh::Vec2 start = lh::aimStart(hook, to.x - hook.x);
    const float x1 = fly.x - start.x, y1 = fly.y - start.y, x2 = to.x - start.x, y2 = to.y - start.y;
    const float det = -x1 * x2 * x2 + x2 * x1 * x1;
    if (std::fabs(det) > 1e-4f) {
        const float m = (-y1 * x2 * x2 + y2 * x1 * x1) / det;
        const float base = std::atan(m) * (x2 < 0 ? -1.0f : 1.0f) + (x2 < 0 ? lh::degToRad(180.0f) : 0.0f);
        for (float d : {0.0f, 2.5f, -2.5f, 5.0f, -5.0f})
            angles.push_back(base + lh::degToRad(d));
    }
    for (int deg = 80; deg >= 25; deg -= 5)
        angles.push_back(lh::degToRad(static_cast<float>(deg)));
    HopResult r;
    for (float a : angles) {
        closestMiss_ = 1e9f;
        searchShots_ = 0;
        if (auto s = landAt(hop, a, r); s && passes(fly, reach)) return s;
    }
    return std::nullopt;
}

bool Prover::lands(const Hop& hop, Shot s) {
    if (s.pull <= 0 || s.pull > maxPull_ + 1e-4f) return false;
    return rig_.fly(hop, s).kind == Outcome::OnTarget;
}

// One edge of the good pull: step out from a pull that lands, doubling the step, until one
// misses; then halve the gap between the last hit and the miss.
float Prover::edge(const Hop& hop, Shot from, float dir) {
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

float Prover::window(const Hop& hop, Shot s) {
    return edge(hop, s, +1) - edge(hop, s, -1);
}

FlyCheck checkFlies(Prover& prover, const Chunk& c) {
    FlyCheck out;
    for (const FlyMarker& f : c.flies) {
        char at[96];
        std::snprintf(at, sizeof at, "fly marker \"%s\" at (%.2f, %.2f)", f.name.c_str(), f.at.x, f.at.y);
        // The hop under the marker first, then the hops either side of it.
        std::vector<size_t> hops;
        for (size_t i = 0; i + 1 < c.tops.size(); ++i)
            if (c.tops[i].centre() <= f.at.x && f.at.x <= c.tops[i + 1].centre()) hops.push_back(i);
        for (size_t i = 0; i + 1 < c.tops.size(); ++i)
            if (std::find(hops.begin(), hops.end(), i) == hops.end()) hops.push_back(i);
        std::string reached;
        for (size_t i : hops) {
            Hop hop;
            hop.placed = {{&c, 0.0f}};
            hop.from = c.tops[i];
            hop.to = c.tops[i + 1];
            for (float stand : standingPoints(hop.from)) {
                hop.standX = stand;
                if (auto s = prover.catchOnTheWay(hop, f.at, f.reach)) {
                    char buf[160];
                    std::snprintf(buf, sizeof buf, "caught on hop %zu -> %zu from x %.2f at %.0f deg pull %.2f", i + 1,
                                  i + 2, stand, lh::radToDeg(s->angle), s->pull);
                    reached = buf;
                    break;
                }
            }
            if (!reached.empty()) break;
        }
        if (reached.empty()) {
            out.failure = std::string(at) + ": no jump that lands passes through it";
            out.lines.push_back("    " + std::string(at) + "  FAIL: no jump that lands passes through it");
            return out;
        }
        out.lines.push_back("    " + std::string(at) + "  " + reached);
    }
    return out;
}

ChunkCheck checkChunk(Prover& prover, const Chunk& c, const ChunkPlace& place, bool measure) {
    ChunkCheck check;
    if (!c.problems.empty()) check.failure = c.problems.front();
    if (check.failure.empty() && place.inside) checkInside(prover, c, place.opensRun, place.frogStartX, measure, check);
    if (check.failure.empty() && !c.tops.empty()) checkEntries(prover, c, place.before, measure, check);
    return check;
}

std::string reportLine(const Chunk& c, const ChunkCheck& check, bool inside, bool quick) {
    char head[160];
    std::snprintf(head, sizeof head, "  %-24s %d platforms %d walls %5.1f long  ", c.name.c_str(),
                  static_cast<int>(c.tops.size()), static_cast<int>(c.walls.size()), c.end.x);
    if (!check.failure.empty()) return head + ("FAIL: " + check.failure);
    std::string hops;
    for (const HopCheck& h : check.hops) {
        if (!hops.empty()) hops += ' ';
        hops += quick ? std::string("ok") : fmt(h.window);
        if (!h.autoplayerLands) hops += "*";
    }
    if (!inside) hops = "(above)";
    std::string entry;
    if (check.entries > 0) {
        entry = "  in from " + std::to_string(check.entries) + " chunks";
        if (!quick) entry += " " + fmt(check.entryMin) + "-" + fmt(check.entryMax);
        if (check.entryAutoplayerMisses > 0) entry += " (" + std::to_string(check.entryAutoplayerMisses) + "*)";
    }
    return head + ("OK  good pull " + hops + entry);
}

}  // namespace chunkcheck
