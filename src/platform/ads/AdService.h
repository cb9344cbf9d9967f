#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace lh {

class Input;
class RenderTarget;

/// How a showing ended. Only Finished earns a reward.
enum class ShowResult { Finished, Skipped, Failed };

/// "finished", "skipped", "failed".
std::string_view showResultName(ShowResult result);

/// What a listener wants to hear. Any callback may be left empty. Placement names are the
/// game's own texts, handed back exactly as they were passed in.
struct AdListener {
    std::function<void(const std::string& placement)> onReady;
    /// `placement` is empty for errors that belong to no placement (a failed initialisation).
    std::function<void(const std::string& placement, const std::string& message)> onError;
    std::function<void(const std::string& placement)> onStart;
    std::function<void(const std::string& placement, ShowResult result)> onFinish;
};

namespace detail {
struct AdListenerSlot;
}

/// Keeps a listener registered for as long as it lives. Behaviours hold one as a member, so
/// that a behaviour destroyed by a scene reload can never be called back. Safe to drop in any
/// order with its service, and from inside one of its own callbacks.
class AdSubscription {
public:
    AdSubscription() = default;
    ~AdSubscription();
    AdSubscription(AdSubscription&& other) noexcept;
    AdSubscription& operator=(AdSubscription&& other) noexcept;
    AdSubscription(const AdSubscription&) = delete;
    AdSubscription& operator=(const AdSubscription&) = delete;

    /// Unregisters the listener now: none of its callbacks runs again.
    void remove();
    /// The listener is registered and its service still exists.
    bool active() const;

private:
    friend class AdService;
    explicit AdSubscription(std::weak_ptr<detail::AdListenerSlot> slot) : slot_(std::move(slot)) {}
    std::weak_ptr<detail::AdListenerSlot> slot_;
};

/// The advertising service with rewarded placements.
///
/// Whatever the implementation does and on whichever thread it learns of it, its events reach
/// the listeners only inside update(), which the engine calls once a frame on the main thread.
/// show() in particular never calls a listener, so a button handler that shows an
/// advertisement finishes before the game hears about it. Every showing that was asked for
/// ends in exactly one finish event; one that cannot start reports an error and Failed.
///
/// A full-screen showing also takes the pointer (wantsPointer, handlePointer) and draws over
/// the game's canvas (draw); the engine asks for both every frame.
class AdService {
public:
    AdService();
    virtual ~AdService();
    AdService(const AdService&) = delete;
    AdService& operator=(const AdService&) = delete;

    /// The identifier this build was made with (the build setting adGameId).
    static std::string_view buildGameId();

    virtual void initialize(std::string_view gameId, bool testMode) = 0;
    /// A showing of `placement` can start now.
    virtual bool isReady(std::string_view placement) const = 0;
    /// Starts a showing; its start and finish arrive through update().
    virtual void show(std::string_view placement) = 0;
    /// A showing is under way (from show() until its finish has been decided).
    virtual bool isShowing() const = 0;

    /// The showing covers the screen: this frame's pointer belongs to it and not to the game.
    virtual bool wantsPointer() const { return false; }
    /// Gives the showing this frame's pointer; call only while wantsPointer().
    virtual void handlePointer(const Input& input) { (void)input; }
    /// Draws the showing on top of everything else (nothing when none is under way).
    virtual void draw(RenderTarget& target) { (void)target; }

    /// Moves the service on by `dt` seconds, then delivers every event that is due, oldest
    /// first. Events raised by the listeners themselves (a finish handler showing again) wait
    /// for the next update.
    void update(float dt);

    /// Registers a listener; it hears events delivered from the next update on.
    [[nodiscard]] AdSubscription addListener(AdListener listener);
    size_t listenerCount() const;

protected:
    /// Implementations move their own clocks here; called by update() before the delivery.
    virtual void advance(float dt) { (void)dt; }

    // Queue an event for the next delivery. Safe from any thread: an SDK's callbacks may
    // arrive on threads of its own.
    void postReady(std::string placement);
    void postError(std::string placement, std::string message);
    void postStart(std::string placement);
    void postFinish(std::string placement, ShowResult result);

private:
    struct Event;
    void post(Event event);
    void deliver();

    std::vector<std::shared_ptr<detail::AdListenerSlot>> listeners_;
    mutable std::mutex queueMutex_;
    std::vector<Event> queue_;
    bool delivering_ = false;
};

}  // namespace lh
