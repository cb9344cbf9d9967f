#include "frog/FrogTypes.h"

#include "frog/AnchorBehavior.h"
#include "frog/BodyScript.h"
#include "frog/CameraShake.h"
#include "frog/ChangeCameraPerspective.h"
#include "frog/DragNShoot.h"
#include "frog/DrawTrajectoryScript.h"
#include "frog/PlayerScript.h"
#include "frog/PlayerSpriteTemplate.h"
#include "frog/ProxySettings.h"
#include "frog/CameraZoom.h"
#include "frog/FlightTrace.h"
#include "frog/RenderAimAssist.h"
#include "frog/VerticalCameraPosition.h"
#include "platform/assets/TypeRegistry.h"
#include "platform/physics/Body.h"
#include "platform/physics/SpringJoint.h"
#include "platform/render/Picture.h"
#include "platform/render/Polyline.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Scene.h"
#include "platform/ui/FloatingJoystick.h"

namespace lh {

void registerFrogTypes(TypeRegistry& types) {
    types.add<PlayerSpriteTemplate>("PlayerSpriteTemplate");

    types.add<AnchorBehavior>("AnchorBehavior")
        .op("Launch", &AnchorBehavior::Launch)
        .op("FadeIn", &AnchorBehavior::FadeIn)
        .op("FadeOut", &AnchorBehavior::FadeOut)
        .routine("Release", &AnchorBehavior::Release);

    types.add<ProxySettings>("ProxySettings");

    types.add<PlayerScript>("PlayerScript")
        .op("TweenCamera", &PlayerScript::TweenCamera)
        .op("GentleTweenCamera", &PlayerScript::GentleTweenCamera)
        .routine("NewTarget", &PlayerScript::NewTarget)
        .routine("CreateNewAnchor", &PlayerScript::CreateNewAnchor)
        .routine("resetIdle", &PlayerScript::resetIdle);

    types.add<CameraZoom>("CameraZoom");

    types.add<FlightTrace>("FlightTrace");

    types.add<RenderAimAssist>("RenderAimAssist");

    types.add<DrawTrajectoryScript>("DrawTrajectoryScript");
    types.add<DragNShoot>("DragNShoot");

    types.add<CameraShake>("CameraShake");

    types.add<BodyScript>("BodyScript")
        .op("TweenDestroy", &BodyScript::TweenDestroy)
        .routine("killObject", &BodyScript::killObject);

    types.add<VerticalCameraPosition>("VerticalCameraPosition");
    types.add<ChangeCameraPerspective>("ChangeCameraPerspective")
        .op("Projection", &ChangeCameraPerspective::Projection);
}

}  // namespace lh
