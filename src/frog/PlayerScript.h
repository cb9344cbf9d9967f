#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace lh {

class Body;
class EntityTemplate;
class Picture;
class PlayerSpriteTemplate;
class Polyline;
class Sprite;

/// The frog. It never launches itself: at the end of the anchor's release routine it gets the
/// anchor's ball as `target` and rides it; the first collision of its body ends the flight as a
/// landing on top or a knock-back from a wall, and the chain toward the next anchor begins.
class PlayerScript : public Behaviour {
public:
    /// How high above a resting frog its next anchor is placed, in world units.
    static constexpr float kAnchorAbove = 0.55f;
    /// How long the camera's moves after a landing take, in seconds.
    static constexpr float kCameraMoveTime = 0.25f;

    /// The skin's sprite set, copied into the pictures below when the frog is enabled.
    const PlayerSpriteTemplate* sprTemp = nullptr;
    /// The anchor's ball the frog rides in flight; empty between flights.
    EntityRef target;
    /// Where the wall rays start (the frog's own position when empty).
    EntityRef pivot;
    /// The frog's physics body.
    Ref<Body> rb;
    /// Where the frog comes back after a death: the last counted checkpoint, in world units.
    Vec3 respawnVector;
    /// The slingshot placed above the frog once it rests after a landing.
    const EntityTemplate* anchor = nullptr;
    // The sprites in use, copied from a sprite set; hazards swap in the frightened ones.
    const Picture* idle = nullptr;
    const Picture* jump = nullptr;
    const Picture* fall = nullptr;
    const Picture* fallOhno = nullptr;
    const Picture* succesful = nullptr;
    const Picture* defaultIdle = nullptr;
    const Picture* idleOhno = nullptr;
    /// The ball's velocity in flight, in world units per second; its y is zeroed at a landing.
    Vec2 velc;
    /// The body's velocity at the last physics step, in world units per second.
    Vec2 lastVelocity;
    /// The effect made at a landing on top.
    const EntityTemplate* landingPt = nullptr;
    /// The effect made at a knock-back from a wall and at a death.
    const EntityTemplate* wallPt = nullptr;
    /// The falling sound has started in this flight.
    bool isFallSfxPlayed = false;
    /// The frog has risen in this flight.
    bool isUpSfxPlayed = false;
    /// The return from the success face is already scheduled.
    bool isDefaultIdleChanged = false;
    /// After a landing the camera also moves up or down onto the frog.
    bool isVerticalCamera = false;
    /// Invulnerability left, in rendered frames.
    int iframes = 0;
    /// Cleared when the next anchor is placed; nothing sets it.
    bool isKnocked = false;
    /// How far the camera sits right of the frog after a landing, in world units.
    float horizontalCameraOffset = 1.3f;
    /// The dead body left by a death out of the water.
    const EntityTemplate* body = nullptr;
    /// The effect made at a respawn.
    const EntityTemplate* respawnParticles = nullptr;
    /// The camera tracks the frog while a moving platform carries it.
    bool isCameraFollowing = false;
    /// While false the anchors ignore presses and releases.
    bool isMovementAllowed = true;
    /// The aim line and its indicator are shown.
    bool isAimAssist = false;
    Ref<Polyline> aimLine;
    /// The aim assist left, as a factor: 1 when granted, the assist ends at 0.
    float assistedJumps = 0;
    /// The assist is running down (from the end of the first flight with it).
    bool aimCountDown = false;
    /// How fast the assist runs down, per second: 0.08 lasts 12.5 s.
    float assistFactor = 0.08f;
    /// The end of the next flight grants a full assist.
    bool grantAimAssist = false;
    /// The on-screen sign of the aim assist, shown with the aim line.
    EntityRef aimUI;
    /// How far the slingshot is pulled, 0 to 1 of its longest pull; written by the anchor every
    /// frame, 0 while nobody pulls. The frog crouches into the pull.
    float pullAmount = 0;

    void DoSpriteUpdate(const PlayerSpriteTemplate* temp);
    Routine resetIdle();
    Routine NewTarget();
    void TweenCamera();
    void GentleTweenCamera();
    Routine CreateNewAnchor();
    /// The frog dies where it is: the camera swings onto it, an impact effect and the hurt
    /// sound, a dead body carrying on its motion unless `dingdong` (a drowning leaves none), and
    /// the frog's entity goes inactive. Not guarded against a second call: it repeats.
    void KillPlayer(bool dingdong);
    /// Back at `pos` (the last checkpoint) with 200 frames of invulnerability; the velocity is
    /// kept, the chain to the next anchor is started by the caller.
    void RespawnPlayer(Vec3 pos);

    /// One physics step on the ball (none without a target, at most one a step): the anchor calls
    /// it as it lets go, so that the frog leaves in that very step whatever order the two run in.
    void rideTarget();

    void onEnable() override;
    void update() override;
    void fixedUpdate() override;
    void onCollisionEnter(const Collision& collision) override;

    /// Shows a sprite of the current set on the frog.
    void show(const Picture* picture);

private:
    void copySprites(const PlayerSpriteTemplate& t);
    void aimAssistFrame();
    void aimAssistAtFlightEnd();
    void knockBack(float side, const char* logLine);
    void moveCameraToFrog(bool gentle);
    Entity* mainCamera() const;
    /// How the frog really moves: with the ball while it rides one, else with its own body.
    Vec2 motion() const;
    void activateDeathTriggers();
    /// What follows a camera move onto the frog (at once when there is no camera): the next
    /// anchor, and the death triggers armed again.
    void cameraArrived(bool gentle, Entity* camera);

    /// Squash (k > 0) or stretch (k < 0) of the picture, its feet kept where they are.
    void squash(float k);
    /// A squash or stretch of `k` that springs back to none over `seconds`.
    void bounce(float k, float seconds);

    Sprite* sprite_ = nullptr;
    // Boarding the ball: the frog starts where it stood and is eased onto the ball over a few
    // steps, moving with it from the first, so it neither waits nor jumps.
    EntityRef boarded_;
    Vec2 boardFrom_;
    int boardSteps_ = 0;
    uint64_t rodeInStep_ = 0;
    bool bouncing_ = false;
    float crouch_ = 0;

public:
    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("sprTemp", &PlayerScript::sprTemp)
            .field("target", &PlayerScript::target)
            .field("pivot", &PlayerScript::pivot)
            .field("rb", &PlayerScript::rb)
            .field("respawnVector", &PlayerScript::respawnVector)
            .field("anchor", &PlayerScript::anchor)
            .field("idle", &PlayerScript::idle)
            .field("jump", &PlayerScript::jump)
            .field("fall", &PlayerScript::fall)
            .field("fallOhno", &PlayerScript::fallOhno)
            .field("succesful", &PlayerScript::succesful)
            .field("defaultIdle", &PlayerScript::defaultIdle)
            .field("idleOhno", &PlayerScript::idleOhno)
            .field("landingPt", &PlayerScript::landingPt)
            .field("wallPt", &PlayerScript::wallPt)
            .field("isVerticalCamera", &PlayerScript::isVerticalCamera)
            .field("iframes", &PlayerScript::iframes)
            .field("horizontalCameraOffset", &PlayerScript::horizontalCameraOffset)
            .field("body", &PlayerScript::body)
            .field("respawnParticles", &PlayerScript::respawnParticles)
            .field("isMovementAllowed", &PlayerScript::isMovementAllowed)
            .field("isAimAssist", &PlayerScript::isAimAssist)
            .field("aimLine", &PlayerScript::aimLine)
            .field("assistedJumps", &PlayerScript::assistedJumps)
            .field("assistFactor", &PlayerScript::assistFactor)
            .field("aimUI", &PlayerScript::aimUI);
    }
};

}  // namespace lh
