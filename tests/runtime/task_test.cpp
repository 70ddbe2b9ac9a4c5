#include "runtime/task.h"

#include <gtest/gtest.h>

#include <coroutine>

namespace chronoly {
namespace {

// A wait that the test answers when it likes, as a user answers a question.
struct HeldWait {
    std::coroutine_handle<> waiting;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) noexcept { waiting = h; }
    int await_resume() const noexcept { return 7; }
};

Task<int> answerPlusOne(HeldWait& wait) {
    const int answer = co_await wait;
    co_return answer + 1;
}

Task<void> justWait(HeldWait& wait) { [[maybe_unused]] const int answer = co_await wait; }

[[gnu::noinline]] bool finishedAtOnce(HeldWait& wait, bool withValue) {
    if (withValue) return runToCompletion(answerPlusOne(wait)).has_value();
    return runToCompletion(justWait(wait));
}

// Resumes the waiting task from a frame that now lies where the call above
// had its own, and tells whether anything wrote into that frame.
[[gnu::noinline]] bool resumeLeavesThisFrameAlone(HeldWait& wait) {
    volatile unsigned char fill[4096];
    for (auto& b : fill) b = 0x5A;
    wait.waiting.resume();
    for (const auto& b : fill) {
        if (b != 0x5A) return false;
    }
    return true;
}

TEST(RunToCompletion, ATaskLeftWaitingFinishesLaterWithoutTouchingTheFinishedCall) {
    for (bool withValue : {true, false}) {
        SCOPED_TRACE(withValue ? "Task<int>" : "Task<void>");
        HeldWait wait;
        EXPECT_FALSE(finishedAtOnce(wait, withValue));
        ASSERT_TRUE(wait.waiting);
        EXPECT_TRUE(resumeLeavesThisFrameAlone(wait));
    }
}

}  // namespace
}  // namespace chronoly
