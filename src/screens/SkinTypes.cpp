/*
 * Enters three behaviours in the type registry, each under a string name, and ties operation names
 * to their member functions. Both ShopLogic and SetPlayerSkins have an operation called
 * "ChangeItem"; each is bound to its own class's method, so the type name tells them apart.
 */
#include "screens/SkinTypes.h"

#include "platform/assets/TypeRegistry.h"
#include "platform/render/Picture.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiImage.h"
#include "screens/SetPlayerSkins.h"
#include "screens/ShopLogic.h"
#include "screens/ShopScreenFlow.h"
#include "state/PlayerSpriteTemplate.h"

namespace lh {

void registerSkinTypes(TypeRegistry& types) {
    types.add<ShopLogic>("ShopLogic")
        .op("ChangeSelectedFrog", &ShopLogic::ChangeSelectedFrog)
        .op("NextFrog", &ShopLogic::NextFrog)
        .op("PreviousFrog", &ShopLogic::PreviousFrog)
        .op("ChangeItem", &ShopLogic::ChangeItem);
    types.add<SetPlayerSkins>("SetPlayerSkins").op("ChangeItem", &SetPlayerSkins::ChangeItem);
    types.add<ShopScreenFlow>("ShopScreenFlow").op("Close", &ShopScreenFlow::Close);
}

}  // namespace lh
