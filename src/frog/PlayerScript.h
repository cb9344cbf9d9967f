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
    const PlayerSpriteTemplate* sprTemp = nullptr;
    EntityRef target;
    EntityRef pivot;
    Ref<Body> rb;
    Vec3 respawnVector;
    const EntityTemplate* anchor = nullptr;
    const Picture* idle = nullptr;
    const Picture* jump = nullptr;
    const Picture* fall = nullptr;
    const Picture* fallOhno = nullptr;
    const Picture* succesful = nullptr;
    const Picture* defaultIdle = nullptr;
    const Picture* idleOhno = nullptr;
    Vec2 velc;
    Vec2 lastVelocity;
    const EntityTemplate* landingPt = nullptr;
    const EntityTemplate* wallPt = nullptr;
    bool isFallSfxPlayed = false;
    bool isUpSfxPlayed = false;
    bool isDefaultIdleChanged = false;
    bool isVerticalCamera = false;
    int iframes = 0;
    bool isKnocked = false;
    float horizontalCameraOffset = 1.3f;
    const EntityTemplate* body = nullptr;
    const EntityTemplate* respawnParticles = nullptr;
    bool isCameraFollowing = false;
    bool isMovementAllowed = true;
    bool isAimAssist = false;
    Ref<Polyline> aimLine;
    float assistedJumps = 0;
    bool aimCountDown = false;
    float assistFactor = 0.08f;
    bool grantAimAssist = false;
    EntityRef aimUI;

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
    void activateDeathTriggers();

    Sprite* sprite_ = nullptr;
};

}  // namespace lh
