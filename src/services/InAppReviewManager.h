#pragma once
#include <memory>
#include <optional>

#include "platform/review/ReviewService.h"
#include "platform/scene/Behaviour.h"

namespace lh {

/// Asks the store's review service for its rating dialog at the start of the run after the
/// 10th and after the 25th counted play. Whether the dialog shows is the store's decision; the
/// game never learns it, and any failure ends the request silently.
class InAppReviewManager : public Behaviour {
public:
    static constexpr int kFirstAsk = 10;
    static constexpr int kSecondAsk = 25;

    Routine RequestReviews();

    void start() override;

private:
    std::unique_ptr<ReviewClient> reviewClient;
    std::optional<ReviewTicket> reviewTicket;
};

}  // namespace lh
