/*
 * Plays back a scripted answer to flow requests and records the calls, with a countdown on each
 * queued completion that update() lowers by one per call.
 */
#include "platform/review/ScriptedReviewService.h"

#include <utility>

namespace lh {

class ScriptedReviewService::Client final : public ReviewClient {
public:
    explicit Client(ScriptedReviewService& s) : s_(s) {}

    AsyncOp<ReviewFlowAnswer> requestReviewFlow() override {
        AsyncOp<ReviewFlowAnswer> op;
        ++s_.requests_;
        ReviewFlowAnswer answer;
        if (s_.answer_.error != 0) {
            answer.error = s_.answer_.error;
            answer.message = "scripted review error";
        } else {
            answer.ticket.id = s_.nextTicket_++;
        }
        // The delay and the answer are copied now, so a later script() call does not alter
        // requests already waiting.
        s_.due_.push_back({s_.answer_.updates, [op, answer]() mutable { op.complete(answer); }});
        return op;
    }

    AsyncOp<bool> launchReviewFlow(const ReviewTicket& ticket) override {
        AsyncOp<bool> op;
        s_.launches_.push_back(ticket.id);
        s_.due_.push_back({1, [op]() mutable { op.complete(true); }});
        return op;
    }

private:
    ScriptedReviewService& s_;
};

std::unique_ptr<ReviewClient> ScriptedReviewService::createClient() {
    ++clients_;
    return std::make_unique<Client>(*this);
}

void ScriptedReviewService::update(float) {
    // Entries queued by a completion land in the fresh list and are not counted down in this pass.
    std::vector<Due> now = std::exchange(due_, {});
    for (Due& d : now) {
        // With updates = 3 the count goes 2, 1, 0 and completes on the third update; 0 or less
        // completes on the first.
        if (--d.updatesLeft <= 0)
            d.complete();
        else
            due_.push_back(std::move(d));
    }
}

}  // namespace lh
