/*
 * Makes three behaviours known to the type registry by name, together with the methods that can be
 * called on them by name.
 */
#include "services/ServicesTypes.h"

#include "platform/assets/TypeRegistry.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "services/AdsManager.h"
#include "services/GetTimeFromServer.h"
#include "services/InAppReviewManager.h"

namespace lh {

void registerServicesTypes(TypeRegistry& types) {
    types.add<AdsManager>("AdsManager")
        .op("PlayRewardedAd", &AdsManager::PlayRewardedAd)
        .op("PlayAimAd", &AdsManager::PlayAimAd);

    // GetServerTime is a coroutine returning a Routine, so it is registered with routine and not
    // op.
    types.add<GetTimeFromServer>("GetTimeFromServer")
        .op("PopUp", &GetTimeFromServer::PopUp)
        .routine("GetServerTime", &GetTimeFromServer::GetServerTime);
    types.add<InAppReviewManager>("InAppReviewManager").routine("RequestReviews", &InAppReviewManager::RequestReviews);
}

}  // namespace lh
