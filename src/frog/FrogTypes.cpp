/*
 * Ties component classes to the string keys by which data names them, and gives some of their
 * methods keys as well. The keys are separate from the C++ identifiers: renaming a class or method
 * here leaves data working, while changing a string breaks data that still uses the old one.
 */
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
    types.add<PlayerSpriteTemplate>("PlayerSpriteTemplate");

    types.add<AnchorBehavior>("AnchorBehavior")
        .op("Launch", &AnchorBehavior::Launch)
        .op("FadeIn", &AnchorBehavior::FadeIn)
        .op("FadeOut", &AnchorBehavior::FadeOut)
        .routine("Release", &AnchorBehavior::Release);

    types.add<ProxySettings>("ProxySettings");

    // The two camera moves return at once and finish in a tween callback, so they are ops; the
    // other three are coroutines that wait before acting, so they go in as routines.
    types.add<PlayerScript>("PlayerScript")
        .op("TweenCamera", &PlayerScript::TweenCamera)
        .op("GentleTweenCamera", &PlayerScript::GentleTweenCamera)
        .routine("NewTarget", &PlayerScript::NewTarget)
        .routine("CreateNewAnchor", &PlayerScript::CreateNewAnchor)
        .routine("resetIdle", &PlayerScript::resetIdle);

    types.add<FlightTrace>("FlightTrace");

    // Data sets just positionCount and offset; the launch values come from code.
    types.add<RenderAimAssist>("RenderAimAssist");

    types.add<DrawTrajectoryScript>("DrawTrajectoryScript");
    types.add<DragNShoot>("DragNShoot");

    types.add<BodyScript>("BodyScript")
        .op("TweenDestroy", &BodyScript::TweenDestroy)
        .routine("killObject", &BodyScript::killObject);
}

}  // namespace lh
