#include "pilot/Autoplayer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "course/ResetGameScript.h"
#include "frog/AimLine.h"
#include "frog/AnchorBehavior.h"
#include "frog/PlayerScript.h"
#include "objects/BeeLogic.h"
#include "objects/ChompScript.h"
#include "objects/DeathCheck.h"
#include "objects/FishLogic.h"
#include "objects/FlyLogic.h"
#include "objects/LilypadScript.h"
#include "objects/Motion.h"
#include "objects/Swoop.h"
#include "platform/Engine.h"
#include "platform/ads/LocalAdService.h"
#include "platform/core/Random.h"
#include "platform/input/Input.h"
#include "platform/physics/Body.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CircleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/review/LocalReviewService.h"
#include "platform/scene/Scene.h"
#include "platform/time/FrameTime.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiRect.h"
#include "screens/OverlayPage.h"

namespace lh {

namespace {
// Patience, like a person's: let the new anchor settle before gripping it.
constexpr int kSettleFrames = 24;
constexpr int kDragFrames = 14;
constexpr int kHoldFrames = 4;
// In a hurry (a chomper about to bite, a sinking pad) a person grabs and pulls at once.
constexpr int kHurriedSettleFrames = 4;
constexpr int kHurriedDragFrames = 8;
constexpr int kHurriedHoldFrames = 2;
// Start the pull this long before a chomper bites or a lilypad goes under: the pull, the
// launch and the climb out of reach take their time too.
constexpr double kLeaveLead = 1.0;  // seconds
// A bite is kept in mind this much longer than the chomper's own bite lasts, so that one that
// starts a little later than reckoned is still waited out: its wait is reckoned here from the
// frame the frog's box is seen in the sensing area, not from the physics step that starts it.
constexpr float kBiteWatchedPast = 0.45f;  // seconds
// How far ahead a hazard coming to where the frog stands is looked for.
constexpr double kLookAhead = 2.5;  // seconds
// Hazards: those this far behind or ahead of the frog are watched; a flight keeps this much
// room between the frog's reach and a hazard's, checked every this many seconds, and after the
// landing the frog stands this long on the spot (till its next pull) and must be left alone
// there too. A frog never waits longer than this for hazards to clear.
constexpr float kHazardBehind = 3.0f, kHazardAhead = 9.0f;  // units
constexpr float kFrogReach = 0.3f;                          // units
constexpr float kHazardMargin = 0.15f;                      // units
constexpr float kHazardSampleStep = 1.0f / 60;              // seconds: a leaping fish is fast
constexpr float kStayAfterLanding = 1.0f;                   // seconds
constexpr float kLongestHazardWait = 12.0f;                 // seconds
// Beside a chomper the frog lets go again this long after it touches down, at the earliest and
// at the latest (it is sensed before it lands, and takes a moment to come to rest); the way
// out is checked at moments this far apart over that stretch.
constexpr double kWayOutFrom = 0.55, kWayOutTo = 1.0;  // seconds
constexpr double kWayOutStep = 0.05;                  // seconds
// A hazard that does not repeat is carried on at the speed seen over this long. One whose cycle
// nothing tells (a snail round its stone) is watched this long for coming back to where it was,
// moving the same way, after at least the shortest cycle; a cycle so found is dropped as soon
// as the hazard strays from it.
constexpr double kSpeedSpan = 0.1;      // seconds
constexpr double kLongestFound = 12.0;  // seconds
constexpr double kShortestFound = 1.0;  // seconds
constexpr float kSamePlace = 0.04f;     // units
constexpr float kStray = 0.15f;         // units
// Where it aims on a top: just before the middle (a share of the half width, at most so much);
// on a narrow top the middle itself. A frog whose centre comes down past either edge slides off,
// so a hand that pulls short misses as easily as one that pulls long.
constexpr float kSpotBefore = 0.1f;
constexpr float kSpotBeforeMost = 0.15f;  // units
constexpr float kNarrowTop = 0.45f;       // units of half width
// How high the frog's centre stands on a top.
constexpr float kFrogHalfHeight = 0.25f;
// Flies: a shot goes for one when the aim line passes this close to it (world units; well inside
// the fly's catch radius and the frog's half width together, for a fly that drifts), its flight
// checked every this many seconds against a box of the frog's size, from this high above the
// landing height on (lower, the frog is arriving on the top).
constexpr float kFlyReach = 0.3f;
constexpr float kFlightSampleStep = 0.02f;
constexpr Vec2 kFrogSize{0.4f, 0.55f};
constexpr float kFlightClearance = 0.3f;
// How close to a top's edge a landing aimed through a fly may come.
constexpr float kEdgeMargin = 0.25f;
// Moving targets: a release moment is taken when the flight the aim line promises comes down
// on the spot within this much of its slack, and the spot moves less than its slack (and this
// much up or down) in the seconds either side of the landing. A target that offers no such
// moment in this many cycles is jumped at as it comes.
constexpr float kSteadyAround = 0.1f;  // seconds
constexpr float kSteadyRise = 0.15f;   // units
constexpr float kLongestWaitCycles = 3;
// The anchor's hook rides as high above the frog as the frog places it.
constexpr float kHookAboveFrog = PlayerScript::kAnchorAbove;
// Where the frog grips: the ball's resting place.
constexpr float kBallRestDrop = 0.0f;
// How unsteady the hand is: a fraction of the pull, and degrees of aim.
constexpr float kHandError = 0.07f;
constexpr float kHandAngleError = 3.0f;
// Nor does it let go on the very frame it meant to: up to this many frames early or late, which
// matters against a creature that moves fast.
constexpr int kHandTimingFrames = 3;
// The game-over screen: read it (the panel slides in for half a second) before choosing, and
// give each press time to take effect before looking again.
constexpr int kReadGameOverFrames = 45;
constexpr int kAfterPressFrames = 40;
// Between two presses of Escape on a page that stays open.
constexpr int kPageCloseFrames = 30;
// Presses of the continue button that find no advertisement ready before giving up on the
// continue and restarting instead.
constexpr int kContinueAttempts = 8;

constexpr const char* kContinueOperation = "PlayRewardedAd";
constexpr const char* kRestartOperation = "ResetGame";

Vec2 centreOf(const ScreenRect& r) {
    return {r.x + r.w / 2, r.y + r.h / 2};
}

/// The active, pressable button under `root` that calls `operation`.
Button* buttonCalling(Entity& root, std::string_view operation) {
    for (Button* b : root.getAllInChildren<Button>())
        if (b->operation == operation && b->interactable && b->entity().activeInHierarchy()) return b;
    return nullptr;
}
}  // namespace

namespace {
// Any fixed odd number: the hand's draws stay apart from the game's for the same seed.
constexpr uint64_t kHandSeedMix = 0x9e3779b97f4a7c15ULL;
}  // namespace

Autoplayer::Autoplayer(Engine& engine, Hand hand)
    : engine_(&engine), hand_(hand), handError_(engine.options().seed ^ kHandSeedMix) {}

float Autoplayer::spotOn(float centreX, float halfWidth) {
    return centreX - std::min({halfWidth * kSpotBefore, kSpotBeforeMost, std::max(0.0f, halfWidth - kNarrowTop)});
}

namespace {
// How far from its centre a kill area reaches: its circle, or its box's half diagonal.
float reachOf(const Entity& area) {
    const Vec3 s = area.lossyScale();
    const float scale = std::max(std::fabs(s.x), std::fabs(s.y));
    if (const auto* c = area.get<CircleCollider>()) return c->radius * scale;
    if (const auto* b = area.get<BoxCollider>())
        return std::hypot(b->size.x * std::fabs(s.x), b->size.y * std::fabs(s.y)) / 2;
    return 0;
}

// The centre of `area`'s kill collider.
Vec2 centreOf(const Entity& area) {
    if (const auto* b = area.get<BoxCollider>()) return area.transformPoint(Vec3(b->offset)).xy();
    return area.position().xy();
}

// A box of `size` at `at` overlaps `e`'s box collider.
bool overlapsBox(const Entity& e, const BoxCollider& box, Vec2 at, Vec2 size) {
    const Vec3 s = e.lossyScale();
    const Vec2 c = e.transformPoint(Vec3(box.offset)).xy();
    return std::fabs(at.x - c.x) <= (box.size.x * std::fabs(s.x) + size.x) / 2 &&
           std::fabs(at.y - c.y) <= (box.size.y * std::fabs(s.y) + size.y) / 2;
}
}  // namespace

// A hazard's motion repeats every `cycle` seconds (a spider's climb) or goes on as it goes (a
// snail's crawl): what it will do is read off what it did.
void Autoplayer::watchHazards(Vec2 frog) {
    const double now = engine_->services().time->time;
    std::vector<Hazard> kept;
    for (DeathCheck* d : engine_->scene().findAll<DeathCheck>()) {
        if (d->isWater) continue;
        Entity& area = d->entity();
        // A kill area on a swooping creature is followed along its swoop (watchSwoopers).
        if (area.get<Swoop>() || (area.parent() && area.parent()->get<Swoop>())) continue;
        const Vec2 at = centreOf(area);
        if (at.x < frog.x - kHazardBehind || at.x > frog.x + kHazardAhead) continue;
        auto it =
            std::find_if(hazards_.begin(), hazards_.end(), [&](const Hazard& h) { return h.area == EntityRef(&area); });
        Hazard h = it != hazards_.end() ? std::move(*it) : Hazard{&area, hazardCycle(area), false, reachOf(area), {}};
        if (h.found) {
            const auto expected = hazardAt(h, now);
            if (!expected || (*expected - at).length() > kStray) h.cycle = 0, h.found = false;
        }
        if (h.cycle == 0) findCycle(h, now, at);
        h.seen.emplace_back(now, at);
        const double keep = h.found || h.cycle == 0 ? kLongestFound : h.cycle + 0.5;
        while (h.seen.size() > 2 && now - h.seen[1].first > keep)
            h.seen.pop_front();
        kept.push_back(std::move(h));
    }
    hazards_ = std::move(kept);
}

// Back where it was a while ago, going the same way: that while is its cycle.
void Autoplayer::findCycle(Hazard& h, double now, Vec2 at) {
    if (h.seen.size() < 2) return;
    const Vec2 step = at - h.seen.back().second;
    if (step.length() < 1e-4f) return;  // still: nothing to tell one moment from another
    for (size_t i = h.seen.size() - 1; i-- > 1;) {
        const double then = h.seen[i].first;
        if (now - then < kShortestFound) continue;
        const Vec2 was = h.seen[i].second, before = h.seen[i - 1].second;
        const Vec2 stepThen = was - before;
        if ((was - at).length() <= kSamePlace && stepThen.x * step.x + stepThen.y * step.y > 0) {
            h.cycle = static_cast<float>(now - then);
            h.found = true;
            return;
        }
    }
}

std::optional<Vec2> Autoplayer::hazardAt(const Hazard& h, double t) const {
    if (h.seen.empty()) return std::nullopt;
    const double now = h.seen.back().first;
    if (h.cycle > 0) {
        if (now - h.seen.front().first < h.cycle) return std::nullopt;
        const double then = t - std::ceil((t - now) / h.cycle) * h.cycle;
        auto it = std::lower_bound(h.seen.begin(), h.seen.end(), then,
                                   [](const std::pair<double, Vec2>& s, double x) { return s.first < x; });
        return it == h.seen.end() ? h.seen.back().second : it->second;
    }
    // Carried on at the speed of the last few frames.
    const auto& last = h.seen.back();
    auto prev = std::find_if(h.seen.rbegin(), h.seen.rend(),
                             [&](const std::pair<double, Vec2>& s) { return last.first - s.first >= kSpeedSpan; });
    if (prev == h.seen.rend()) return h.seen.size() > 1 ? std::nullopt : std::optional<Vec2>(last.second);
    const Vec2 v = (last.second - prev->second) * static_cast<float>(1.0 / (last.first - prev->first));
    return last.second + v * static_cast<float>(t - last.first);
}

float Autoplayer::hazardRoom(Vec2 hook, Pull p, Vec2 landing, double letGo, float releaseTime, float gravity,
                             float maxPull, bool& sure, const std::vector<SwoopPath>* foreseen) const {
    sure = true;
    float room = std::numeric_limits<float>::max();
    if (hazards_.empty() && swoopPaths_.empty() && (!foreseen || foreseen->empty())) return room;
    const AimLine line = aimLineOf(hook, p.angle, p.length, maxPull);
    const auto x = aimLandingX(line, landing.y, std::fabs(gravity));
    const float vx = line.speed * std::cos(p.angle);
    if (!x || std::fabs(vx) < 1e-4f) return room;
    const float flight = (*x - line.start.x) / vx;
    const double launch = letGo + releaseTime;
    auto near = [&](Vec2 frog, double t) {
        for (const Hazard& h : hazards_) {
            const auto at = hazardAt(h, t);
            if (!at)
                sure = false;
            else
                room = std::min(room, (frog - *at).length() - h.reach - kFrogReach);
        }
        for (const SwoopPath& c : swoopPaths_)
            if (const auto at = pathAt(c, t)) room = std::min(room, (frog - *at).length() - c.reach - kFrogReach);
        if (foreseen)
            for (const SwoopPath& c : *foreseen)
                if (const auto at = pathAt(c, t)) room = std::min(room, (frog - *at).length() - c.reach - kFrogReach);
    };
    for (float t = 0; t < flight; t += kHazardSampleStep)
        near(aimPointAt(line, t, gravity), launch + t);
    const Vec2 end{*x, landing.y};
    for (float t = 0; t <= kStayAfterLanding; t += kHazardSampleStep)
        near(end, launch + flight + t);
    return room;
}

namespace {
// A fright happens in a physics step and is seen here in the frame after it.
constexpr double kFrightSeenLate = 1.0 / 60;  // seconds

// Where a bee's figure-eight will have taken it `seconds` from now: its phase grows steadily.
Vec3 hoverAt(const FlyLogic& f, const Entity& insect, float seconds) {
    if (f.moveType != FlyLogic::movementType::figure8 || !f.enabled()) return insect.position();
    const float phase = f.speed + f.speedFactor * seconds;
    return {f.initialPosition.x + f.scale * std::cos(phase),
            f.initialPosition.y + f.scale * std::sin(f.verticalFactor * phase) * 0.5f, insect.position().z};
}
}  // namespace

void Autoplayer::watchSwoopers(Vec2 frog) {
    const double now = engine_->services().time->time;
    Scene& scene = engine_->scene();
    std::vector<Startled> kept;
    auto startledAt = [&](Entity& e) {
        auto it =
            std::find_if(startled_.begin(), startled_.end(), [&](const Startled& s) { return s.who == EntityRef(&e); });
        kept.push_back(it != startled_.end() ? *it : Startled{&e, now - kFrightSeenLate});
        return kept.back().seenAt;
    };
    auto near = [&](Vec3 at) { return at.x >= frog.x - kHazardBehind && at.x <= frog.x + kHazardAhead; };
    swoopPaths_.clear();
    for (BeeLogic* b : scene.findAll<BeeLogic>()) {
        Entity* insect = b->bee.get();
        const Swoop* swoop = b->code.get();
        const BoxCollider* sting = b->box.get();
        if (!b->isTriggered || !insect || !swoop || !sting || !insect->activeInHierarchy()) continue;
        const double since = startledAt(b->entity());
        SwoopPath p{insect->position(), now, swoop, reachOf(sting->entity()), true};
        if (swoop->swoopDone) {
            // Flying away: the swoop's clock stopped at its end, the fright's did not.
            p.from = swoop->origin();
            p.startAt = since + BeeLogic::startledSeconds;
        } else if (swoop->enabled() && swoop->elapsed() > 0) {
            p.from = swoop->origin();
            p.startAt = now - swoop->elapsed();
        } else if (!swoop->enabled()) {
            // Still in its fright: the dive will start from where the hovering has taken it by then.
            p.startAt = since + BeeLogic::startledSeconds;
            if (const FlyLogic* hover = b->moving.get())
                p.from = hoverAt(*hover, *insect, static_cast<float>(std::max(0.0, p.startAt - now)));
        }
        if (near(p.from)) swoopPaths_.push_back(p);
    }
    for (FishLogic* f : scene.findAll<FishLogic>()) {
        Entity* fish = f->fish.get();
        const Swoop* swoop = f->code.get();
        // A fish under the water is not seen until it leaps.
        if (!fish || !swoop || !fish->activeInHierarchy() || swoop->swoopDone) continue;
        SwoopPath p{fish->position(), now, swoop, reachOf(*fish), false};
        if (swoop->elapsed() > 0) {
            p.from = swoop->origin();
            p.startAt = now - swoop->elapsed();
        }
        if (near(p.from)) swoopPaths_.push_back(p);
    }
    startled_ = std::move(kept);
}

std::optional<Vec2> Autoplayer::pathAt(const SwoopPath& p, double t) const {
    const auto s = static_cast<float>(t - p.startAt);
    if (s < 0) return std::nullopt;  // hovering with its sting off, or hidden under the water
    const float sweep = p.swoop->sweepSeconds();
    if (s <= sweep) return p.swoop->positionAt(p.from, s).xy();
    if (!p.fliesAway) return std::nullopt;  // back under the water
    const float u = (s - sweep) / BeeLogic::flyAwaySeconds;
    if (u >= 1) return std::nullopt;
    const Vec3 end = p.swoop->positionAt(p.from, sweep);
    const float left = 1 - u;  // ease-out cubic
    return Vec2{end.x, end.y + BeeLogic::flyAwayRise * (1 - left * left * left)};
}

void Autoplayer::watchChompers(Vec2 frog) {
    const double now = engine_->services().time->time;
    std::vector<EntityRef> in;
    for (ChompScript* c : engine_->scene().findAll<ChompScript>()) {
        const auto* sense = c->entity().get<BoxCollider>();
        if (c->isAlwaysChomping || !sense || !sense->isTrigger || !overlapsBox(c->entity(), *sense, frog, kFrogSize))
            continue;
        const EntityRef ref(&c->entity());
        in.push_back(ref);
        if (std::find(chompersIn_.begin(), chompersIn_.end(), ref) == chompersIn_.end())
            bites_.push_back(Bite{now + c->WaitTime, c->biteSeconds() + kBiteWatchedPast});
    }
    chompersIn_ = std::move(in);
    std::erase_if(bites_, [&](const Bite& bite) { return bite.at + bite.watched < now; });
}

std::optional<double> Autoplayer::leaveBy(const PlayerScript& player) const {
    std::optional<double> by;
    auto sooner = [&](double t) { by = by ? std::min(*by, t) : t; };
    // A bite threatens only while the frog is still beside a chomper.
    if (!chompersIn_.empty())
        for (const Bite& bite : bites_)
            sooner(bite.at - kLeaveLead);
    for (LilypadScript* pad : engine_->scene().findAll<LilypadScript>())
        if (pad->player.get() == &player.entity()) sooner(landedAt_ + LilypadScript::sinkSeconds - kLeaveLead);
    // A hazard on its way to where the frog stands (a snail crawling over its stone).
    const double now = engine_->services().time->time;
    const Vec2 frog = player.entity().position().xy();
    for (const Hazard& h : hazards_)
        for (double t = now; t < now + kLookAhead; t += kHazardSampleStep)
            if (const auto at = hazardAt(h, t); at && (frog - *at).length() < h.reach + kFrogReach + kHazardMargin) {
                sooner(t - kLeaveLead);
                break;
            }
    // A startled creature whose swoop comes through where the frog stands.
    for (const SwoopPath& c : swoopPaths_)
        for (double t = now; t < now + kLookAhead; t += kHazardSampleStep)
            if (const auto at = pathAt(c, t); at && (frog - *at).length() < c.reach + kFrogReach + kHazardMargin) {
                sooner(t - kLeaveLead);
                break;
            }
    return by;
}

bool Autoplayer::wayOutClear(Vec2 hook, Pull p, Vec2 spot, double letGo, float releaseTime, float gravity,
                             float maxPull) const {
    const AimLine line = aimLineOf(hook, p.angle, p.length, maxPull);
    const auto flight = flightSeconds(hook, p, spot.y, 0, gravity, maxPull);
    if (!flight) return true;
    const double launch = letGo + releaseTime, arrival = launch + *flight;
    Scene& scene = engine_->scene();
    const auto chompers = scene.findAll<ChompScript>();
    bool pressed = std::any_of(chompers.begin(), chompers.end(), [&](const ChompScript* c) {
        const auto* sense = c->entity().get<BoxCollider>();
        return !c->isAlwaysChomping && sense && sense->isTrigger && overlapsBox(c->entity(), *sense, spot, kFrogSize);
    });
    // A bee the flight will startle dives a second after the frog comes into its alarm area,
    // from where its hovering has taken it by then.
    std::vector<SwoopPath> dives;
    const double now = engine_->services().time->time;
    for (BeeLogic* b : scene.findAll<BeeLogic>()) {
        Entity* insect = b->bee.get();
        const Swoop* swoop = b->code.get();
        const BoxCollider* sting = b->box.get();
        const auto* alarm = b->entity().get<BoxCollider>();
        const FlyLogic* hover = b->moving.get();
        if (b->isTriggered || !insect || !swoop || !sting || !alarm || !hover || !insect->activeInHierarchy()) continue;
        for (float t = 0; t <= *flight; t += kFlightSampleStep) {
            if (!overlapsBox(b->entity(), *alarm, aimPointAt(line, t, gravity), kFrogSize)) continue;
            const double dive = launch + t + BeeLogic::startledSeconds;
            const Vec3 from = hoverAt(*hover, *insect, static_cast<float>(std::max(0.0, dive - now)));
            dives.push_back(SwoopPath{from, dive, swoop, reachOf(sting->entity()), true});
            break;
        }
    }
    if (!pressed && dives.empty()) return true;
    const auto onward = nextLanding(spot, nullptr);
    if (!onward || motionCycle(*onward->on) > 0) return true;
    const Vec2 nextHook{spot.x, spot.y + kHookAboveFrog};
    // The same hop is looked at frame after frame while the frog waits: aim it once.
    if (!onwardPull_ || onwardPull_->from != nextHook || onwardPull_->to != onward->at)
        onwardPull_ = OnwardPull{nextHook, onward->at, aim(nextHook, onward->at, gravity, maxPull)};
    const Pull next = onwardPull_->pull;
    // The frog is sensed on its way down, and how long it takes to come to rest varies: the
    // hop after must be clear over the whole stretch it may go in, not at one guessed moment.
    for (double t = arrival + kWayOutFrom; t <= arrival + kWayOutTo; t += kWayOutStep) {
        bool sure = true;
        if (hazardRoom(nextHook, next, onward->at, t, releaseTime, gravity, maxPull, sure, &dives) < kHazardMargin ||
            !sure)
            return false;
    }
    return true;
}

Autoplayer::Pull Autoplayer::aim(Vec2 hook, Vec2 target, float gravity, float maxPull) {
    // Try every angle and pull on a grid. Of the shots that come down within a small tolerance of
    // the target, keep the steepest: high arcs clear the walls that stand in front of platforms.
    // Steepest with some pull to spare, if there is one: a hand that pulls long at the longest
    // pull is cut short by it, so there it only ever misses short. With none that close, keep the
    // nearest miss.
    constexpr float kGoodEnough = 0.05f;
    constexpr int kSparePull = 92;  // hundredths of the longest pull
    Pull best{0, 0, std::numeric_limits<float>::max()};
    Pull steepest{0, 0, std::numeric_limits<float>::max()};
    Pull spare{0, 0, std::numeric_limits<float>::max()};
    auto steeper = [](const Pull& p, const Pull& than) {
        return p.angle > than.angle || (p.angle == than.angle && p.error < than.error);
    };
    const float g = std::fabs(gravity);
    for (int a = 10; a <= 85; ++a) {
        const float angle = degToRad(static_cast<float>(a));
        for (int i = 1; i <= 100; ++i) {
            const float pull = maxPull * static_cast<float>(i) / 100.0f;
            const auto x = aimLandingX(aimLineOf(hook, angle, pull, maxPull), target.y, g);
            if (!x) continue;
            const Pull p{angle, pull, std::fabs(*x - target.x)};
            if (p.error < best.error) best = p;
            if (p.error > kGoodEnough) continue;
            if (steeper(p, steepest)) steepest = p;
            if (i <= kSparePull && steeper(p, spare)) spare = p;
        }
    }
    if (spare.error <= kGoodEnough) return spare;
    return steepest.error <= kGoodEnough ? steepest : best;
}

std::optional<float> Autoplayer::flightSeconds(Vec2 hook, Pull p, float y, float delay, float gravity, float maxPull) {
    const AimLine line = aimLineOf(hook, p.angle, p.length, maxPull);
    const auto x = aimLandingX(line, y, std::fabs(gravity));
    const float vx = line.speed * std::cos(p.angle);
    if (!x || std::fabs(vx) < 1e-4f) return std::nullopt;
    return delay + (*x - line.start.x) / vx;
}

// t ← flight(aim(landingAt(t))): the flight time changes little with a small change of aim,
// so a few rounds settle it.
Autoplayer::Pull Autoplayer::aimAhead(Vec2 hook, const std::function<Vec2(float)>& landingAt, float delay,
                                      float gravity, float maxPull, float* seconds) {
    constexpr int kRounds = 4;
    constexpr float kFirstGuess = 1.0f;  // seconds: about a hop's length
    float t = delay + kFirstGuess;
    Pull p;
    for (int i = 0; i < kRounds; ++i) {
        const Vec2 at = landingAt(t);
        p = aim(hook, at, gravity, maxPull);
        const auto next = flightSeconds(hook, p, at.y, delay, gravity, maxPull);
        if (!next) break;
        t = *next;
    }
    if (seconds) *seconds = t;
    return p;
}

std::optional<Autoplayer::Pull> Autoplayer::aimThrough(Vec2 hook, Vec2 target, float slack, Vec2 fly, float reach,
                                                       float gravity, float maxPull,
                                                       const std::function<bool(Vec2)>& clear) {
    std::optional<Pull> best;
    const float g = std::fabs(gravity);
    for (int a = 10; a <= 85; ++a) {
        const float angle = degToRad(static_cast<float>(a));
        for (int i = 1; i <= 100; ++i) {
            const float pull = maxPull * static_cast<float>(i) / 100.0f;
            const AimLine line = aimLineOf(hook, angle, pull, maxPull);
            const auto x = aimLandingX(line, target.y, g);
            if (!x) continue;
            const float err = std::fabs(*x - target.x);
            if (err > slack || (best && err >= best->error)) continue;
            // Walk the flight to its landing: through the fly first (plain arithmetic), and only
            // for a shot that is, nothing solid on the way (a query of the world per point).
            const float vx = line.speed * std::cos(angle);
            const float flight = std::fabs(vx) > 1e-4f ? (*x - line.start.x) / vx : 0.0f;
            bool throughFly = false;
            for (float t = 0; t < flight && !throughFly; t += kFlightSampleStep)
                throughFly = (aimPointAt(line, t, gravity) - fly).length() <= reach;
            if (!throughFly) continue;
            bool blocked = false;
            for (float t = 0; t < flight && !blocked; t += kFlightSampleStep)
                blocked = !clear(aimPointAt(line, t, gravity));
            if (!blocked) best = Pull{angle, pull, err};
        }
    }
    return best;
}

// Where the frog can be: its box touches nothing solid but the top it lands on, whose surface
// it only reaches at the very end.
bool Autoplayer::frogFits(Vec2 at, float landY) const {
    const PhysicsWorld* physics = engine_->services().physics;
    if (!physics || at.y < landY + kFlightClearance) return true;
    for (Collider* c : physics->overlapBox(at, kFrogSize))
        if (!c->isTrigger && !c->entity().compareTag("Player") && c->entity().layer() != "Anchor") return false;
    return true;
}

// At each angle the landing x grows with the pull, so halving the interval finds the pull.
std::vector<Autoplayer::Pull> Autoplayer::otherPulls(Vec2 hook, const Landing& land, float gravity,
                                                     float maxPull) const {
    constexpr int kSteepest = 80, kFlattest = 25, kStep = 5;
    constexpr int kHalvings = 24;
    const float g = std::fabs(gravity);
    std::vector<Pull> out;
    for (int a = kSteepest; a >= kFlattest; a -= kStep) {
        const float angle = degToRad(static_cast<float>(a));
        auto landsAt = [&](float pull) { return aimLandingX(aimLineOf(hook, angle, pull, maxPull), land.at.y, g); };
        const auto far = landsAt(maxPull);
        if (!far || *far < land.at.x) continue;
        float lo = 0, hi = maxPull;
        for (int i = 0; i < kHalvings; ++i) {
            const float mid = (lo + hi) / 2;
            const auto x = landsAt(mid);
            (!x || *x < land.at.x ? lo : hi) = mid;
        }
        const AimLine line = aimLineOf(hook, angle, hi, maxPull);
        const auto x = aimLandingX(line, land.at.y, g);
        if (!x || std::fabs(*x - land.at.x) > land.slack / 2) continue;
        const float vx = line.speed * std::cos(angle);
        const float flight = std::fabs(vx) > 1e-4f ? (*x - line.start.x) / vx : 0.0f;
        bool fits = true;
        for (float t = 0; t < flight && fits; t += kFlightSampleStep)
            fits = frogFits(aimPointAt(line, t, gravity), land.at.y);
        if (fits) out.push_back({angle, hi, std::fabs(*x - land.at.x)});
    }
    return out;
}

Autoplayer::Pull Autoplayer::choosePull(Vec2 hook, const Landing& land, float gravity, float maxPull) const {
    Scene& scene = engine_->scene();
    auto clear = [&](Vec2 at) { return frogFits(at, land.at.y); };
    std::optional<Pull> best;
    for (FlyLogic* fly : scene.findAll<FlyLogic>()) {
        if (fly->type == FlyLogic::bugType::bee) continue;
        const Vec2 at = fly->entity().position().xy();
        if (at.x < hook.x || at.x > land.at.x + land.slack) continue;
        auto through = aimThrough(hook, land.at, land.slack, at, kFlyReach, gravity, maxPull, clear);
        if (through && (!best || through->error < best->error)) best = through;
    }
    return best ? *best : aim(hook, land.at, gravity, maxPull);
}

std::optional<Autoplayer::Landing> Autoplayer::nextLanding(const Vec2& frog, const Entity* riding) const {
    // The nearest platform top ahead of the frog: solid boxes that are not walls.
    Scene& scene = engine_->scene();
    std::optional<Landing> best;
    for (BoxCollider* box : scene.findAll<BoxCollider>()) {
        Entity& e = box->entity();
        if (box->isTrigger || e.layer() != "Default" || e.compareTag("Player") || &e == riding) continue;
        Vec3 scale = e.lossyScale();
        Vec3 centre = e.transformPoint(Vec3(box->offset));
        float halfW = box->size.x * std::fabs(scale.x) / 2, halfH = box->size.y * std::fabs(scale.y) / 2;
        float top = centre.y + halfH;
        if (centre.x - halfW <= frog.x + 0.3f) continue;  // the one we stand on, or behind
        if (top > frog.y + 3.0f) continue;                // out of reach upward
        // Aim a little before the middle on long tops: short of the far edge is safe.
        Vec2 land{spotOn(centre.x, halfW), top + kFrogHalfHeight};
        // Either side of the aim point, at least a frog's half width from both edges.
        const float slack =
            std::max(0.0f, std::min(land.x - (centre.x - halfW), centre.x + halfW - land.x) - kEdgeMargin);
        if (!best || land.x < best->at.x) best = Landing{land, slack, &e};
    }
    return best;
}

std::optional<Autoplayer::Landing> Autoplayer::landingOn(Entity& part) const {
    const auto* box = part.get<BoxCollider>();
    if (!box || !part.activeInHierarchy()) return std::nullopt;
    const Vec3 scale = part.lossyScale();
    const Vec3 centre = part.transformPoint(Vec3(box->offset));
    const float halfW = box->size.x * std::fabs(scale.x) / 2, halfH = box->size.y * std::fabs(scale.y) / 2;
    const Vec2 land{spotOn(centre.x, halfW), centre.y + halfH + kFrogHalfHeight};
    const float slack = std::max(0.0f, std::min(land.x - (centre.x - halfW), centre.x + halfW - land.x) - kEdgeMargin);
    return Landing{land, slack, &part};
}

// The part's motion repeats every `cycle` seconds, so after watching it for one cycle the spot
// at any later moment is the one seen a whole number of cycles before. Each frame the frog
// might let go: the aim line is solved for where the spot will be when its flight comes down,
// and the moment is taken if that flight meets the spot and the spot is not rushing past then.
std::optional<Autoplayer::Pull> Autoplayer::timedPull(Vec2 hook, const Landing& land, float cycle, float gravity,
                                                      float maxPull, float releaseTime, bool hurry) {
    const double now = engine_->services().time->time;
    if (!(part_ == EntityRef(land.on))) {
        part_ = land.on;
        seen_.clear();
        waitingSince_ = now;
    }
    seen_.push_back({now, land});
    while (seen_.size() > 2 && now - seen_[1].t > cycle)
        seen_.pop_front();
    const double watched = now - waitingSince_;
    if (watched < cycle && !hurry) return std::nullopt;
    auto spotAt = [&](double t) -> const Landing& {
        if (watched < cycle) return seen_.back().land;
        const double back = std::ceil((t - now) / cycle) * cycle;
        const double then = t - back;
        auto it = std::lower_bound(seen_.begin(), seen_.end(), then, [](const Seen& s, double x) { return s.t < x; });
        if (it == seen_.end()) return seen_.back().land;
        return it->land;
    };
    const double letGo = now + static_cast<double>(dragFrames_ + holdFrames_) / 60.0;
    float flight = 0;
    const Pull p = aimAhead(
        hook, [&](float t) { return spotAt(letGo + t).at; }, releaseTime, gravity, maxPull, &flight);
    const Landing& there = spotAt(letGo + flight);
    const Landing& before = spotAt(letGo + flight - kSteadyAround);
    const Landing& after = spotAt(letGo + flight + kSteadyAround);
    const auto x = aimLandingX(aimLineOf(hook, p.angle, p.length, maxPull), there.at.y, std::fabs(gravity));
    const bool meets = x && std::fabs(*x - there.at.x) <= there.slack / 2;
    const bool steady =
        std::fabs(after.at.x - before.at.x) <= there.slack && std::fabs(after.at.y - before.at.y) <= kSteadyRise;
    if ((meets && steady) || hurry || watched >= kLongestWaitCycles * cycle) return p;
    return std::nullopt;
}

void Autoplayer::tap(Vec2 at) {
    tapAt_ = at;
    tapDown_ = false;
}

bool Autoplayer::continueTap() {
    if (!tapAt_) return false;
    Input& input = *engine_->services().input;
    if (!tapDown_) {
        input.pointerDown(*tapAt_);
        tapDown_ = true;
    } else {
        input.pointerUp(*tapAt_);
        tapAt_.reset();
    }
    return true;
}

bool Autoplayer::watchAdvertisement() {
    AdService* ads = engine_->services().ads;
    if (!ads || !ads->isShowing()) return false;
    // Watched to the end: skipping would forfeit the reward, so the only press is the close.
    auto* house = dynamic_cast<LocalAdService*>(ads);
    if (house && house->canClose() && !tapAt_) tap(centreOf(house->closeButtonRect()));
    continueTap();
    return true;
}

bool Autoplayer::answerReview() {
    auto* review = dynamic_cast<LocalReviewService*>(engine_->services().review);
    if (!review || !review->showing()) return false;
    if (!tapAt_) tap(centreOf(review->notNowRect()));
    continueTap();
    return true;
}

bool Autoplayer::answerGameOver() {
    Scene& scene = engine_->scene();
    Input& input = *engine_->services().input;
    auto* flow = scene.find<ResetGameScript>();
    if (flow && !(run_ == EntityRef(&flow->entity()))) {
        run_ = &flow->entity();
        continueAttempts_ = 0;
    }
    Entity* screen = flow ? flow->overScreen.get() : nullptr;
    if (!screen || !screen->activeInHierarchy()) {
        gameOverFrames_ = 0;
        return false;
    }
    if (gameOverFrames_++ == 0) {
        // A drag cut short by the death: let go of it first.
        if (input.pointerHeld()) input.pointerUp(input.pointerPosition());
        phase_ = Phase::Waiting;
        tapAt_.reset();
        cooldown_ = kReadGameOverFrames;
        return true;
    }
    if (continueTap()) return true;
    if (cooldown_ > 0) {
        --cooldown_;
        return true;
    }
    const Canvas* canvas = engine_->services().canvas;
    if (!canvas) return true;
    Button* choice = nullptr;
    if (continueAttempts_ < kContinueAttempts) choice = buttonCalling(*screen, kContinueOperation);
    if (choice)
        ++continueAttempts_;
    else
        choice = buttonCalling(*screen, kRestartOperation);
    if (choice) tap(centreOf(uiBoxOf(choice->entity(), *canvas).rect));
    cooldown_ = kAfterPressFrames;
    continueTap();
    return true;
}

bool Autoplayer::closePages() {
    if (!launchLocked(engine_->scene())) {
        pageFrames_ = 0;
        return false;
    }
    Input& input = *engine_->services().input;
    if (pageFrames_ == 0 && input.pointerHeld()) input.pointerUp(input.pointerPosition());
    // A page may ignore a close for a while after it opens (so a stray tap does not dismiss it).
    if (pageFrames_++ % kPageCloseFrames == kPageCloseFrames - 1) input.keyDown(Key::Escape);
    phase_ = Phase::Waiting;
    return true;
}

void Autoplayer::followCamera() {
    // The slingshot rides the part too: the pull is held against the hook where it is now, as a
    // hand keeps its pull on a rocking raft, or the shot goes off at another angle. And the view
    // draws back as the ball is taken: the hand follows the picture, not the glass.
    Vec2 moved{};
    if (auto* anchor = engine_->scene().find<AnchorBehavior>(); carried_ && anchor && anchor->hookRb)
        moved = anchor->hookRb->position() - hookWorld_;
    if (auto* cam = engine_->scene().find<Camera>()) {
        from_ = cam->worldToScreen(Vec3(gripWorld_ + moved)).xy();
        to_ = cam->worldToScreen(Vec3(ballWorld_ + moved)).xy();
    }
}

void Autoplayer::beforeFrame(uint64_t) {
    if (watchAdvertisement() || answerReview() || answerGameOver() || closePages()) return;
    Scene& scene = engine_->scene();
    Input& input = *engine_->services().input;
    auto* player = scene.find<PlayerScript>();
    auto* anchor = scene.find<AnchorBehavior>();
    const double now = engine_->services().time->time;
    const bool flying = player && player->target;
    if (flying_ && !flying) landedAt_ = now;
    flying_ = flying;
    if (player) {
        watchHazards(player->entity().position().xy());
        watchSwoopers(player->entity().position().xy());
        watchChompers(player->entity().position().xy());
    }

    switch (phase_) {
        case Phase::Waiting: {
            if (!player || !anchor || anchor->isShot || player->target || !anchor->hookRb || !player->rb) {
                armedFrames_ = 0;
                return;
            }
            if (!(anchor_ == EntityRef(&anchor->entity()))) {
                anchor_ = &anchor->entity();
                armedFrames_ = 0;
                armedAt_ = now;
                part_ = nullptr;
                seen_.clear();
                stillPull_.reset();
            }
            // Something threatens where the frog stands: no dawdling over the grip, and once it
            // is time to go, no waiting for anything either.
            const std::optional<double> deadline = leaveBy(*player);
            const bool pressed = deadline.has_value();
            const bool hurry = pressed && now >= *deadline;
            if (++armedFrames_ < (pressed ? kHurriedSettleFrames : kSettleFrames)) return;
            auto cam = scene.find<Camera>();
            if (!cam) return;
            Vec2 hook = anchor->hookRb->position();
            // A frog that a part carries away launches from the anchor, which stayed where the
            // frog came to rest.
            const Entity* riding = player->entity().parent();
            const Vec2 standing = riding ? Vec2{hook.x, hook.y - kHookAboveFrog} : player->rb->position();
            std::optional<Landing> land;
            if (Entity* held = part_.get()) land = landingOn(*held);
            if (!land) land = nextLanding(standing, riding);
            if (!land) return;
            float g = engine_->services().physics ? engine_->services().physics->generalGravity().y : -9.81f;
            const float cycle = motionCycle(*land->on);
            dragFrames_ = pressed ? kHurriedDragFrames : kDragFrames;
            holdFrames_ = pressed ? kHurriedHoldFrames : kHoldFrames;
            Pull p;
            if (cycle > 0) {
                auto timed = timedPull(hook, *land, cycle, g, anchor->maxDragDistance, anchor->releaseTime, hurry);
                if (!timed) return;
                p = *timed;
            } else {
                if (!stillPull_ || !(stillFor_ == EntityRef(land->on))) {
                    stillPull_ = choosePull(hook, *land, g, anchor->maxDragDistance);
                    otherPulls_.clear();
                    stillFor_ = land->on;
                }
                p = *stillPull_;
            }
            // Hazards: hold the pull while a flight let go now would meet one, or one is not yet
            // known well enough to tell, unless the frog must go or has waited long enough.
            // A still target can be reached by another arc when the first meets a hazard; a frog
            // that must go takes the arc that passes furthest from every hazard.
            const bool patient = !hurry && now - armedAt_ < kLongestHazardWait;
            const double letGo = now + static_cast<double>(dragFrames_ + holdFrames_) / 60.0;
            auto room = [&](const Pull& q, bool& sure) {
                return hazardRoom(hook, q, land->at, letGo, anchor->releaseTime, g, anchor->maxDragDistance, sure);
            };
            bool sure = true;
            // A landing beside a chomper must leave a way on before the bite: waiting here for
            // that moment costs nothing, waiting on the chomper's stump costs the frog.
            if (cycle == 0 && patient &&
                !wayOutClear(hook, p, land->at, letGo, anchor->releaseTime, g, anchor->maxDragDistance))
                return;
            if (room(p, sure) < kHazardMargin || !sure) {
                if (cycle > 0 && patient) return;
                if (cycle == 0) {
                    if (otherPulls_.empty()) otherPulls_ = otherPulls(hook, *land, g, anchor->maxDragDistance);
                    std::optional<Pull> best;
                    float widest = -std::numeric_limits<float>::max();
                    for (const Pull& q : otherPulls_) {
                        bool known = true;
                        const float r = room(q, known);
                        if (r >= kHazardMargin && known) {
                            best = q;
                            break;
                        }
                        if (!patient && r > widest) widest = r, best = q;
                    }
                    if (!best && patient) return;
                    if (best) p = *best;
                }
            }
            part_ = nullptr;
            seen_.clear();
            stillPull_.reset();
            otherPulls_.clear();
            // A person's hand is not exact: a little error in every pull (seeded, so a seed
            // replays the same run), enough to miss a narrow hop now and then.
            if (hand_ == Hand::Unsteady) {
                p.length =
                    std::min(anchor->maxDragDistance, p.length * handError_.range(1 - kHandError, 1 + kHandError));
                p.angle += degToRad(handError_.range(-kHandAngleError, kHandAngleError));
                holdFrames_ = std::max(1, holdFrames_ + handError_.range(-kHandTimingFrames, kHandTimingFrames + 1));
            }
            Vec2 ball = hook - Vec2{std::cos(p.angle), std::sin(p.angle)} * p.length;
            Vec2 grip{hook.x, hook.y - kBallRestDrop};
            from_ = cam->worldToScreen(Vec3(grip)).xy();
            to_ = cam->worldToScreen(Vec3(ball)).xy();
            carried_ = riding != nullptr;
            gripWorld_ = grip, ballWorld_ = ball, hookWorld_ = hook;
            input.pointerDown(from_);
            phase_ = Phase::Dragging;
            step_ = 0;
            return;
        }
        case Phase::Dragging: {
            ++step_;
            followCamera();
            float t = std::min(1.0f, static_cast<float>(step_) / static_cast<float>(dragFrames_));
            input.pointerMove(from_ + (to_ - from_) * t);
            if (step_ >= dragFrames_) {
                phase_ = Phase::Holding;
                step_ = 0;
            }
            return;
        }
        case Phase::Holding:
            followCamera();
            input.pointerMove(to_);
            if (++step_ >= holdFrames_) {
                input.pointerUp(to_);
                phase_ = Phase::Released;
            }
            return;
        case Phase::Released:
            // A new anchor to play, or the same one still unshot (the grip missed): go again.
            if (anchor && !anchor->isShot && !anchor->isHeld) {
                phase_ = Phase::Waiting;
                if (!(anchor_ == EntityRef(&anchor->entity()))) armedFrames_ = 0;
            }
            return;
    }
}

}  // namespace lh
