#pragma once
// Timed sequences: C++20 coroutines owned by a component. They run at once up to their first
// wait; every wait lasts at least one frame. Destroying a sequence runs its scoped cleanup.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>

namespace grit {

class Engine;

/// Something a sequence can wait on; completed by its producer (a download, a load).
class Operation {
public:
    Operation() : state_(std::make_shared<State>()) {}
    /// No operation at all (what a wait on time carries): never done, and allocates nothing.
    static Operation none() { return Operation(nullptr); }
    bool done() const { return state_ && state_->done; }
    void complete() {
        if (state_) state_->done = true;
    }

private:
    struct State {
        bool done = false;
    };
    explicit Operation(std::nullptr_t) {}
    std::shared_ptr<State> state_;
};

enum class WaitKind : uint8_t { None, Seconds, UnscaledSeconds, NextFrame, EndOfFrame, Operation };

struct WaitRequest {
    WaitKind kind = WaitKind::None;
    double seconds = 0;
    Operation operation = Operation::none();
};

class Sequence {
public:
    struct promise_type {
        WaitRequest request;
        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    ~Sequence() { reset(); }
    Handle release() { return std::exchange(handle_, {}); }

private:
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

/// The awaitable behind every wait.
struct WaitAwaiter {
    WaitRequest request;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) noexcept { h.promise().request = std::move(request); }
    void await_resume() const noexcept {}
};

namespace wait {
/// Seconds of scaled time (stops while the time scale is 0).
inline WaitAwaiter seconds(double s) { return {{WaitKind::Seconds, s}}; }
/// Seconds of real time.
inline WaitAwaiter unscaledSeconds(double s) { return {{WaitKind::UnscaledSeconds, s}}; }
inline WaitAwaiter nextFrame() { return {{WaitKind::NextFrame, 0}}; }
/// After the frame's rendering and UI, before deferred destroys.
inline WaitAwaiter endOfFrame() { return {{WaitKind::EndOfFrame, 0}}; }
inline WaitAwaiter until(Operation op) { return {{WaitKind::Operation, 0, std::move(op)}}; }
}  // namespace wait

}  // namespace grit
