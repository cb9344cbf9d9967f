/*
 * Registers SessionData with the type registry and binds three of its methods to string names,
 * each spelled exactly like the method it calls.
 */
#include "state/StateTypes.h"

#include "platform/assets/TypeRegistry.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Label.h"
#include "state/PlayerSpriteTemplate.h"
#include "state/SessionData.h"

namespace lh {

void registerStateTypes(TypeRegistry& types) {
    types.add<SessionData>("SessionData")
        .op("SaveHighscore", &SessionData::SaveHighscore)
        .op("SaveSessionData", &SessionData::SaveSessionData)
        .op("LoadSessionData", &SessionData::LoadSessionData);
}

}  // namespace lh
