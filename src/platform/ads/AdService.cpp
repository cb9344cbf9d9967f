/*
 * Queues advertising events from whichever thread raises them and calls the listeners only on the
 * thread that runs update(). The post functions append under queueMutex_; update() first lets the
 * implementation advance, then deliver() takes the whole queue and works through it unlocked. The
 * service owns the listener slots and a subscription holds just a weak reference, so removing one
 * marks its slot dead, and the next delivery that has events erases it.
 */
#include "platform/ads/AdService.h"

#include <algorithm>
#include <utility>

#include "BuildSettings.h"

namespace lh {

namespace detail {
// A listener's callbacks and whether it still wants them. A removed slot is only marked: it may
// be removed from inside one of its own callbacks, whose captures must outlive that call.
struct AdListenerSlot {
    AdListener listener;
    bool alive = true;
};
}  // namespace detail

std::string_view showResultName(ShowResult result) {
    switch (result) {
        case ShowResult::Finished:
            return "finished";
        case ShowResult::Skipped:
            return "skipped";
        case ShowResult::Failed:
            return "failed";
    }
    return "failed";
}

AdSubscription::~AdSubscription() {
    remove();
}

AdSubscription::AdSubscription(AdSubscription&& other) noexcept : slot_(std::move(other.slot_)) {
    other.slot_.reset();
}

AdSubscription& AdSubscription::operator=(AdSubscription&& other) noexcept {
    if (this != &other) {
        // Without this the listener held so far would stay alive in the service with no
        // subscription left to remove it.
        remove();
        slot_ = std::move(other.slot_);
        other.slot_.reset();
    }
    return *this;
}

void AdSubscription::remove() {
    // The lock yields null once the service has dropped the slot, so a subscription may outlive
    // its service.
    if (auto slot = slot_.lock()) slot->alive = false;
    slot_.reset();
}

bool AdSubscription::active() const {
    auto slot = slot_.lock();
    return slot && slot->alive;
}

struct AdService::Event {
    enum class Kind { Ready, Error, Start, Finish } kind;
    std::string placement;
    std::string message;
    ShowResult result = ShowResult::Failed;
};

AdService::AdService() = default;
AdService::~AdService() = default;

std::string_view AdService::buildGameId() {
    return build::adGameId;
}

AdSubscription AdService::addListener(AdListener listener) {
    auto slot = std::make_shared<detail::AdListenerSlot>();
    slot->listener = std::move(listener);
    listeners_.push_back(slot);
    return AdSubscription(slot);
}

size_t AdService::listenerCount() const {
    // Dead slots stay in the vector until a delivery erases them, so its size could be too high.
    return static_cast<size_t>(
        std::count_if(listeners_.begin(), listeners_.end(), [](const auto& s) { return s->alive; }));
}

void AdService::update(float dt) {
    // A listener that pumps the service from inside a callback would see events out of order.
    if (delivering_) return;
    advance(dt);
    deliver();
}

void AdService::postReady(std::string placement) {
    post({Event::Kind::Ready, std::move(placement), {}, {}});
}

void AdService::postError(std::string placement, std::string message) {
    post({Event::Kind::Error, std::move(placement), std::move(message), {}});
}

void AdService::postStart(std::string placement) {
    post({Event::Kind::Start, std::move(placement), {}, {}});
}

void AdService::postFinish(std::string placement, ShowResult result) {
    post({Event::Kind::Finish, std::move(placement), {}, result});
}

void AdService::post(Event event) {
    std::lock_guard lock(queueMutex_);
    queue_.push_back(std::move(event));
}

void AdService::deliver() {
    std::vector<Event> due;
    {
        // The lock covers just the swap. A callback that posts, for instance by calling show(),
        // therefore does not deadlock, and its event lands in queue_ for the next update.
        std::lock_guard lock(queueMutex_);
        due.swap(queue_);
    }
    if (due.empty()) return;
    // No loop is running over listeners_ here, because update() refuses to re-enter during a
    // delivery.
    std::erase_if(listeners_, [](const auto& s) { return !s->alive; });
    // The listeners as they are now: one added by a callback hears the next delivery, one
    // removed by a callback is skipped at once.
    const std::vector<std::shared_ptr<detail::AdListenerSlot>> listeners = listeners_;
    // Clearing the flag in a destructor also covers a callback that throws; otherwise each later
    // update() would return early.
    struct Delivering {
        bool& flag;
        explicit Delivering(bool& f) : flag(f) { flag = true; }
        ~Delivering() { flag = false; }
    } delivering(delivering_);
    for (const Event& e : due) {
        for (const auto& slot : listeners) {
            // Tested again for each event, so a listener that removes itself on the first of three
            // events misses the other two.
            if (!slot->alive) continue;
            const AdListener& l = slot->listener;
            switch (e.kind) {
                case Event::Kind::Ready:
                    if (l.onReady) l.onReady(e.placement);
                    break;
                case Event::Kind::Error:
                    if (l.onError) l.onError(e.placement, e.message);
                    break;
                case Event::Kind::Start:
                    if (l.onStart) l.onStart(e.placement);
                    break;
                case Event::Kind::Finish:
                    if (l.onFinish) l.onFinish(e.placement, e.result);
                    break;
            }
        }
    }
}

}  // namespace lh
