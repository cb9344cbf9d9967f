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
    auto shop = types.add<ShopLogic>("ShopLogic");
    shop.field("previewFrogSprite", &ShopLogic::previewFrogSprite)
        .field("selectedFrog", &ShopLogic::selectedFrog)
        .field("_title", &ShopLogic::_title)
        .field("_description", &ShopLogic::_description)
        .field("_button", &ShopLogic::_button)
        .field("defaultButton", &ShopLogic::defaultButton)
        .field("selectImage", &ShopLogic::selectImage)
        .field("selectPicture", &ShopLogic::selectPicture)
        .field("wornPicture", &ShopLogic::wornPicture)
        .field("lockedPicture", &ShopLogic::lockedPicture)
        .field("wornMark", &ShopLogic::wornMark)
        .field("lockedMark", &ShopLogic::lockedMark)
        .field("entries", &ShopLogic::entries)
        .field("entryTile", &ShopLogic::entryTile)
        .field("entryColumns", &ShopLogic::entryColumns)
        .field("entryStep", &ShopLogic::entryStep)
        .field("entryTop", &ShopLogic::entryTop)
        .op("ChangeSelectedFrog", &ShopLogic::ChangeSelectedFrog)
        .op("NextFrog", &ShopLogic::NextFrog)
        .op("PreviousFrog", &ShopLogic::PreviousFrog)
        .op("ChangeItem", &ShopLogic::ChangeItem);

    auto skins = types.add<SetPlayerSkins>("SetPlayerSkins");
    skins.op("ChangeItem", &SetPlayerSkins::ChangeItem);

    types.add<ShopScreenFlow>("ShopScreenFlow")
        .field("window", &ShopScreenFlow::window)
        .field("fadeSeconds", &ShopScreenFlow::fadeSeconds)
        .op("Close", &ShopScreenFlow::Close);
}

}  // namespace lh
