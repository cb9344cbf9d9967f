#include "app/Autoplayer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "app/Motion.h"
#include "course/ResetGameScript.h"
#include "frog/AimLine.h"
#include "frog/AnchorBehavior.h"
#include "frog/PlayerScript.h"
#include "objects/FlyLogic.h"
#include "platform/Engine.h"
#include "platform/ads/LocalAdService.h"
#include "platform/core/Random.h"
#include "platform/input/Input.h"
#include "platform/physics/Body.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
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
// The anchor's hook rides this high above the frog that it was made for.
constexpr float kHookAboveFrog = 0.55f;
// Where the frog grips: the ball's resting place.
constexpr float kBallRestDrop = 0.0f;
// How unsteady the hand is: a fraction of the pull, and degrees of aim.
constexpr float kHandError = 0.07f;
constexpr float kHandAngleError = 3.0f;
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

Autoplayer::Pull Autoplayer::aim(Vec2 hook, Vec2 target, float gravity, float maxPull) {
    // Try every angle and pull on a grid. Of the shots that come down within a small tolerance of
    // the target, keep the steepest: high arcs clear the walls that stand in front of platforms.
    // With none that close, keep the nearest miss.
    constexpr float kGoodEnough = 0.05f;
    Pull best{0, 0, std::numeric_limits<float>::max()};
    Pull steepest{0, 0, std::numeric_limits<float>::max()};
    const float g = std::fabs(gravity);
    for (int a = 10; a <= 85; ++a) {
        const float angle = degToRad(static_cast<float>(a));
        for (int i = 1; i <= 100; ++i) {
            const float pull = maxPull * static_cast<float>(i) / 100.0f;
            const auto x = aimLandingX(aimLineOf(hook, angle, pull, maxPull), target.y, g);
            if (!x) continue;
            const float err = std::fabs(*x - target.x);
            if (err < best.error) best = {angle, pull, err};
            if (err <= kGoodEnough && (angle > steepest.angle || (angle == steepest.angle && err < steepest.error)))
                steepest = {angle, pull, err};
        }
    }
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

Autoplayer::Pull Autoplayer::choosePull(Vec2 hook, const Landing& land, float gravity, float maxPull) const {
    Scene& scene = engine_->scene();
    const PhysicsWorld* physics = engine_->services().physics;
    // Where the frog can be: its box touches nothing solid but the top it lands on, whose
    // surface it only reaches at the very end.
    auto clear = [&](Vec2 at) {
        if (!physics || at.y < land.at.y + kFlightClearance) return true;
        for (Collider* c : physics->overlapBox(at, kFrogSize))
            if (!c->isTrigger && !c->entity().compareTag("Player") && c->entity().layer() != "Anchor") return false;
        return true;
    };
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
        Vec2 land{centre.x - std::min(halfW * 0.3f, 0.4f), top + kFrogHalfHeight};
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
    const Vec2 land{centre.x - std::min(halfW * 0.3f, 0.4f), centre.y + halfH + kFrogHalfHeight};
    const float slack = std::max(0.0f, std::min(land.x - (centre.x - halfW), centre.x + halfW - land.x) - kEdgeMargin);
    return Landing{land, slack, &part};
}

// The part's motion repeats every `cycle` seconds, so after watching it for one cycle the spot
// at any later moment is the one seen a whole number of cycles before. Each frame the frog
// might let go: the aim line is solved for where the spot will be when its flight comes down,
// and the moment is taken if that flight meets the spot and the spot is not rushing past then.
std::optional<Autoplayer::Pull> Autoplayer::timedPull(Vec2 hook, const Landing& land, float cycle, float gravity,
                                                      float maxPull, float releaseTime) {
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
    if (watched < cycle) return std::nullopt;
    auto spotAt = [&](double t) -> const Landing& {
        const double back = std::ceil((t - now) / cycle) * cycle;
        const double then = t - back;
        auto it = std::lower_bound(seen_.begin(), seen_.end(), then, [](const Seen& s, double x) { return s.t < x; });
        if (it == seen_.end()) return seen_.back().land;
        return it->land;
    };
    const double letGo = now + static_cast<double>(kDragFrames + kHoldFrames) / 60.0;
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
    if ((meets && steady) || watched >= kLongestWaitCycles * cycle) return p;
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
    if (!carried_) return;
    if (auto* cam = engine_->scene().find<Camera>()) {
        from_ = cam->worldToScreen(Vec3(gripWorld_)).xy();
        to_ = cam->worldToScreen(Vec3(ballWorld_)).xy();
    }
}

void Autoplayer::beforeFrame(uint64_t) {
    if (watchAdvertisement() || answerGameOver() || closePages()) return;
    Scene& scene = engine_->scene();
    Input& input = *engine_->services().input;
    auto* player = scene.find<PlayerScript>();
    auto* anchor = scene.find<AnchorBehavior>();

    switch (phase_) {
        case Phase::Waiting: {
            if (!player || !anchor || anchor->isShot || player->target || !anchor->hookRb || !player->rb) {
                armedFrames_ = 0;
                return;
            }
            if (!(anchor_ == EntityRef(&anchor->entity()))) {
                anchor_ = &anchor->entity();
                armedFrames_ = 0;
                part_ = nullptr;
                seen_.clear();
            }
            if (++armedFrames_ < kSettleFrames) return;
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
            Pull p;
            if (cycle > 0) {
                auto timed = timedPull(hook, *land, cycle, g, anchor->maxDragDistance, anchor->releaseTime);
                if (!timed) return;
                p = *timed;
            } else {
                p = choosePull(hook, *land, g, anchor->maxDragDistance);
            }
            part_ = nullptr;
            seen_.clear();
            // A person's hand is not exact: a little error in every pull (seeded, so a seed
            // replays the same run), enough to miss a narrow hop now and then.
            if (hand_ == Hand::Unsteady) {
                p.length =
                    std::min(anchor->maxDragDistance, p.length * handError_.range(1 - kHandError, 1 + kHandError));
                p.angle += degToRad(handError_.range(-kHandAngleError, kHandAngleError));
            }
            Vec2 ball = hook - Vec2{std::cos(p.angle), std::sin(p.angle)} * p.length;
            Vec2 grip{hook.x, hook.y - kBallRestDrop};
            from_ = cam->worldToScreen(Vec3(grip)).xy();
            to_ = cam->worldToScreen(Vec3(ball)).xy();
            carried_ = riding != nullptr;
            gripWorld_ = grip, ballWorld_ = ball;
            input.pointerDown(from_);
            phase_ = Phase::Dragging;
            step_ = 0;
            return;
        }
        case Phase::Dragging: {
            ++step_;
            followCamera();
            float t = std::min(1.0f, static_cast<float>(step_) / kDragFrames);
            input.pointerMove(from_ + (to_ - from_) * t);
            if (step_ >= kDragFrames) {
                phase_ = Phase::Holding;
                step_ = 0;
            }
            return;
        }
        case Phase::Holding:
            followCamera();
            input.pointerMove(to_);
            if (++step_ >= kHoldFrames) {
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
