/*
 * Fakes for the scheduler's frame, sound player, message windows, program launcher and script
 * queue. Each keeps a reference to one EventLog, which must outlive it. Each also has public
 * fields that a test sets beforehand or reads afterwards.
 */
#pragma once
// Stand-ins for the desktop around the scheduler, all writing to one log so
// that tests can check the order of what happened.

#include <string>
#include <vector>

#include "engine/scheduler_services.h"

namespace chronoly::testing_support {

struct EventLog {
    std::vector<std::string> events;
    void add(std::string e) { events.push_back(std::move(e)); }
};

class FakeFrame final : public SchedulerFrame {
public:
    explicit FakeFrame(EventLog& log) : log_(log) {}
    bool isMinimised() const override { return minimised; }
    // Restoring also clears minimised, so a later isMinimised() call reports false.
    void restoreFromTray() override {
        minimised = false;
        log_.add("restore");
    }
    void setCaption(const std::string& c) override { caption = c; }
    void setTrayTip(const std::string& t) override { tip = t; }

    bool minimised = false;
    std::string caption, tip;

private:
    EventLog& log_;
};

class FakeSound final : public SoundPlayer {
public:
    explicit FakeSound(EventLog& log) : log_(log) {}
    void play(const std::string& file) override { log_.add("alarm " + file); }

private:
    EventLog& log_;
};

class FakeMessageWindows final : public MessageWindows {
public:
    explicit FakeMessageWindows(EventLog& log) : log_(log) {}
    // openCount reports count, which open() raises and which a test may also preset.
    int openCount() const override { return count; }
    void open(const std::string& text) override {
        ++count;
        texts.push_back(text);
        log_.add("message window");
    }
    int count = 0;
    std::vector<std::string> texts;

private:
    EventLog& log_;
};

class FakeLauncher final : public ProgramLauncher {
public:
    explicit FakeLauncher(EventLog& log) : log_(log) {}
    // The log line names the task id, the command and the directory in brackets. The coroutine
    // then finishes with result, which is 33 unless a test sets it.
    Task<int> runTaskProgram(std::int32_t taskId, std::string command,
                             std::string directory) override {
        log_.add("run " + std::to_string(taskId) + " " + command + " in [" + directory + "]");
        co_return result;
    }
    int result = 33;

private:
    EventLog& log_;
};

class FakeScripts final : public ScriptQueueRunner {
public:
    explicit FakeScripts(EventLog& log) : log_(log) {}
    bool hasSteps() const override { return steps > 0; }
    // Each step lowers steps by one, so hasSteps() turns false once the preset count is used up.
    Task<void> processOne() override {
        --steps;
        log_.add("script step");
        co_return;
    }
    int steps = 0;

private:
    EventLog& log_;
};

}  // namespace chronoly::testing_support
