#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/review/ReviewService.h"

namespace lh {

/// A review service whose answers a test decides, and which counts what it was asked. A flow
/// request completes at the `updates`-th update after it; a launch at the next update.
class ScriptedReviewService final : public ReviewService {
public:
    struct Answer {
        int error = 0;  // not 0: the request fails with this code
        int updates = 1;
    };

    void script(Answer answer) { answer_ = answer; }

    std::unique_ptr<ReviewClient> createClient() override;
    void update(float dt) override;

    int clientsCreated() const { return clients_; }
    int flowRequests() const { return requests_; }
    /// The ticket ids launched, in order.
    const std::vector<uint64_t>& launches() const { return launches_; }

private:
    class Client;
    struct Due {
        int updatesLeft;
        std::function<void()> complete;
    };

    Answer answer_;
    std::vector<Due> due_;
    int clients_ = 0;
    int requests_ = 0;
    uint64_t nextTicket_ = 1;
    std::vector<uint64_t> launches_;
};

}  // namespace lh
