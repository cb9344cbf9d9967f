#include "Prover.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "frog/AimLine.h"
#include "pilot/Autoplayer.h"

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

// Moving targets: release moments spread over one cycle of the target's motion (a frog never
// waits longer than that), the longest flight a pull can make after its let-go, and a smaller
// search at each moment.
constexpr int kReleaseMoments = 8;
constexpr float kLongestFlight = 3.5f;  // seconds
constexpr int kSearchShotsPerMoment = 40;

// Where the built-in player aims on a top.
float autoplayerSpot(const Top& t) {
    return lh::Autoplayer::spotOn(t.centre(), t.half());
}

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

// One hop from every standing point (or, from a moving part, from where each landing on it
// came to rest); the good pull is measured from the first (the middle).
HopCheck checkHop(Prover& prover, Hop hop, const std::vector<float>& stands, const std::vector<Arrival>& arrivals,
                  const std::string& label, bool measure) {
    HopCheck c;
    c.cycle = hop.to.cycle;
    const size_t n = arrivals.empty() ? stands.size() : arrivals.size();
    for (size_t i = 0; i < n; ++i) {
        if (arrivals.empty()) {
            hop.standX = stands[i];
        } else {
            hop.arrived = arrivals[i];
            hop.standX = arrivals[i].at.x;
        }
        const HopResult r = prover.prove(hop, measure && i == 0);
        char buf[400];
        if (r.carried) {
            std::snprintf(buf, sizeof buf, "%s from x %.2f: the frog riding %s is %s at x %.2f", label.c_str(),
                          hop.standX, hop.to.what.c_str(), kindName(r.carried->kind), r.carried->at.x);
            c.failure = buf;
            return c;
        }
        if (!r.passed) {
            if (hop.to.moves())
                std::snprintf(buf, sizeof buf,
                              "%s from x %.2f: no release moment within a cycle of %.1f s lands (closest: %s at x "
                              "%.2f)",
                              label.c_str(), hop.standX, hop.to.cycle, kindName(r.closest.kind), r.closest.at.x);
            else if (const float cycle = hazardCycleOf(hop); cycle > 0)
                std::snprintf(buf, sizeof buf,
                              "%s from x %.2f: no pull lands at any release moment within the hazards' cycle of %.1f "
                              "s (closest: %s at x %.2f)",
                              label.c_str(), hop.standX, cycle, kindName(r.closest.kind), r.closest.at.x);
            else
                std::snprintf(buf, sizeof buf, "%s from x %.2f: no pull lands (closest: %s at x %.2f)", label.c_str(),
                              hop.standX, kindName(r.closest.kind), r.closest.at.x);
            c.failure = buf;
            return c;
        }
        if (i == 0) c.window = r.window, c.autoplayerLands = r.autoplayerLands;
        c.longestWait = std::max(c.longestWait, r.wait);
        if (r.arrival) c.arrivals.push_back(*r.arrival);
    }
    c.passed = true;
    return c;
}

// A frog waiting on a still top, wherever it may stand, lives through a whole cycle of the
// chunk's hazards, unless what kills it gives warning; the first that does not is the failure.
std::string waitingKilled(Prover& prover, const Chunk& c, const Top& top, const std::vector<float>& stands) {
    constexpr float kWaitBeyondCycle = 0.5f;  // seconds
    if (c.unannounced.empty() || c.hazardCycle <= 0 || top.moves()) return {};
    Hop hop;
    hop.placed = {{&c, 0.0f}};
    hop.from = hop.to = top;
    for (float stand : stands) {
        hop.standX = stand;
        if (const auto at = prover.killedWaiting(hop, c.hazardCycle + kWaitBeyondCycle)) {
            char buf[320];
            std::snprintf(buf, sizeof buf,
                          "%s: a frog waiting there at x %.2f is killed at (%.2f, %.2f) within the hazards' cycle of "
                          "%.1f s, with no warning (%s)",
                          describe(top).c_str(), stand, at->x, at->y, c.hazardCycle, c.unannounced.c_str());
            return buf;
        }
    }
    return {};
}

// The hops inside a chunk; `opensRun` for a chunk the run starts on, where the frog begins at
// the scene's start or comes back at the first platform's checkpoint, and never lands there.
void checkInside(Prover& prover, const Chunk& c, bool opensRun, float frogStartX, bool measure, ChunkCheck& out) {
    std::vector<Arrival> arrivals;  // where the last hop's landings on a moving part came to rest
    for (size_t i = 0; i < c.tops.size(); ++i) {
        std::vector<float> stands = standingPoints(c.tops[i]);
        if (i == 0 && opensRun) stands = {frogStartX, c.tops[i].centre()};
        if (std::string killed = waitingKilled(prover, c, c.tops[i], stands); !killed.empty()) {
            out.failure = killed;
            return;
        }
    }
    for (size_t i = 0; i + 1 < c.tops.size(); ++i) {
        Hop hop;
        hop.placed = {{&c, 0.0f}};
        hop.from = c.tops[i];
        hop.to = c.tops[i + 1];
        std::vector<float> stands = standingPoints(hop.from);
        if (i == 0 && opensRun) stands = {frogStartX, hop.from.centre()};
        const std::string label = "hop " + std::to_string(i + 1) + " -> " + std::to_string(i + 2) + " (" +
                                  describe(hop.from) + " -> " + describe(hop.to) + ")";
        HopCheck h =
            checkHop(prover, hop, stands, hop.from.moves() ? arrivals : std::vector<Arrival>{}, label, measure);
        if (!h.passed) {
            out.failure = h.failure;
            return;
        }
        arrivals = h.arrivals;
        out.hops.push_back(h);
    }
}

// The hop in from the last platform of each chunk that can come before this one.
void checkEntries(Prover& prover, const Chunk& c, const ChunkSet& before, bool measure, ChunkCheck& out) {
    for (const Chunk* p : before) {
        if (p->tops.empty() || !p->problems.empty()) continue;
        Hop hop;
        hop.placed = {{p, -p->end.x}, {&c, 0.0f}};
        hop.from = p->tops.back();
        hop.from.shift(-p->end.x);
        hop.to = c.tops.front();
        hop.toChunk = 1;
        const std::string label =
            "hop in from " + p->name + " (" + describe(p->tops.back()) + " -> " + describe(hop.to) + ")";
        HopCheck h = checkHop(prover, hop, standingPoints(hop.from), {}, label, measure);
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

float hazardCycleOf(const Hop& hop) {
    float cycle = 0;
    for (const auto& [chunk, x] : hop.placed)
        cycle = std::max(cycle, chunk->hazardCycle);
    return cycle;
}

// Finds a pull that lands; with `measure`, also how wide the good pull is where widest. Among
// hazards on a clock of their own the frog may wait for its moment: when no pull lands at
// once, the release moments spread over their cycle are tried in turn.
HopResult Prover::prove(const Hop& hop, bool measure) {
    if (hop.to.moves()) return proveMoving(hop, measure);
    HopResult r;
    closestMiss_ = 1e9f;
    searchShots_ = 0;
    searchStill(hop, r);
    const float cycle = hazardCycleOf(hop);
    Hop h = hop;
    for (int k = 1; k < kReleaseMoments && !r.passed && cycle > 0; ++k) {
        h.wait = cycle * static_cast<float>(k) / kReleaseMoments;
        searchShots_ = 0;
        searchStill(h, r);
        if (r.passed) r.wait = h.wait;
    }
    if (!r.passed || !measure) return r;
    h.wait = r.wait;
    for (int deg : kMeasureAngles)
        if (auto s = landAt(h, lh::degToRad(static_cast<float>(deg)), r)) r.window = std::max(r.window, window(h, *s));
    if (r.window == 0) r.window = window(h, r.shot);
    return r;
}

void Prover::searchStill(const Hop& hop, HopResult& r) {
    const lh::Vec2 hook = hop.hook(setup_);
    const float landY = hop.to.y + setup_.frogHalfHeight;

    // 1. The aim line's own answer: first where the built-in player aims (a little before
    //    the middle of the top), then other points along the top.
    const float usable = std::max(0.0f, hop.to.half() - 0.2f);
    const float autoX = autoplayerSpot(hop.to);
    for (float x : {autoX, hop.to.centre(), hop.to.centre() - 0.8f * usable, hop.to.centre() + 0.4f * usable,
                    hop.to.centre() + 0.8f * usable}) {
        const auto p = lh::Autoplayer::aim(hook, {x, landY}, -g_, maxPull_);
        const Shot s{p.angle, p.length};
        if (x == autoX && hop.wait == 0) {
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
}

std::optional<lh::Vec2> Prover::killedWaiting(const Hop& hop, float seconds) {
    return rig_.killedWaiting(hop, seconds);
}

std::optional<Outcome> Prover::attempt(const Hop& hop, Shot s, HopResult& r) {
    const int cap = hop.to.moves() ? kSearchShotsPerMoment : kSearchShotsPerHop;
    if (s.pull <= 0 || s.pull > maxPull_ + 1e-4f || searchShots_ >= cap) return std::nullopt;
    ++searchShots_;
    const Outcome o = rig_.fly(hop, s);
    if (verbose_)
        std::printf("      from %.2f to %s: %2.0f deg pull %.2f: %s at (%.2f, %.2f)\n", hop.standX,
                    describe(hop.to).c_str(), lh::radToDeg(s.angle), s.pull, kindName(o.kind), o.at.x, o.at.y);
    const float targetX =
        hop.to.moves() ? trackedAt(hop, static_cast<float>(o.frame) / kFramesPerSecond).centre() : hop.to.centre();
    const float miss = o.kind == Outcome::OffScreen ? 1e8f : std::fabs(o.at.x - targetX);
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

// The moving target's top `seconds` into the hop's clock, as the still frog saw it.
const Top& Prover::trackedAt(const Hop& hop, float seconds) const {
    if (track_.empty()) return hop.to;
    const long i = std::lround(seconds * kFramesPerSecond);
    return track_[static_cast<size_t>(std::clamp(i, 0L, static_cast<long>(track_.size()) - 1))];
}

// A target that moves: the frog waits on its platform for one of the release moments spread
// over a cycle of the target's motion, and at each the aim line is solved for where the target
// will be when the flight comes down (the built-in player's own shot first, then every angle,
// corrected by the real flights). The first landing rides the target for a full cycle: a part
// that carries the frog into harm fails the hop whatever else would land.
HopResult Prover::proveMoving(const Hop& hop, bool measure) {
    HopResult r;
    closestMiss_ = 1e9f;
    const float cycle = hop.to.cycle;
    const int frames = static_cast<int>((cycle + kLongestFlight) * kFramesPerSecond) + kPullFrames + 1;
    track_ = rig_.track(hop, frames);
    const lh::Vec2 hook = hop.hook(setup_);
    Hop h = hop;
    h.ride = cycle;
    for (int k = 0; k < kReleaseMoments && !r.passed; ++k) {
        h.wait = cycle * static_cast<float>(k) / kReleaseMoments;
        searchShots_ = 0;
        // The let-go comes kPullFrames after the frog stops waiting.
        const float letGo = h.wait + static_cast<float>(kPullFrames) / kFramesPerSecond;
        for (bool builtIn : {true, false}) {
            auto landing = [&](float t) {
                const Top& top = trackedAt(hop, letGo + t);
                return lh::Vec2{builtIn ? autoplayerSpot(top) : top.centre(), top.y + setup_.frogHalfHeight};
            };
            const auto p = lh::Autoplayer::aimAhead(hook, landing, setup_.releaseDelay, -g_, maxPull_);
            const auto o = attempt(h, {p.angle, p.length}, r);
            if (verbose_ && o)
                std::printf("      wait %.2f s, %s aim: %s at (%.2f, %.2f) frame %d\n", h.wait,
                            builtIn ? "built-in player's" : "middle", kindName(o->kind), o->at.x, o->at.y, o->frame);
            if (!o) continue;
            if (o->carried()) {
                r.carried = o;
                return r;
            }
            if (o->kind == Outcome::OnTarget) {
                r.autoplayerLands = r.autoplayerLands || builtIn;
                r.passed = true, r.shot = {p.angle, p.length}, r.wait = h.wait, r.arrival = rig_.arrivalOf(h, *o);
                break;
            }
        }
        for (int deg = 80; !r.passed && deg >= 25; deg -= 5) {
            const auto o = landAtMoving(h, lh::degToRad(static_cast<float>(deg)), r);
            if (o && o->carried()) {
                r.carried = o;
                return r;
            }
        }
    }
    if (!r.passed || !measure) return r;
    // The good pull at the moment that landed, without riding each flight.
    h.wait = r.wait;
    h.ride = 0;
    r.window = window(h, r.shot);
    return r;
}

// A landing pull at this angle on a moving target: the aim line's pull at where the target
// will be, then corrected by where the real flight came down against where the target was.
std::optional<Outcome> Prover::landAtMoving(const Hop& hop, float angle, HopResult& r) {
    const lh::Vec2 hook = hop.hook(setup_);
    const float letGo = hop.wait + static_cast<float>(kPullFrames) / kFramesPerSecond;
    float shift = 0;
    for (int k = 0; k < 4; ++k) {
        float t = setup_.releaseDelay + 1.0f;
        std::optional<float> pull;
        for (int round = 0; round < 4; ++round) {
            const Top& top = trackedAt(hop, letGo + t);
            const lh::Vec2 at{top.centre() + shift, top.y + setup_.frogHalfHeight};
            pull = pullFor(hook, angle, at, g_, maxPull_);
            if (!pull) break;
            const auto next =
                lh::Autoplayer::flightSeconds(hook, {angle, *pull}, at.y, setup_.releaseDelay, -g_, maxPull_);
            if (!next) break;
            t = *next;
        }
        if (!pull) return std::nullopt;
        const Shot s{angle, *pull};
        const auto o = attempt(hop, s, r);
        if (!o || o->kind == Outcome::OffScreen) return std::nullopt;
        if (o->carried()) return o;
        if (o->kind == Outcome::OnTarget) {
            r.passed = true, r.shot = s, r.wait = hop.wait, r.arrival = rig_.arrivalOf(hop, *o);
            return o;
        }
        const Top& was = trackedAt(hop, static_cast<float>(o->frame) / kFramesPerSecond);
        shift -= std::clamp(o->at.x - was.centre(), -hop.to.half(), hop.to.half());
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
    const lh::Vec2 start = lh::aimStart(hook, (to - hook).normalized());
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
    float wait = -1;
    for (const HopCheck& h : check.hops)
        if (h.cycle > 0) wait = std::max(wait, h.longestWait);
    if (wait >= 0) hops += "  moving parts: waits up to " + fmt(wait) + " s";
    std::string entry;
    if (check.entries > 0) {
        entry = "  in from " + std::to_string(check.entries) + " chunks";
        if (!quick) entry += " " + fmt(check.entryMin) + "-" + fmt(check.entryMax);
        if (check.entryAutoplayerMisses > 0) entry += " (" + std::to_string(check.entryAutoplayerMisses) + "*)";
    }
    return head + ("OK  good pull " + hops + entry);
}

}  // namespace chunkcheck
