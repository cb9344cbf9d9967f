#include "objects/ObjectTypes.h"

#include "frog/PlayerScript.h"
#include "objects/BeeLogic.h"
#include "objects/CastleArrival.h"
#include "objects/ChangeSpriteScript.h"
#include "objects/ChompScript.h"
#include "objects/CloudMovement.h"
#include "objects/CloudUIMovement.h"
#include "objects/CrownLogic.h"
#include "objects/DeathCheck.h"
#include "objects/FadeUnderRoof.h"
#include "objects/FishLogic.h"
#include "objects/FlyLogic.h"
#include "objects/LilypadScript.h"
#include "objects/MoveTexture.h"
#include "objects/MovingPlatform.h"
#include "objects/Parallax.h"
#include "objects/ParentingObject.h"
#include "objects/RopeBehavior.h"
#include "objects/SnailTrigger.h"
#include "objects/SnailoLogic.h"
#include "objects/SpiderScript.h"
#include "objects/Swing.h"
#include "objects/Swoop.h"
#include "objects/TireLogic.h"
#include "objects/UnlockKingSkin.h"
#include "objects/WaterFountain.h"
#include "platform/assets/TypeRegistry.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Animator.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Picture.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Scene.h"

namespace lh {

void registerObjectTypes(TypeRegistry& types) {
    types.add<LilypadScript>("LilypadScript")
        .field("sweat", &LilypadScript::sweat)
        .field("splash", &LilypadScript::splash)
        .field("sprite", &LilypadScript::sprite)
        .field("bubbles", &LilypadScript::bubbles)
        .field("rim", &LilypadScript::rim)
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
    types.add<SpiderScript>("SpiderScript")
        .field("start", &SpiderScript::start)
        .field("end", &SpiderScript::end)
        .field("pivot", &SpiderScript::pivot)
        .field("spider", &SpiderScript::spider)
        .field("delay", &SpiderScript::delay)
        .field("speed", &SpiderScript::speed)
        .field("idle", &SpiderScript::idle)
        .field("hitSpd", &SpiderScript::hitSpd)
        .field("direction", &SpiderScript::direction)
        .field("poff", &SpiderScript::poff)
        .op("TweenDown", &SpiderScript::TweenDown)
        .op("TweenUp", &SpiderScript::TweenUp)
        .routine("ChangeDirection", &SpiderScript::ChangeDirection)
        .routine("ChangeDefault", &SpiderScript::ChangeDefault);
    types.add<ChompScript>("ChompScript")
        .field("animator", &ChompScript::animator)
        .field("deathTrigger", &ChompScript::deathTrigger)
        .field("chompParticle", &ChompScript::chompParticle)
        .field("salvia", &ChompScript::salvia)
        .field("WaitTime", &ChompScript::WaitTime)
        .field("sweat", &ChompScript::sweat)
        .field("buffer", &ChompScript::buffer)
        .field("isAlwaysChomping", &ChompScript::isAlwaysChomping)
        .routine("Bite", &ChompScript::Bite)
        .op("resetDefault", &ChompScript::resetDefault)
        .op("PlayJaw", &ChompScript::PlayJaw)
        .op("PlaySalvia", &ChompScript::PlaySalvia);
    types.add<CrownLogic>("CrownLogic").op("DestroyLater", &CrownLogic::DestroyLater);
    types.add<UnlockKingSkin>("UnlockKingSkin");
    types.add<CastleArrival>("CastleArrival")
        .field("banners", &CastleArrival::banners)
        .field("confetti", &CastleArrival::confetti)
        .field("fanfare", &CastleArrival::fanfare);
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

    types.add<Swoop>("Swoop")
        .field("velocity", &Swoop::velocity)
        .field("distance", &Swoop::distance)
        .field("verticalMultiplier", &Swoop::verticalMultiplier)
        .field("initialPosition", &Swoop::initialPosition)
        .field("time", &Swoop::time)
        .field("isContinuosSwoop", &Swoop::isContinuosSwoop)
        .field("swoopDone", &Swoop::swoopDone)
        // A swoop waits switched off until its creature sets off.
        .property<bool>("enabled", [](Swoop& s, bool on) { s.setEnabled(on); });
    types.add<BeeLogic>("BeeLogic")
        .field("isTriggered", &BeeLogic::isTriggered)
        .field("bee", &BeeLogic::bee)
        .field("pollen", &BeeLogic::pollen)
        .field("beeAnim", &BeeLogic::beeAnim)
        .field("box", &BeeLogic::box)
        .field("moving", &BeeLogic::moving)
        .field("parts", &BeeLogic::parts)
        .field("code", &BeeLogic::code)
        .field("oneAndDone", &BeeLogic::oneAndDone)
        .field("sfxDone", &BeeLogic::sfxDone)
        .routine("EnableSwoop", &BeeLogic::EnableSwoop)
        .op("TweenUp", &BeeLogic::TweenUp);
    types.add<FishLogic>("FishLogic")
        .field("fish", &FishLogic::fish)
        .field("splash", &FishLogic::splash)
        .field("code", &FishLogic::code)
        .field("oneAndDone", &FishLogic::oneAndDone)
        .field("hasFishSpawned", &FishLogic::hasFishSpawned)
        .routine("SpawnFish", &FishLogic::SpawnFish)
        .op("FishDone", &FishLogic::FishDone);
    types.add<SnailoLogic>("SnailoLogic")
        .field("dir", &SnailoLogic::dir)
        .field("snail", &SnailoLogic::snail)
        .field("speed", &SnailoLogic::speed)
        .op("RotateToLeft", &SnailoLogic::RotateToLeft)
        .op("RotateToDown", &SnailoLogic::RotateToDown)
        .op("RotateToRight", &SnailoLogic::RotateToRight)
        .op("RotateToUp", &SnailoLogic::RotateToUp);
    types.add<SnailTrigger>("SnailTrigger")
        .field("snailCode", &SnailTrigger::snailCode)
        .field("snail", &SnailTrigger::snail)
        .field("setDir", &SnailTrigger::setDir);

    types.add<CloudMovement>("CloudMovement")
        .field("speed", &CloudMovement::speed)
        .field("current", &CloudMovement::current);
    types.add<CloudUIMovement>("CloudUIMovement")
        .field("speed", &CloudUIMovement::speed)
        .field("current", &CloudUIMovement::current);
    types.add<FadeUnderRoof>("FadeUnderRoof").field("roofTag", &FadeUnderRoof::roofTag);
    types.add<Parallax>("Parallax").field("depth", &Parallax::depth).field("drift", &Parallax::drift);
    types.add<MoveTexture>("MoveTexture").field("tex", &MoveTexture::tex).field("speed", &MoveTexture::speed);
    types.add<MovingPlatform>("MovingPlatform")
        .field("position1", &MovingPlatform::position1)
        .field("position2", &MovingPlatform::position2)
        .field("speed", &MovingPlatform::speed)
        .field("platform", &MovingPlatform::platform)
        .field("target", &MovingPlatform::target)
        .field("noTweens", &MovingPlatform::noTweens)
        .op("TweenPlatform", &MovingPlatform::TweenPlatform);
    types.add<ParentingObject>("ParentingObject");
    types.add<TireLogic>("TireLogic")
        .field("isScaled", &TireLogic::isScaled)
        .field("buffer", &TireLogic::buffer)
        .op("ScaleUp", &TireLogic::ScaleUp)
        .op("ScaleDown", &TireLogic::ScaleDown);
    types.add<RopeBehavior>("RopeBehavior")
        .field("ps", &RopeBehavior::ps)
        .field("box", &RopeBehavior::box)
        .field("sprite", &RopeBehavior::sprite)
        .field("yy", &RopeBehavior::yy)
        .field("yx", &RopeBehavior::yx);
    types.add<WaterFountain>("WaterFountain")
        .field("PositionA", &WaterFountain::PositionA)
        .field("PositionB", &WaterFountain::PositionB)
        .field("factor", &WaterFountain::factor)
        .op("TweenDown", &WaterFountain::TweenDown)
        .op("TweenUp", &WaterFountain::TweenUp);
    types.add<Swing>("Swing")
        .field("MaxAngleDeflection", &Swing::MaxAngleDeflection)
        .field("SpeedOfPendulum", &Swing::SpeedOfPendulum);
}

}  // namespace lh
