#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>

namespace lh {

class Behaviour;

/// Completion state shared between a platform operation and the routine waiting for it.
/// The operation's side calls `complete` on the main thread; a waiting routine resumes at the
/// next routine stage of the frame.
template <class T>
class AsyncOp {
public:
    struct State {
        bool done = false;
        T value{};
    };
    AsyncOp() : state_(std::make_shared<State>()) {}
    void complete(T value) {
        state_->value = std::move(value);
        state_->done = true;
    }
    bool done() const { return state_->done; }
    const T& value() const { return state_->value; }
    std::shared_ptr<State> state() const { return state_; }

private:
    std::shared_ptr<State> state_;
};

namespace routine_detail {
struct WaitSeconds {
    float seconds;
};
struct NextFrame {};
}  // namespace routine_detail

/// `co_await wait(s)`: resume at the first routine stage at least `s` seconds later.
inline routine_detail::WaitSeconds wait(float seconds) { return {seconds}; }
/// `co_await nextFrame()`: resume at the next frame's routine stage.
inline routine_detail::NextFrame nextFrame() { return {}; }

/// A timed routine: a C++20 coroutine owned by a behaviour and driven by the scheduler.
class Routine {
public:
    struct promise_type {
        // What the routine waits for; the scheduler reads these after each suspension.
        double resumeAt = 0;
        bool waitingFrame = false;
        std::shared_ptr<void> waitOp;
        bool (*opDone)(const std::shared_ptr<void>&) = nullptr;
        double* now = nullptr;  // the scheduler's clock, set when the routine is adopted
        const uint64_t* ticks = nullptr;  // the scheduler's count of finished ticks
        uint64_t suspendedAt = 0;         // that count when the routine last suspended

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }

        std::suspend_always await_transform(routine_detail::WaitSeconds w) {
            resumeAt = (now ? *now : 0) + static_cast<double>(w.seconds);
            suspendedAt = ticks ? *ticks : 0;
            waitingFrame = false;
            waitOp.reset();
            return {};
        }
        std::suspend_always await_transform(routine_detail::NextFrame) {
            waitingFrame = true;
            suspendedAt = ticks ? *ticks : 0;
            waitOp.reset();
            return {};
        }
        template <class T>
        std::suspend_always await_transform(const AsyncOp<T>& op) {
            waitingFrame = false;
            suspendedAt = ticks ? *ticks : 0;
            waitOp = op.state();
            opDone = [](const std::shared_ptr<void>& s) {
                return static_cast<typename AsyncOp<T>::State*>(s.get())->done;
            };
            return {};
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;

    Handle release() { return std::exchange(handle_, {}); }
    explicit operator bool() const { return static_cast<bool>(handle_); }

private:
    Handle handle_;
};

}  // namespace lh
