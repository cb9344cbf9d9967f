#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/time/Routine.h"

namespace lh {

class Input;
class RenderTarget;

/// The store's permission to show its rating dialog once.
struct ReviewTicket {
    uint64_t id = 0;
};

/// The answer to a flow request: an error code (0: none) or a ticket.
struct ReviewFlowAnswer {
    int error = 0;
    std::string message;
    ReviewTicket ticket;
};

/// What the game holds to speak to the review service.
class ReviewClient {
public:
    virtual ~ReviewClient() = default;
    /// Completes with an error or a ticket.
    virtual AsyncOp<ReviewFlowAnswer> requestReviewFlow() = 0;
    /// Completes when the dialog is done or was not shown; the game never learns which.
    virtual AsyncOp<bool> launchReviewFlow(const ReviewTicket& ticket) = 0;
};

/// The app store's in-app review service. Operations complete only inside update(), which the
/// engine calls once a frame on the main thread. A dialog on screen takes the pointer and draws
/// over everything, like a showing advertisement. Clients must not outlive their service.
class ReviewService {
public:
    virtual ~ReviewService() = default;
    virtual std::unique_ptr<ReviewClient> createClient() = 0;
    virtual void update(float dt) { (void)dt; }
    virtual bool wantsPointer() const { return false; }
    virtual void handlePointer(const Input& input) { (void)input; }
    virtual void draw(RenderTarget& target) { (void)target; }
};

}  // namespace lh
