#pragma once
// Plays the scripts of tasks against the programs they start: a task's
// start queues all its steps with due moments fixed at that instant, and
// each timer pass performs at most the first step of the queue, once it is
// due. Window steps find windows by title and remember the window they
// found, for a later Close Program of this or another script.

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/application_commands.h"
#include "platform/program_starter.h"
#include "platform/window_system.h"
#include "runtime/clock.h"
#include "runtime/task.h"
#include "script/key_player.h"
#include "script/script_queue.h"
#include "script/step_actions.h"
#include "store/records/record_store.h"

namespace chronoly {

// Whether a window title fits a step's pattern: equal ignoring case and
// trailing blanks, or, when the pattern has an asterisk after its first
// character, equal up to the first asterisk.
bool windowTitleMatches(std::string_view pattern, std::string_view title);

struct ScriptServices {
    RecordStore& store;
    const Clock& clock;
    const ProgramStarter& programs;
    WindowSystem& windows;
    KeyPlayer& keys;
    ApplicationCommands& commands;
};

class ScriptExecutor {
public:
    explicit ScriptExecutor(ScriptServices services) : s_(services) {}
    ScriptExecutor(const ScriptExecutor&) = delete;
    ScriptExecutor& operator=(const ScriptExecutor&) = delete;

    // The scheduler's own main window, which Close Program never closes.
    void setOwnWindow(WindowHandle window) { ownWindow_ = window; }

    // Starts `command` in `directory` (empty: the current folder) and
    // queues the steps of task `taskId`, whether or not the start worked.
    // Gives the start result (32 or more: started).
    Task<int> runTaskProgram(std::int32_t taskId, std::string command, std::string directory);

    // Performs the first queued step if it is due.
    Task<void> processScriptQueue();

    bool hasSteps() const { return !queue_.empty(); }
    ScriptQueue& queue() { return queue_; }
    const ScriptQueue& queue() const { return queue_; }
    // The windows the last window step found, top first.
    std::vector<DesktopWindow> windowList() const;
    WindowHandle targetWindow() const { return targetWindow_; }

private:
    Task<std::vector<ScriptQueueEntry>> loadSteps(std::int32_t taskId, std::uint16_t startResult);
    ScriptQueueEntry entryFor(const Record& step, std::uint16_t startResult) const;
    Task<void> perform(const ScriptQueueEntry& entry);
    Task<void> playKeystrokes(const std::string& text);
    Task<void> executeCommand(const Record& step);
    void setFocus(const std::string& pattern);
    // Whether the step is finished.
    bool waitForWindow(const std::string& pattern);
    void closeTargetWindow();
    std::vector<DesktopWindow> rebuildWindowList();

    ScriptServices s_;
    ScriptQueue queue_;
    mutable std::mutex windowListMutex_;
    std::vector<DesktopWindow> windowList_;
    WindowHandle targetWindow_ = 0;
    WindowHandle ownWindow_ = 0;
};

}  // namespace chronoly
