#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "platform/core/Math.h"
#include "platform/core/Random.h"
#include "platform/scene/Handle.h"

namespace lh {

class Engine;
class AnchorBehavior;
class Entity;

/// The built-in player. It plays through the same input path as a person: a press on the
/// anchor's collider, a drag, a release; and it aims with the aim line's formula at the next
/// platform ahead of the frog. After a death it reads the game-over screen, continues once when
/// the continue is offered (pressing the button, then watching the house advertisement to its
/// end and closing it) and otherwise presses restart.
class Autoplayer {
public:
    /// Unsteady: a person's hand, a small random error in every pull. Steady: every pull exactly
    /// as aimed, for deep runs that must get far without the misses a hand makes.
    enum class Hand { Unsteady, Steady };

    explicit Autoplayer(Engine& engine, Hand hand = Hand::Unsteady);
    /// Feeds this frame's pointer; the engine calls it before any handler runs.
    void beforeFrame(uint64_t frame);

    /// The pull that the aim line says lands the frog on `target` when launched from the hook
    /// at `hook`: direction (radians) and length. Exposed for tests and the chunk checker.
    struct Pull {
        float angle = 0;
        float length = 0;
        float error = 0;  // horizontal miss of the predicted landing, world units
    };
    static Pull aim(Vec2 hook, Vec2 target, float gravity, float maxPull);

    /// The pull at a target that moves: `landingAt(t)` is where the frog's centre must come
    /// down if it lands `t` seconds after the let-go, `delay` the seconds from the let-go to
    /// the launch (the spring's quarter swing). The aim line's pull at where the target will
    /// be when the flight it promises ends, found by going round flight time and aim a few
    /// times. `seconds`, when given, gets that flight's let-go to landing.
    static Pull aimAhead(Vec2 hook, const std::function<Vec2(float)>& landingAt, float delay, float gravity,
                         float maxPull, float* seconds = nullptr);
    /// Seconds from the let-go to where the pull's aim line comes down through `y`; nothing
    /// when it never gets that high.
    static std::optional<float> flightSeconds(Vec2 hook, Pull p, float y, float delay, float gravity, float maxPull);

    /// A shot on the same grid whose line comes within `reach` of `fly` on its way to a landing
    /// within `slack` of `target`, and whose path `clear` accepts (a point of the flight in,
    /// true when the frog can be there); nothing when no shot does. Of several, the one that
    /// lands nearest the target.
    static std::optional<Pull> aimThrough(Vec2 hook, Vec2 target, float slack, Vec2 fly, float reach, float gravity,
                                          float maxPull, const std::function<bool(Vec2)>& clear);

private:
    enum class Phase { Waiting, Dragging, Holding, Released };
    struct Landing {
        Vec2 at;      // where the frog's centre comes down
        float slack;  // how far either side of it is still safely on the top
        Entity* on = nullptr;
    };
    /// The nearest top ahead of `frog`, never that of `riding` (the part carrying the frog).
    std::optional<Landing> nextLanding(const Vec2& frog, const Entity* riding) const;
    /// The landing spot on `part`'s top as it stands now.
    std::optional<Landing> landingOn(Entity& part) const;
    /// On a moving target: watches it for a cycle, then the pull of the first moment whose
    /// flight comes down on it while it holds still enough; nothing while the frog waits.
    std::optional<Pull> timedPull(Vec2 hook, const Landing& land, float cycle, float gravity, float maxPull,
                                  float releaseTime);
    /// The pull to `land`, through a fly on the way when a safe shot passes one.
    Pull choosePull(Vec2 hook, const Landing& land, float gravity, float maxPull) const;

    /// A drag from a carried frog: the screen points of the grip and the ball, again.
    void followCamera();
    /// The pointer for a full-screen advertisement; true while one shows.
    bool watchAdvertisement();
    /// The pointer for the game-over screen; true while it is open.
    bool answerGameOver();
    /// A page or pop-up over the play field that keeps the slingshot locked: closed the way a
    /// player on a desktop does, with Escape, now and then until it is gone.
    bool closePages();
    /// Presses and releases at `at` over the next two frames; true while a tap is under way.
    bool continueTap();
    void tap(Vec2 at);

    Engine* engine_;
    Hand hand_;
    // The hand's error has a source of its own: drawing it from the game's would make the run
    // depend on who held the pointer, and a replay, which has no autoplayer, would part from it.
    Random handError_;
    Phase phase_ = Phase::Waiting;
    EntityRef anchor_;
    int armedFrames_ = 0;
    int step_ = 0;
    Vec2 from_, to_;
    // A drag from a part that carries the frog: the camera follows the frog, so the pointer
    // follows the ball's place in the world, not on the screen.
    bool carried_ = false;
    Vec2 gripWorld_, ballWorld_;

    // The moving part the next landing is on, and its landing spot as seen each frame since
    // the frog began to wait for it.
    struct Seen {
        double t;  // seconds since the start
        Landing land;
    };
    EntityRef part_;
    std::deque<Seen> seen_;
    double waitingSince_ = 0;

    // A tap in progress: down in one frame, up in the next.
    std::optional<Vec2> tapAt_;
    bool tapDown_ = false;
    // The game-over screen: frames it has been open, frames to wait before the next choice,
    // continue presses that found no advertisement ready in this run.
    int gameOverFrames_ = 0;
    int pageFrames_ = 0;
    int cooldown_ = 0;
    int continueAttempts_ = 0;
    EntityRef run_;  // the game-over flow of the run being played; a new one is a new run
};

}  // namespace lh
