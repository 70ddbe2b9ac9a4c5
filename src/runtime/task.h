#pragma once
// A small coroutine task for work that may wait for the user.
//
// The program's windows share one thread, and a question to the user must
// not block the others: an operation that may ask something is a Task, and
// asking suspends it until the answer comes back through the event loop.
// Without a desktop (tests, the command line) answers come at once and a
// Task simply runs to its end.
//
//   Task<int> askTwice(Prompter& p) { int a = co_await p.ask(...); ... co_return a; }
//
// Tasks are lazy: nothing runs until the task is awaited, or started with
// startDetached() or runToCompletion().
//
// Two habits keep GCC 12 from miscompiling coroutines: await into a local,
// never inside a condition (it mishandles co_await in operands of && and
// ||), and build class-type arguments of an awaited call as named locals
// first (it may destroy such a temporary twice).

#include <cassert>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace chronoly {

template <typename T = void>
class Task;

namespace task_detail {

// At its end a task hands control straight to whoever awaited it.
struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    template <typename P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> done) noexcept {
        auto next = done.promise().continuation;
        return next ? next : std::noop_coroutine();
    }
    void await_resume() noexcept {}
};

struct PromiseBase {
    std::coroutine_handle<> continuation;

    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    // Errors are values here; an escaping exception is a bug.
    void unhandled_exception() noexcept { std::terminate(); }
};

template <typename T>
struct Promise : PromiseBase {
    std::optional<T> value;
    Task<T> get_return_object() noexcept;
    void return_value(T v) { value.emplace(std::move(v)); }
    T take() { return std::move(*value); }
};

template <>
struct Promise<void> : PromiseBase {
    Task<void> get_return_object() noexcept;
    void return_void() noexcept {}
    void take() {}
};

}  // namespace task_detail

template <typename T>
class [[nodiscard]] Task {
public:
    using promise_type = task_detail::Promise<T>;

    Task() = default;
    explicit Task(std::coroutine_handle<promise_type> h) : handle_(h) {}
    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Task() {
        if (handle_) handle_.destroy();
    }

    bool done() const { return handle_ && handle_.done(); }

    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept {
        handle_.promise().continuation = awaiting;
        return handle_;
    }
    T await_resume() { return handle_.promise().take(); }

private:
    std::coroutine_handle<promise_type> handle_;
};

namespace task_detail {

template <typename T>
Task<T> Promise<T>::get_return_object() noexcept {
    return Task<T>(std::coroutine_handle<Promise<T>>::from_promise(*this));
}

inline Task<void> Promise<void>::get_return_object() noexcept {
    return Task<void>(std::coroutine_handle<Promise<void>>::from_promise(*this));
}

// A coroutine nobody awaits: it runs at once and frees itself at its end.
struct Detached {
    struct promise_type {
        Detached get_return_object() noexcept { return {}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }
    };
};

template <typename T, typename F>
Detached drive(Task<T> task, F done) {
    if constexpr (std::is_void_v<T>) {
        co_await task;
        done();
    } else {
        done(co_await task);
    }
}

}  // namespace task_detail

// Starts `task`; `done` receives its result whenever it ends (at once, or
// later from the event loop).
template <typename T, typename F>
void startDetached(Task<T> task, F done) {
    task_detail::drive(std::move(task), std::move(done));
}

template <typename T>
void startDetached(Task<T> task) {
    if constexpr (std::is_void_v<T>) {
        startDetached(std::move(task), [] {});
    } else {
        startDetached(std::move(task), [](T) {});
    }
}

// Runs a task whose every wait is answered at once (tests, the command line)
// and returns its result; nullopt when it is still waiting for something.
// A task left waiting may still be resumed later: it then finishes into a
// result of its own, never into this call's finished frame.
template <typename T>
std::optional<T> runToCompletion(Task<T> task) {
    auto result = std::make_shared<std::optional<T>>();
    startDetached(std::move(task), [result](T value) { result->emplace(std::move(value)); });
    return std::move(*result);
}

inline bool runToCompletion(Task<void> task) {
    auto finished = std::make_shared<bool>(false);
    startDetached(std::move(task), [finished] { *finished = true; });
    return *finished;
}

}  // namespace chronoly
