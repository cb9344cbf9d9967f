#include "frog/FrogTypes.h"

#include "frog/AnchorBehavior.h"
#include "frog/BodyScript.h"
#include "frog/DragNShoot.h"
#include "frog/DrawTrajectoryScript.h"
#include "frog/FlightTrace.h"
#include "frog/PlayerScript.h"
#include "frog/ProxySettings.h"
#include "frog/RenderAimAssist.h"
#include "platform/assets/TypeRegistry.h"
#include "platform/physics/Body.h"
#include "platform/physics/SpringJoint.h"
#include "platform/render/Picture.h"
#include "platform/render/Polyline.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Scene.h"
#include "platform/ui/FloatingJoystick.h"
#include "state/PlayerSpriteTemplate.h"

namespace lh {

void registerFrogTypes(TypeRegistry& types) {
    types.add<PlayerSpriteTemplate>("PlayerSpriteTemplate")
        .field("idle", &PlayerSpriteTemplate::idle)
        .field("jump", &PlayerSpriteTemplate::jump)
        .field("fall", &PlayerSpriteTemplate::fall)
        .field("fallOhno", &PlayerSpriteTemplate::fallOhno)
        .field("succesful", &PlayerSpriteTemplate::succesful)
        .field("defaultIdle", &PlayerSpriteTemplate::defaultIdle)
        .field("idleOhno", &PlayerSpriteTemplate::idleOhno);

    types.add<AnchorBehavior>("AnchorBehavior")
        .field("isProxyEnabled", &AnchorBehavior::isProxyEnabled)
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
        .field("age", &AnchorBehavior::age)
        .op("Launch", &AnchorBehavior::Launch)
        .op("FadeIn", &AnchorBehavior::FadeIn)
        .op("FadeOut", &AnchorBehavior::FadeOut)
        .routine("Release", &AnchorBehavior::Release);

    types.add<ProxySettings>("ProxySettings").field("anc", &ProxySettings::anc);

    types.add<PlayerScript>("PlayerScript")
        .field("sprTemp", &PlayerScript::sprTemp)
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
        .field("aimUI", &PlayerScript::aimUI)
        .op("TweenCamera", &PlayerScript::TweenCamera)
        .op("GentleTweenCamera", &PlayerScript::GentleTweenCamera)
        .routine("NewTarget", &PlayerScript::NewTarget)
        .routine("CreateNewAnchor", &PlayerScript::CreateNewAnchor)
        .routine("resetIdle", &PlayerScript::resetIdle);


    types.add<FlightTrace>("FlightTrace")
        .field("dot", &FlightTrace::dot)
        .field("opacity", &FlightTrace::opacity)
        .field("fade", &FlightTrace::fade);

    types.add<RenderAimAssist>("RenderAimAssist")
        .field("positionCount", &RenderAimAssist::positionCount)
        .field("offset", &RenderAimAssist::offset);

    types.add<DrawTrajectoryScript>("DrawTrajectoryScript")
        .field("line", &DrawTrajectoryScript::line)
        .field("_lineSegmentCount", &DrawTrajectoryScript::_lineSegmentCount)
        .field("_linePoints", &DrawTrajectoryScript::_linePoints);
    types.add<DragNShoot>("DragNShoot")
        .field("power", &DragNShoot::power)
        .field("rb", &DragNShoot::rb)
        .field("minPower", &DragNShoot::minPower)
        .field("maxPower", &DragNShoot::maxPower)
        .field("force", &DragNShoot::force)
        .field("startPoint", &DragNShoot::startPoint)
        .field("endPoint", &DragNShoot::endPoint);


    types.add<BodyScript>("BodyScript")
        .field("rb", &BodyScript::rb)
        .field("facing", &BodyScript::facing)
        .field("isDone", &BodyScript::isDone)
        .op("TweenDestroy", &BodyScript::TweenDestroy)
        .routine("killObject", &BodyScript::killObject);

}

}  // namespace lh
