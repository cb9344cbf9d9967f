/*
 * Ties the names used in data to the C++ types of the course. Each add gives a type its data name,
 * and each op chained to it names a method that data can call. The strings are the contract: a
 * method may be renamed in C++ while its string stays, but a changed string cuts off the data that
 * uses it. The UiRect header completes a type that ComboTime.h only declares.
 */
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
    types.add<TimeOfDay>("TimeOfDay");

    types.add<ResetGameScript>("ResetGameScript")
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
        .op("CheckForUnlocks", &GameOverCanvasScript::CheckForUnlocks);
    types.add<NemesisScript>("NemesisScript").op("MaxValue", &NemesisScript::MaxValue);
    // Frames of the screen-transition animations call these two, so the strings have to match the
    // names the animations carry.
    types.add<ChallengeTransition>("ChallengeTransition")
        .op("enableWindowBack", &ChallengeTransition::enableWindowBack)
        .op("disableWindow", &ChallengeTransition::disableWindow);
    types.add<ScorePop>("ScorePop");
    types.add<HighTextScript>("HighTextScript");

    // A data asset among the behaviours: its string is the "type" value in a stage's JSON file.
    types.add<ChunkTemplate>("ChunkTemplate");
    // Spawn runs a whole placement, with count, stage and draw. ChangeLevelDifficulty alone acts
    // only when the count stands exactly on a schedule entry, for instance 12.
    types.add<BrainScript>("BrainScript")
        .op("Spawn", &BrainScript::Spawn)
        .op("ChangeLevelDifficulty", &BrainScript::ChangeLevelDifficulty)
        .op("SpawnRepeat", &BrainScript::SpawnRepeat);
    // Called as an op, this skips onTriggerStay's test for rest and leaves the checkpoint alone,
    // yet still scores and destroys the marker.
    types.add<CountingPointsScript>("CountingPointsScript")
        .op("CheckForPreviousPoints", &CountingPointsScript::CheckForPreviousPoints);
    types.add<Variance>("Variance");
    types.add<DailyRun>("DailyRun").op("Share", &DailyRun::Share);
    types.add<GhostFrog>("GhostFrog");
    types.add<SpawnAFly>("SpawnAFly");
    types.add<DisableObjects>("DisableObjects");
    types.add<DestroyThisObject>("DestroyThisObject").op("DestroyThis", &DestroyThisObject::DestroyThis);
    types.add<ComboText>("ComboText")
        .op("TweenComboUp", &ComboText::TweenComboUp)
        .op("TweenColors", &ComboText::TweenColors);
    types.add<ComboTime>("ComboTime");
}

}  // namespace lh
