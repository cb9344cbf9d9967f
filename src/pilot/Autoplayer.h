#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Random.h"
#include "platform/scene/Handle.h"

namespace lh {

class Engine;
class AnchorBehavior;
class Entity;
class PlayerScript;
class Swoop;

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
    /// Where on a top of `halfWidth` about `centreX` the frog aims.
    static float spotOn(float centreX, float halfWidth);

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
    /// In a `hurry` it takes the best pull it has at once, aimed at where the target is now
    /// when it has not yet watched it for a cycle. The pull takes `dragFrames_ + holdFrames_`.
    std::optional<Pull> timedPull(Vec2 hook, const Landing& land, float cycle, float gravity, float maxPull,
                                  float releaseTime, bool hurry);
    /// The pull to `land`, through a fly on the way when a safe shot passes one.
    Pull choosePull(Vec2 hook, const Landing& land, float gravity, float maxPull) const;
    /// Other pulls to `land`, one an angle, steepest first, whose flight touches nothing
    /// solid on the way: for a hazard that stands in the way of the first choice.
    std::vector<Pull> otherPulls(Vec2 hook, const Landing& land, float gravity, float maxPull) const;
    /// The frog's box at `at` touches nothing solid, or it is arriving on a top at `landY`.
    bool frogFits(Vec2 at, float landY) const;

    // Hazards: every kill area near the frog, where it was seen frame by frame, so that where it
    // will be during a flight and after the landing can be read off its last cycle.
    struct Hazard {
        EntityRef area;
        float cycle = 0;     // seconds after which its motion repeats; 0 while that is not known
        bool found = false;  // the cycle was found by watching it come round, not told
        float reach = 0;     // units from its centre
        std::deque<std::pair<double, Vec2>> seen;
    };
    void watchHazards(Vec2 frog);
    static void findCycle(Hazard& h, double now, Vec2 at);
    /// Where `h` will be at `t` (seconds since the start): read off its last cycle, or, for a
    /// hazard that does not repeat, carried on at its speed; nothing while that is not known.
    std::optional<Vec2> hazardAt(const Hazard& h, double t) const;
    // Creatures on a swoop (a bee's dive and fly-away, a fish's leap): a bee's whole path is
    // known once it is startled, a fish's once it leaps (under the water it is not seen), so
    // where they will be is worked out from the swoop itself rather than read off what they did.
    struct Startled {
        EntityRef who;      // the BeeLogic's entity
        double seenAt = 0;  // seconds since the start when it was first seen startled
    };
    struct SwoopPath {
        Vec3 from;           // where the swoop starts
        double startAt = 0;  // seconds since the start; harmless before (hovering, sting off)
        const Swoop* swoop = nullptr;
        float reach = 0;         // units from its centre
        bool fliesAway = false;  // a bee rises out of the picture after it; a fish is gone
    };
    /// How near the flight of `p` let go at `letGo`, and a stay on `landing` after it, come
    /// to a hazard (those seen, and any `foreseen` swoops): the least room between the frog's
    /// reach and a hazard's, units; `sure` turns false when a hazard on the way is not known
    /// well enough.
    float hazardRoom(Vec2 hook, Pull p, Vec2 landing, double letGo, float releaseTime, float gravity, float maxPull,
                     bool& sure, const std::vector<SwoopPath>* foreseen = nullptr) const;
    void watchSwoopers(Vec2 frog);
    std::optional<Vec2> pathAt(const SwoopPath& p, double t) const;
    /// Ordinary chompers: each entry of the frog into one's sensing area brings a bite its
    /// `WaitTime` later.
    void watchChompers(Vec2 frog);
    /// When the frog must be off where it stands (a chomper's next bite, a lilypad going
    /// under), less the time a hurried pull takes; nothing when no such thing threatens it.
    std::optional<double> leaveBy(const PlayerScript& player) const;
    /// For the hop of `p` let go at `letGo` onto `spot`, where the frog must not stay (beside an
    /// ordinary chomper, or under a bee the flight startles): whether the hop after it is clear
    /// of every hazard, the startled bee's dive included, whenever the frog may go. True where
    /// nothing presses, or the hop after cannot be told from here (a moving target).
    bool wayOutClear(Vec2 hook, Pull p, Vec2 spot, double letGo, float releaseTime, float gravity,
                     float maxPull) const;

    /// A drag from a carried frog: the screen points of the grip and the ball, again.
    void followCamera();
    /// The pointer for a full-screen advertisement; true while one shows.
    bool watchAdvertisement();
    /// The pointer for the game-over screen; true while it is open.
    bool answerGameOver();
    /// The rating dialog that asks now and then: "Not now", as a player in a hurry answers.
    bool answerReview();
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
    double armedAt_ = 0;  // seconds since the start when the anchor it waits on appeared
    int step_ = 0;
    int dragFrames_ = 0, holdFrames_ = 0;
    // When the last flight ended: a lilypad starts to sink as the frog lands.
    bool flying_ = false;
    double landedAt_ = 0;
    std::vector<Hazard> hazards_;
    std::vector<Startled> startled_;
    std::vector<SwoopPath> swoopPaths_;
    std::vector<EntityRef> chompersIn_;  // the chompers whose sensing area the frog is in
    // A bite to come: when, and how long it is kept in mind from then.
    struct Bite {
        double at = 0;
        double watched = 0;
    };
    std::vector<Bite> bites_;
    // The pull at a target that stays put, kept while the frog waits for the hazards.
    std::optional<Pull> stillPull_;
    std::vector<Pull> otherPulls_;
    EntityRef stillFor_;
    Vec2 from_, to_;
    // A drag from a part that carries the frog: the camera follows the frog, so the pointer
    // follows the ball's place in the world, not on the screen.
    bool carried_ = false;
    Vec2 gripWorld_, ballWorld_, hookWorld_;  // and the hook they were chosen against
    // The hop after a landing that presses the frog on, aimed for the spot and target it was made for.
    struct OnwardPull {
        Vec2 from, to;
        Pull pull;
    };
    mutable std::optional<OnwardPull> onwardPull_;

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
