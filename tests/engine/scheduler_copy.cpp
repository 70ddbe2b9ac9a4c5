// One copy of the scheduler as a process of its own, for the tests that run
// several copies on one folder: the real engine, record store and system
// clock with a fast timer, questions asked on stdout ("ask CAPTION") and
// answered on stdin ("yes" or "no"), task commands run by the shell before
// the pass goes on. A crash can be asked for at one point of the pass:
//
//   scheduler_copy DIR TICK_MS [die-asking|die-before-performing|
//                               die-after-performing|stop-asking]
//
// It prints "ask CAPTION: TEXT" for each question, "ready" once its tables are open and "performed
// ID" after each command it ran.

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>

#include "engine/fake_services.h"
#include "engine/scheduler.h"
#include "runtime/clock.h"
#include "store/records/record_store.h"

namespace chronoly {
namespace {

std::string crashPoint;

void say(const std::string& line) {
    std::cout << line << std::endl;  // flushed: the test reads it at once
}

class StdinPrompter final : public Prompter {
public:
    void show(const Message& message, std::function<void(int)> answered) override {
        if (crashPoint == "die-asking") ::raise(SIGKILL);
        if (crashPoint == "stop-asking") ::raise(SIGSTOP);
        say("ask " + message.caption + ": " + message.text);
        pending_ = std::move(answered);
    }
    bool waiting() const { return static_cast<bool>(pending_); }
    void answer(const std::string& line) {
        if (!pending_) return;
        auto answered = std::move(pending_);
        pending_ = nullptr;
        answered(line == "yes" ? button::kYes : line == "no" ? button::kNo : button::kOk);
    }

private:
    std::function<void(int)> pending_;
};

class ShellLauncher final : public ProgramLauncher {
public:
    Task<int> runTaskProgram(std::int32_t taskId, std::string command, std::string) override {
        if (crashPoint == "die-before-performing") ::raise(SIGKILL);
        const int status = std::system(command.c_str());
        if (crashPoint == "die-after-performing") ::raise(SIGKILL);
        say("performed " + std::to_string(taskId));
        co_return status == 0 ? 33 : 31;
    }
};

int run(int argc, char** argv) {
    if (argc < 3 || ::chdir(argv[1]) != 0) return 2;
    const auto tick = std::chrono::milliseconds(std::atoi(argv[2]));
    if (argc > 3) crashPoint = argv[3];

    StdinPrompter prompter;
    RecordStore store(prompter);
    for (Table* table : {&store.history(), &store.schedule1(), &store.scripting()}) {
        const auto outcome = runToCompletion(store.useTable(*table));
        if (!outcome || !outcome->opened) {
            say("halt");
            return 1;
        }
    }
    testing_support::EventLog log;
    testing_support::FakeFrame frame(log);
    testing_support::FakeSound sound(log);
    testing_support::FakeMessageWindows messages(log);
    ShellLauncher launcher;
    SystemClock clock;
    Scheduler scheduler({store, clock, prompter, frame, sound, messages, launcher, nullptr});
    say("ready");

    bool passRunning = false;
    std::string input;
    auto nextTick = std::chrono::steady_clock::now();
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= nextTick) {
            nextTick = now + tick;
            scheduler.keepClaimAlive();
            if (!passRunning) {
                passRunning = true;
                startDetached(scheduler.timerEvent(), [&passRunning] { passRunning = false; });
            }
            continue;
        }
        pollfd p{STDIN_FILENO, POLLIN, 0};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(nextTick - now).count();
        if (::poll(&p, 1, static_cast<int>(left) + 1) <= 0) continue;
        char chunk[256];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n <= 0) return 0;  // the test is done with this copy
        input.append(chunk, static_cast<std::size_t>(n));
        for (auto newline = input.find('\n'); newline != std::string::npos;
             newline = input.find('\n')) {
            prompter.answer(input.substr(0, newline));
            input.erase(0, newline + 1);
        }
    }
}

}  // namespace
}  // namespace chronoly

int main(int argc, char** argv) { return chronoly::run(argc, argv); }
