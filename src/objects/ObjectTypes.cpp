/*
 * Ties the course objects' C++ behaviour classes to the text names that data uses for them. One
 * function goes through the classes and adds each to the registry it is handed, under its own
 * class name. Methods that can be reached by name are chained onto the class they belong to, as a
 * routine or as an op. No state is kept here.
 */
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

// The names are plain strings, so renaming a class or method in C++ leaves its registered name
// unchanged, while editing a string changes what data has to say.
void registerObjectTypes(TypeRegistry& types) {
    types.add<LilypadScript>("LilypadScript")
        .routine("SinkLilypad", &LilypadScript::SinkLilypad)
        .routine("GetBackUp", &LilypadScript::GetBackUp)
        .op("InstaRespawn", &LilypadScript::InstaRespawn);

    types.add<DeathCheck>("DeathCheck");
    types.add<ChangeSpriteScript>("ChangeSpriteScript");
    // The climbs are ops because they return at once, leaving a tween running; the two Change
    // methods return a Routine that waits before it acts.
    types.add<SpiderScript>("SpiderScript")
        .op("TweenDown", &SpiderScript::TweenDown)
        .op("TweenUp", &SpiderScript::TweenUp)
        .routine("ChangeDirection", &SpiderScript::ChangeDirection)
        .routine("ChangeDefault", &SpiderScript::ChangeDefault);
    types.add<ChompScript>("ChompScript")
        .routine("Bite", &ChompScript::Bite)
        .op("resetDefault", &ChompScript::resetDefault)
        .op("PlayJaw", &ChompScript::PlayJaw)
        .op("PlaySalvia", &ChompScript::PlaySalvia);
    types.add<CrownLogic>("CrownLogic").op("DestroyLater", &CrownLogic::DestroyLater);
    types.add<UnlockKingSkin>("UnlockKingSkin");
    types.add<CastleArrival>("CastleArrival");
    types.add<FlyLogic>("FlyLogic").op("PlayBeeFlap", &FlyLogic::PlayBeeFlap);

    types.add<Swoop>("Swoop");
    types.add<BeeLogic>("BeeLogic").routine("EnableSwoop", &BeeLogic::EnableSwoop).op("TweenUp", &BeeLogic::TweenUp);
    types.add<FishLogic>("FishLogic").routine("SpawnFish", &FishLogic::SpawnFish).op("FishDone", &FishLogic::FishDone);
    // One op per heading, so none needs an argument. Each sets the crawl direction at once, while
    // the picture takes another 0.25 s to turn.
    types.add<SnailoLogic>("SnailoLogic")
        .op("RotateToLeft", &SnailoLogic::RotateToLeft)
        .op("RotateToDown", &SnailoLogic::RotateToDown)
        .op("RotateToRight", &SnailoLogic::RotateToRight)
        .op("RotateToUp", &SnailoLogic::RotateToUp);
    types.add<SnailTrigger>("SnailTrigger");

    types.add<CloudMovement>("CloudMovement");
    types.add<CloudUIMovement>("CloudUIMovement");
    types.add<FadeUnderRoof>("FadeUnderRoof");
    types.add<Parallax>("Parallax");
    types.add<MoveTexture>("MoveTexture");
    // TweenPlatform doesn't look at noTweens, which is checked only in onEnable, so calling it by
    // name starts the shuttle even with that flag set, provided both end points exist.
    types.add<MovingPlatform>("MovingPlatform").op("TweenPlatform", &MovingPlatform::TweenPlatform);
    types.add<ParentingObject>("ParentingObject");
    types.add<TireLogic>("TireLogic").op("ScaleUp", &TireLogic::ScaleUp).op("ScaleDown", &TireLogic::ScaleDown);
    types.add<RopeBehavior>("RopeBehavior");
    types.add<WaterFountain>("WaterFountain")
        .op("TweenDown", &WaterFountain::TweenDown)
        .op("TweenUp", &WaterFountain::TweenUp);
    // No op is needed: the angle is worked out afresh from the game clock on each update.
    types.add<Swing>("Swing");
}

}  // namespace lh
