/*
 * Fakes for the window system, the application message bus and the program starter, each recording
 * what it was asked. FakeWindowSystem hands back its window list, moves an activated window to the
 * front and only logs close requests. FakeApplicationCommands treats a command as delivered only
 * when its application is in running, and answers either at once or when answerPending is called.
 * FakeProgramStarter returns a set result and records each command with its directory.
 */
#pragma once
// Stand-ins for the desktop a script plays against: windows in a stacking
// order, a message bus, and a program starter, each keeping what was asked
// of it.

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/application_commands.h"
#include "platform/program_starter.h"
#include "platform/window_system.h"

namespace chronoly::testing {

class FakeWindowSystem final : public WindowSystem {
public:
    std::vector<DesktopWindow> windows;  // top first
    std::vector<std::string> log;

    std::vector<DesktopWindow> titledWindows() override { return windows; }
    void activate(WindowHandle window) override {
        log.push_back("activate " + std::to_string(window));
        const auto it = std::find_if(windows.begin(), windows.end(),
                                     [&](const DesktopWindow& w) { return w.handle == window; });
        // Rotating the range up to the found window brings it to the front and keeps the rest in
        // order: activating 3 in [1, 2, 3] gives [3, 1, 2]. An unknown handle is logged but moves
        // nothing.
        if (it != windows.end()) std::rotate(windows.begin(), it, it + 1);
    }
    void requestClose(WindowHandle window) override {
        log.push_back("close " + std::to_string(window));
    }
};

class FakeApplicationCommands final : public ApplicationCommands {
public:
    std::set<std::string> running;
    std::vector<ApplicationCommand> received;
    std::vector<ApplicationCommand> attempted;
    // Keeps the answer until answerPending() instead of answering at once.
    bool answerLater = false;
    std::function<void(bool)> pending;

    void execute(const ApplicationCommand& command, std::function<void(bool)> done) override {
        attempted.push_back(command);
        const bool opened = running.count(command.application) > 0;
        if (opened) received.push_back(command);
        if (answerLater) {
            // The held answer drops the flag answerPending passes and reports whether the
            // application was running at execute time; a second held command replaces the first.
            pending = [done, opened](bool) { done(opened); };
        } else {
            done(opened);
        }
    }
    void answerPending() {
        auto answer = std::move(pending);
        pending = nullptr;
        if (answer) answer(true);
    }
};

class FakeProgramStarter final : public ProgramStarter {
public:
    int result = 33;
    mutable std::vector<std::string> started;

    int start(std::string_view command, const std::string& directory) const override {
        started.push_back(std::string(command) + " in [" + directory + "]");
        return result;
    }
};

}  // namespace chronoly::testing
