#include "course/CourseTypes.h"

#include "course/BrainScript.h"
#include "course/ChallengeTransition.h"
#include "course/ChunkTemplate.h"
#include "course/ComboText.h"
#include "course/ComboTime.h"
#include "course/CountingPointsScript.h"
#include "course/DailyRun.h"
#include "course/DestroyThisObject.h"
#include "course/DisableObjects.h"
#include "course/GameOverCanvasScript.h"
#include "course/GhostFrog.h"
#include "course/HighTextScript.h"
#include "course/NemesisScript.h"
#include "course/ResetGameScript.h"
#include "course/ScorePop.h"
#include "course/SpawnAFly.h"
#include "course/TimeOfDay.h"
#include "course/Variance.h"
#include "platform/assets/TypeRegistry.h"
#include "platform/render/Animator.h"
#include "platform/render/Picture.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "state/PlayerSpriteTemplate.h"

namespace lh {

void registerCourseTypes(TypeRegistry& types) {
    types.add<TimeOfDay>("TimeOfDay")
        .field("veil", &TimeOfDay::veil)
        .field("duskSky", &TimeOfDay::duskSky)
        .field("nightSky", &TimeOfDay::nightSky)
        .field("moon", &TimeOfDay::moon)
        .field("fireflies", &TimeOfDay::fireflies)
        .field("water", &TimeOfDay::water);

    types.add<ResetGameScript>("ResetGameScript")
        .field("screenTransitions", &ResetGameScript::screenTransitions)
        .field("overScreen", &ResetGameScript::overScreen)
        .field("mainScreen", &ResetGameScript::mainScreen)
        .field("challengeScreen", &ResetGameScript::challengeScreen)
        .field("overScreenBackground", &ResetGameScript::overScreenBackground)
        .field("player", &ResetGameScript::player)
        .field("anchor", &ResetGameScript::anchor)
        .field("deathTriggers", &ResetGameScript::deathTriggers)
        .field("isRespawnUsed", &ResetGameScript::isRespawnUsed)
        .field("adRespawnButton", &ResetGameScript::adRespawnButton)
        .field("respawnUsedButton", &ResetGameScript::respawnUsedButton)
        .op("SetOverScreen", &ResetGameScript::SetOverScreen)
        .op("DisableGameOver", &ResetGameScript::DisableGameOver)
        .op("RespawnPlayerMethod", &ResetGameScript::RespawnPlayerMethod)
        .op("ResetGame", &ResetGameScript::ResetGame)
        .op("OpenChallenges", &ResetGameScript::OpenChallenges)
        .op("OpenChallengesOverGameOver", &ResetGameScript::OpenChallengesOverGameOver)
        .op("ChallengeFadeIn", &ResetGameScript::ChallengeFadeIn)
        .op("ChallengesFadeOut", &ResetGameScript::ChallengesFadeOut)
        .op("StartFadeIn", &ResetGameScript::StartFadeIn)
        .op("ExitingChallenges", &ResetGameScript::ExitingChallenges)
        .op("ExitChallengesSwitch", &ResetGameScript::ExitChallengesSwitch);
    types.add<GameOverCanvasScript>("GameOverCanvasScript")
        .field("bg", &GameOverCanvasScript::bg)
        .field("aimButton", &GameOverCanvasScript::aimButton)
        .field("scoreUI", &GameOverCanvasScript::scoreUI)
        .field("highUI", &GameOverCanvasScript::highUI)
        .field("newBest", &GameOverCanvasScript::newBest)
        .field("highCaption", &GameOverCanvasScript::highCaption)
        .field("newSkinNotice", &GameOverCanvasScript::newSkinNotice)
        .field("collectedFlies", &GameOverCanvasScript::collectedFlies)
        .field("isPlayerUsedAimAssist", &GameOverCanvasScript::isPlayerUsedAimAssist)
        .op("CheckForUnlocks", &GameOverCanvasScript::CheckForUnlocks);
    types.add<NemesisScript>("NemesisScript")
        .field("polaroid", &NemesisScript::polaroid)
        .field("killers", &NemesisScript::killers)
        .field("desc", &NemesisScript::desc)
        .field("deathTypes", &NemesisScript::deathTypes)
        .field("val", &NemesisScript::val)
        .op("MaxValue", &NemesisScript::MaxValue);
    types.add<ChallengeTransition>("ChallengeTransition")
        .field("gameWind", &ChallengeTransition::gameWind)
        .field("challengeWind", &ChallengeTransition::challengeWind)
        .op("enableWindowBack", &ChallengeTransition::enableWindowBack)
        .op("disableWindow", &ChallengeTransition::disableWindow);
    types.add<ScorePop>("ScorePop").field("popScale", &ScorePop::popScale).field("popSeconds", &ScorePop::popSeconds);
    types.add<HighTextScript>("HighTextScript")
        .field("text", &HighTextScript::text)
        .field("rise", &HighTextScript::rise)
        .field("duration", &HighTextScript::duration)
        .field("holdShare", &HighTextScript::holdShare)
        .field("popFrom", &HighTextScript::popFrom);

    types.add<ChunkTemplate>("ChunkTemplate").field("Chunks", &ChunkTemplate::Chunks);
    types.add<BrainScript>("BrainScript")
        .field("template", &BrainScript::template_)
        .field("allTemplates", &BrainScript::allTemplates)
        .field("debugMode", &BrainScript::debugMode)
        .field("defaultChunk", &BrainScript::defaultChunk)
        .field("chunks", &BrainScript::chunks)
        .field("next_to_spawn", &BrainScript::next_to_spawn)
        .field("spawn_vector", &BrainScript::spawn_vector)
        .field("previous_position", &BrainScript::previous_position)
        .field("chunks_spawned", &BrainScript::chunks_spawned)
        .field("current_chunk", &BrainScript::current_chunk)
        .field("repeatSpawn", &BrainScript::repeatSpawn)
        .field("cavern_biome", &BrainScript::cavern_biome)
        .field("cavern_transition_biome", &BrainScript::cavern_transition_biome)
        .field("rocky_biome", &BrainScript::rocky_biome)
        .op("Spawn", &BrainScript::Spawn)
        .op("ChangeLevelDifficulty", &BrainScript::ChangeLevelDifficulty)
        .op("SpawnRepeat", &BrainScript::SpawnRepeat);
    types.add<CountingPointsScript>("CountingPointsScript")
        .field("isMovingPlatform", &CountingPointsScript::isMovingPlatform)
        .field("isThisTriggered", &CountingPointsScript::isThisTriggered)
        .field("checkpoint", &CountingPointsScript::checkpoint)
        .op("CheckForPreviousPoints", &CountingPointsScript::CheckForPreviousPoints);
    types.add<Variance>("Variance")
        .field("obstacles", &Variance::obstacles)
        .field("i", &Variance::i)
        .field("isEnabled", &Variance::isEnabled)
        .field("req", &Variance::req)
        .field("maxReq", &Variance::maxReq);
    types.add<DailyRun>("DailyRun").field("shareButton", &DailyRun::shareButton).op("Share", &DailyRun::Share);
    types.add<GhostFrog>("GhostFrog")
        .field("sprTemp", &GhostFrog::sprTemp)
        .field("frog", &GhostFrog::frog)
        .field("scoreLabel", &GhostFrog::scoreLabel)
        .field("opacity", &GhostFrog::opacity);
    types.add<SpawnAFly>("SpawnAFly")
        .field("weight", &SpawnAFly::weight)
        .field("minimumRequirement", &SpawnAFly::minimumRequirement)
        .field("fly", &SpawnAFly::fly)
        .field("aviator", &SpawnAFly::aviator)
        .field("allowSpecialFlySpawn", &SpawnAFly::allowSpecialFlySpawn)
        .field("disableMovement", &SpawnAFly::disableMovement);
    types.add<DisableObjects>("DisableObjects").field("instances", &DisableObjects::instances);
    types.add<DestroyThisObject>("DestroyThisObject").op("DestroyThis", &DestroyThisObject::DestroyThis);
    types.add<ComboText>("ComboText")
        .op("TweenComboUp", &ComboText::TweenComboUp)
        .op("TweenColors", &ComboText::TweenColors);
    types.add<ComboTime>("ComboTime")
        .field("combo", &ComboTime::combo)
        .field("_comboTime", &ComboTime::_comboTime)
        .field("scale", &ComboTime::scale);
}

}  // namespace lh
