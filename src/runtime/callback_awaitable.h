#pragma once
// Awaiting an operation that reports its outcome through a callback, at
// once or later from the event loop.
//
//   int button = co_await CallbackAwaitable<int>([&](auto done) { box.open(done); });

#include <coroutine>
#include <functional>
#include <memory>

namespace chronoly {

template <typename T>
class CallbackAwaitable {
public:
    using Done = std::function<void(T)>;
    using Start = std::function<void(Done)>;

    explicit CallbackAwaitable(Start start)
        : start_(std::move(start)), state_(std::make_shared<State>()) {}

    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> waiting) {
        // An outcome given inside start() needs no suspension; a later one
        // resumes the waiting coroutine from wherever it is reported.
        std::shared_ptr<State> state = state_;
        start_([state, waiting](T value) {
            state->value = std::move(value);
            if (state->suspended) {
                waiting.resume();
            } else {
                state->doneAtOnce = true;
            }
        });
        if (state_->doneAtOnce) return false;
        state_->suspended = true;
        return true;
    }
    T await_resume() { return std::move(state_->value); }

private:
    struct State {
        T value{};
        bool doneAtOnce = false;
        bool suspended = false;
    };
    Start start_;
    std::shared_ptr<State> state_;
};

}  // namespace chronoly
