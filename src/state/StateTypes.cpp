#include "state/StateTypes.h"

#include "platform/assets/TypeRegistry.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Label.h"
#include "state/PlayerSpriteTemplate.h"
#include "state/SessionData.h"

namespace lh {

void registerStateTypes(TypeRegistry& types) {
    types.add<SessionData>("SessionData")
        .field("_score", &SessionData::_score)
        .field("scoreUI", &SessionData::scoreUI)
        .field("highscoreUI", &SessionData::highscoreUI)
        .field("setComb", &SessionData::setComb)
        .field("AnchorsSpawned", &SessionData::AnchorsSpawned)
        .field("HighText", &SessionData::HighText)
        .field("pTemp", &SessionData::pTemp)
        .field("collectedFlies", &SessionData::collectedFlies)
        .field("gameversion", &SessionData::gameversion)
        .field("flipGame", &SessionData::flipGame)
        .field("totalJumps", &SessionData::totalJumps)
        .field("totalSuccesfulJumps", &SessionData::totalSuccesfulJumps)
        .field("totalPlaytimes", &SessionData::totalPlaytimes)
        .field("totalCombos", &SessionData::totalCombos)
        .field("totalDeaths", &SessionData::totalDeaths)
        .field("totalRespawns", &SessionData::totalRespawns)
        .field("totalFliesCollected", &SessionData::totalFliesCollected)
        .field("currentSkin", &SessionData::currentSkin)
        .field("highscore", &SessionData::highscore)
        .field("deathByWater", &SessionData::deathByWater)
        .field("deathBySpider", &SessionData::deathBySpider)
        .field("deathByChomp", &SessionData::deathByChomp)
        .field("deathByVine", &SessionData::deathByVine)
        .field("deathBySnail", &SessionData::deathBySnail)
        .field("deathByFish", &SessionData::deathByFish)
        .field("deathByBee", &SessionData::deathByBee)
        .field("isUnlockAquired", &SessionData::isUnlockAquired)
        .field("unlockBlue", &SessionData::unlockBlue)
        .field("unlockRed", &SessionData::unlockRed)
        .field("unlockBoot", &SessionData::unlockBoot)
        .field("unlockChocolate", &SessionData::unlockChocolate)
        .field("unlockKing", &SessionData::unlockKing)
        .field("unlockSkeleton", &SessionData::unlockSkeleton)
        .field("unlockMedal", &SessionData::unlockMedal)
        .field("unlockGolden", &SessionData::unlockGolden)
        .field("unlockHalloween", &SessionData::unlockHalloween)
        .field("unlockSanta", &SessionData::unlockSanta)
        .field("unlockAstronaut", &SessionData::unlockAstronaut)
        .field("unlockKnight", &SessionData::unlockKnight)
        .op("SaveHighscore", &SessionData::SaveHighscore)
        .op("SaveSessionData", &SessionData::SaveSessionData)
        .op("LoadSessionData", &SessionData::LoadSessionData);
}

}  // namespace lh
