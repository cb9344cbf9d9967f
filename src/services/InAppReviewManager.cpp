/*
 * Requests the store's review dialog when the play count equals one of two set values, in two
 * awaited steps: obtain a ticket, then launch with it.
 */
#include "services/InAppReviewManager.h"

#include "platform/scene/Scene.h"
#include "state/SessionData.h"

namespace lh {

void InAppReviewManager::start() {
    const SessionData* session = scene().find<SessionData>();
    if (!session) return;
    if (session->totalPlaytimes == kSecondAsk || session->totalPlaytimes == kFirstAsk) startRoutine(RequestReviews());
}

Routine InAppReviewManager::RequestReviews() {
    ReviewService* service = services().review;
    if (!service) co_return;
    reviewClient = service->createClient();
    AsyncOp<ReviewFlowAnswer> request = reviewClient->requestReviewFlow();
    co_await request;
    if (request.value().error != 0) co_return;
    // Read only once the error is known to be 0, and cleared after the launch ends.
    reviewTicket = request.value().ticket;
    AsyncOp<bool> launch = reviewClient->launchReviewFlow(*reviewTicket);
    co_await launch;
    reviewTicket.reset();
}

}  // namespace lh
