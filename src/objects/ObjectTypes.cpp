#include "objects/ObjectTypes.h"

#include "objects/ChangeSpriteScript.h"
#include "objects/CloudMovement.h"
#include "objects/CloudUIMovement.h"
#include "objects/DeathCheck.h"
#include "objects/FlyLogic.h"
#include "objects/LilypadScript.h"
#include "objects/MoveTexture.h"
#include "platform/assets/TypeRegistry.h"
#include "platform/render/Animator.h"
#include "platform/render/Sprite.h"

namespace lh {

void registerObjectTypes(TypeRegistry& types) {
    types.add<LilypadScript>("LilypadScript")
        .field("sweat", &LilypadScript::sweat)
        .field("splash", &LilypadScript::splash)
        .field("sprite", &LilypadScript::sprite)
        .field("isFalling", &LilypadScript::isFalling)
        .field("doFall", &LilypadScript::doFall)
        .field("delay", &LilypadScript::delay)
        .field("timeAttack", &LilypadScript::timeAttack)
        .field("player", &LilypadScript::player)
        .field("animator", &LilypadScript::animator)
        .routine("SinkLilypad", &LilypadScript::SinkLilypad)
        .routine("GetBackUp", &LilypadScript::GetBackUp)
        .op("InstaRespawn", &LilypadScript::InstaRespawn);

    types.add<DeathCheck>("DeathCheck")
        .field("waterSplash", &DeathCheck::waterSplash)
        .field("isWater", &DeathCheck::isWater)
        .field("deathType", &DeathCheck::deathType);
    types.add<ChangeSpriteScript>("ChangeSpriteScript");
    types.add<FlyLogic>("FlyLogic")
        .field("poof", &FlyLogic::poof)
        .field("initialPosition", &FlyLogic::initialPosition)
        .field("moveType", &FlyLogic::moveType)
        .field("speed", &FlyLogic::speed)
        .field("speedFactor", &FlyLogic::speedFactor)
        .field("scale", &FlyLogic::scale)
        .field("factor", &FlyLogic::factor)
        .field("verticalFactor", &FlyLogic::verticalFactor)
        .field("xx", &FlyLogic::xx)
        .field("yy", &FlyLogic::yy)
        .field("type", &FlyLogic::type)
        .field("animator", &FlyLogic::animator)
        .op("PlayBeeFlap", &FlyLogic::PlayBeeFlap);

    types.add<CloudMovement>("CloudMovement")
        .field("speed", &CloudMovement::speed)
        .field("current", &CloudMovement::current);
    types.add<CloudUIMovement>("CloudUIMovement")
        .field("speed", &CloudUIMovement::speed)
        .field("current", &CloudUIMovement::current);
    types.add<MoveTexture>("MoveTexture").field("tex", &MoveTexture::tex).field("speed", &MoveTexture::speed);
}

}  // namespace lh
