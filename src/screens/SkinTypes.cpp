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

namespace {
// Both behaviours carry the same thirteen sprite sets under the same names.
template <class T>
TypeBuilder<T>& spriteSetFields(TypeBuilder<T>& b) {
    return b.field("tempFrog", &T::tempFrog)
        .field("tempBlue", &T::tempBlue)
        .field("tempRed", &T::tempRed)
        .field("tempBoot", &T::tempBoot)
        .field("tempChoco", &T::tempChoco)
        .field("tempKing", &T::tempKing)
        .field("tempSkel", &T::tempSkel)
        .field("tempMetal", &T::tempMetal)
        .field("tempGold", &T::tempGold)
        .field("tempFelix", &T::tempFelix)
        .field("tempMuikku", &T::tempMuikku)
        .field("tempHalloween", &T::tempHalloween)
        .field("tempSanta", &T::tempSanta);
}
}  // namespace

void registerSkinTypes(TypeRegistry& types) {
    auto shop = types.add<ShopLogic>("ShopLogic");
    shop.field("previewFrogSprite", &ShopLogic::previewFrogSprite)
        .field("selectedFrog", &ShopLogic::selectedFrog)
        .field("_title", &ShopLogic::_title)
        .field("_description", &ShopLogic::_description)
        .field("_button", &ShopLogic::_button)
        .field("defaultButton", &ShopLogic::defaultButton)
        .field("itemTitles", &ShopLogic::itemTitles)
        .field("itemDescriptions", &ShopLogic::itemDescriptions)
        .field("frog", &ShopLogic::frog)
        .field("blue", &ShopLogic::blue)
        .field("red", &ShopLogic::red)
        .field("boot", &ShopLogic::boot)
        .field("chocolate", &ShopLogic::chocolate)
        .field("king", &ShopLogic::king)
        .field("skeleton", &ShopLogic::skeleton)
        .field("metal", &ShopLogic::metal)
        .field("gold", &ShopLogic::gold)
        .field("felix", &ShopLogic::felix)
        .field("muikku", &ShopLogic::muikku)
        .field("halloween", &ShopLogic::halloween)
        .field("santa", &ShopLogic::santa);
    spriteSetFields(shop)
        .field("halloweenSelect", &ShopLogic::halloweenSelect)
        .field("santaSelect", &ShopLogic::santaSelect)
        .field("lockIcons", &ShopLogic::lockIcons)
        .field("selectImage", &ShopLogic::selectImage)
        .field("selectPicture", &ShopLogic::selectPicture)
        .field("wornPicture", &ShopLogic::wornPicture)
        .field("lockedPicture", &ShopLogic::lockedPicture)
        .field("wornMark", &ShopLogic::wornMark)
        .field("lockedMark", &ShopLogic::lockedMark)
        .field("entries", &ShopLogic::entries)
        .op("ChangeSelectedFrog", &ShopLogic::ChangeSelectedFrog)
        .op("NextFrog", &ShopLogic::NextFrog)
        .op("PreviousFrog", &ShopLogic::PreviousFrog)
        .op("ChangeItem", &ShopLogic::ChangeItem);

    auto skins = types.add<SetPlayerSkins>("SetPlayerSkins");
    spriteSetFields(skins).op("ChangeItem", &SetPlayerSkins::ChangeItem);

    types.add<ShopScreenFlow>("ShopScreenFlow")
        .field("window", &ShopScreenFlow::window)
        .field("fadeSeconds", &ShopScreenFlow::fadeSeconds)
        .op("Close", &ShopScreenFlow::Close);
}

}  // namespace lh
