#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace lh {

class Body;
class FloatingJoystick;
class Polyline;
class SpringJoint;

/// The slingshot the frog waits on. The player presses on it and drags the ball away from the
/// hook; on release the spring pulls the ball back, and when the ball passes the rest point (a
/// quarter of the period for an undamped spring) the spring is switched off and the frog rides
/// the ball. The launch speed is the spring's, not computed here; the spring is tuned to the
/// speed the aim line promises (frog/AimLine.h).
///
/// The ball is weightless while the spring holds it: a zero-length spring then pulls it straight
/// back along the pull, whatever its damping, so the launch leaves toward the hook as the line is
/// drawn. It gets its weight when the spring lets go.
class AnchorBehavior : public Behaviour {
public:
    bool isProxyEnabled = false;
    EntityRef proxy;
    Ref<FloatingJoystick> joystick;
    Vec2 mousePosition;  // world units: the pointer on the plane of the anchor
    float distance = 0;  // units from the hook to the pointer
    Ref<Body> rb;
    Ref<Body> hookRb;
    Ref<SpringJoint> sj;
    float maxDragDistance = 2;  // units: the longest pull
    Ref<Polyline> line;
    Ref<Polyline> lrb;
    bool isHeld = false;
    bool isFree = false;
    bool isZoomed = false;
    bool isShot = false;
    bool testMode = true;
    Vec2 mousePressDownPos;  // world units
    float releaseTime = 0;   // seconds from the release to the let-go near the spring's rest point
    int age = 0;             // anchors spawned in the run before this one

    void DragBall();
    Vec3 GetWorldPositionOnPlane(Vec3 screenPosition, float z) const;
    Routine Release();
    void Launch();
    /// Ends a pull without a shot: the ball goes back to rest at the hook.
    void CancelPull();
    void FadeIn();
    void FadeOut();

    void onEnable() override;
    void update() override;
    void fixedUpdate() override;
    void onPointerDown() override;
    void onPointerUp() override;

private:
    void updateBand();
    void letGo();
    bool pullMayGoOn() const;
    /// The press target: a finger's width around the ball, whatever the view's scale.
    void fitPressTarget();

    // The spring is pulling the ball back; physics steps it has pulled so far.
    bool springing_ = false;
    int springSteps_ = 0;
    void feedAimLine(Entity* frog);

public:
    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("isProxyEnabled", &AnchorBehavior::isProxyEnabled)
            .field("proxy", &AnchorBehavior::proxy)
            .field("joystick", &AnchorBehavior::joystick)
            .field("mousePosition", &AnchorBehavior::mousePosition)
            .field("distance", &AnchorBehavior::distance)
            .field("rb", &AnchorBehavior::rb)
            .field("hookRb", &AnchorBehavior::hookRb)
            .field("sj", &AnchorBehavior::sj)
            .field("maxDragDistance", &AnchorBehavior::maxDragDistance)
            .field("line", &AnchorBehavior::line)
            .field("lrb", &AnchorBehavior::lrb)
            .field("isHeld", &AnchorBehavior::isHeld)
            .field("isFree", &AnchorBehavior::isFree)
            .field("isZoomed", &AnchorBehavior::isZoomed)
            .field("isShot", &AnchorBehavior::isShot)
            .field("testMode", &AnchorBehavior::testMode)
            .field("age", &AnchorBehavior::age);
    }
};

}  // namespace lh
