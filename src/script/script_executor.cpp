/*
 * Runs task scripts. runTaskProgram starts the program, loadSteps reads the task's step records in
 * SCR:KEYID order, entryFor stamps each with a due moment, and the whole batch goes into the
 * shared queue. processScriptQueue looks only at the front step and performs it once the clock is
 * strictly past its due moment. perform removes the step before awaiting anything, except a window
 * wait that is not yet met. Set Focus and Wait keep the window they found in targetWindow_ for a
 * later Close Program, and rebuildWindowList refreshes the copy that windowList() hands out under
 * the same lock.
 */
#include "script/script_executor.h"

#include <optional>

#include "runtime/callback_awaitable.h"
#include "runtime/text.h"
#include "script/keystroke_interpreter.h"
#include "store/layout/tables.h"

namespace chronoly {
namespace {

// Time values count hundredths of a second, so a day holds 24 × 60 × 60 × 100 of them.
constexpr std::int32_t kHundredthsPerDay = 8'640'000;
constexpr std::int32_t kStepDelay = 50;  // half a second
// Longer commands are cut to this many characters before the program is started.
constexpr std::size_t kCommandLimit = 1023;

// Wraps the store's last error text in a message for the read failures in loadSteps.
Message loadFailure(const RecordStore& store) {
    return plainMessage("Error executing script: " + store.error().message());
}

}  // namespace

// Example: pattern "Note*" and title "Notepad - a.txt" give star 4, prefix "NOTE" and head "NOTE",
// so they match. The title "No" pads to "NO  " and does not match.
bool windowTitleMatches(std::string_view pattern, std::string_view title) {
    const std::string p = upperCase(trimRight(pattern));
    const std::string t = upperCase(trimRight(title));
    if (p == t) return true;
    // The asterisk is searched in the untrimmed pattern, so its position also indexes the title
    // directly.
    const std::size_t star = pattern.find('*');
    // An asterisk in the first place is no wildcard: it would match
    // every window.
    if (star == std::string_view::npos || star == 0) return false;
    const std::string prefix = upperCase(pattern.substr(0, star));
    std::string head = upperCase(title.substr(0, std::min(title.size(), star)));
    // A title shorter than the prefix is padded with blanks, so it can only match a prefix that
    // ends in blanks.
    head.resize(star, ' ');
    return prefix == head;
}

Task<int> ScriptExecutor::runTaskProgram(std::int32_t taskId, std::string command,
                                         std::string directory) {
    command = trimRight(command);
    if (command.size() > kCommandLimit) command.resize(kCommandLimit);
    // The program starts before the steps are read, so every due moment is counted from after the
    // start returned.
    const int result = s_.programs.start(command, directory);
    // The queue keeps the start result in 16 bits, while the caller gets the full int.
    const auto startResult = static_cast<std::uint16_t>(result);
    // The whole script joins the queue at once, so that scripts started
    // while this one loads never interleave with it.
    std::vector<ScriptQueueEntry> entries = co_await loadSteps(taskId, startResult);
    queue_.append(std::move(entries));
    co_return result;
}

Task<std::vector<ScriptQueueEntry>> ScriptExecutor::loadSteps(std::int32_t taskId,
                                                              std::uint16_t startResult) {
    RecordStore& store = s_.store;
    Table& table = store.scripting();
    std::vector<ScriptQueueEntry> entries;
    // The table is released at the end only when this open succeeded. A failed open may ask the
    // store to halt, and it yields no steps.
    const OpenOutcome outcome = co_await store.useTable(table);
    if (!outcome.opened) {
        if (outcome.haltText) store.requestHalt(*outcome.haltText);
        co_return entries;
    }
    Record step = table.newRecord();
    step.setNumber(scr::Id, taskId);
    // Positions at the task's first step. A failure is shown to the user and leaves the script
    // empty.
    bool reading = table.positionAtKeyValue(scr::KeyId, step);
    if (!reading) {
        const Message failed = loadFailure(store);
        co_await store.prompter().ask(failed);
    }
    while (reading) {
        const std::string before = table.position();
        // Reaching the end of the table ends the script quietly. Any other read error is shown,
        // and reading goes on if the position moved.
        if (!table.next(step)) {
            if (store.error().code == err::kRecordNotAvailable) break;
            const Message failed = loadFailure(store);
            co_await store.prompter().ask(failed);
            // A read that cannot get past a record would fail the same way
            // for ever.
            if (table.position() == before) break;
        }
        // Steps come in key order, so the first record of another task ends this task's script.
        if (step.number(scr::Id) != taskId) break;
        entries.push_back(entryFor(step, startResult));
    }
    store.releaseTable(table);
    co_return entries;
}

ScriptQueueEntry ScriptExecutor::entryFor(const Record& step, std::uint16_t startResult) const {
    // Due moments are counted from the load, not from the step before. A step queued behind a
    // 10-second wait is already due when the wait ends, because only the front step is ever
    // checked.
    const Moment now = s_.clock.now();
    std::int64_t dueTime = now.time;
    if (step.text(scr::Action) == step_action::kWait) {
        // Example: a Wait of 10 seconds adds 1,000 hundredths.
        dueTime += 100 * step.number(scr::SecondsToWait);
    } else {
        dueTime += kStepDelay;
    }
    std::int32_t dueDate = now.date;
    // Example: 8,639,990 plus 50 gives 8,640,040, which becomes 40 on the next day.
    while (dueTime > kHundredthsPerDay) {
        dueTime -= kHundredthsPerDay;
        ++dueDate;
    }
    return ScriptQueueEntry{step, dueDate, static_cast<std::int32_t>(dueTime), startResult};
}

Task<void> ScriptExecutor::processScriptQueue() {
    // front() returns a copy, so the entry stays usable even if another thread changes the queue.
    const std::optional<ScriptQueueEntry> first = queue_.front();
    if (!first) co_return;
    const Moment now = s_.clock.now();
    if (now.date < first->dueDate) co_return;
    // A step is due strictly after dueTime: at exactly dueTime it waits for the next pass.
    if (now.date == first->dueDate && now.time <= first->dueTime) co_return;
    co_await perform(*first);
}

Task<void> ScriptExecutor::perform(const ScriptQueueEntry& entry) {
    const Record& step = entry.step;
    const std::string action = step.text(scr::Action);
    // The entry leaves the queue before anything is awaited: the queue may
    // change while a message is open.
    if (action == step_action::kCloseProgram) {
        queue_.popFront();
        closeTargetWindow();
    } else if (action == step_action::kSendKeystrokes) {
        queue_.popFront();
        const std::string keys = step.text(scr::Keystrokes);
        co_await playKeystrokes(keys);
    } else if (action == step_action::kDde) {
        queue_.popFront();
        co_await executeCommand(step);
    } else if (action == step_action::kSetFocus) {
        queue_.popFront();
        setFocus(step.text(scr::FocusOnWindow));
    } else if (action == step_action::kWait) {
        // A wait whose window has not come up stays at the front and is tried again on each pass.
        // It holds back every step queued behind it, including steps of other scripts.
        if (waitForWindow(step.text(scr::WaitForWindow))) queue_.popFront();
    } else {
        // Unknown actions are removed with a message, so they do not stay at the front.
        queue_.popFront();
        const Message invalid = plainMessage("Invalid script option:  " + action, "Script Error");
        co_await s_.store.prompter().ask(invalid);
    }
}

Task<void> ScriptExecutor::playKeystrokes(const std::string& text) {
    if (text.empty()) co_return;
    // The text is interpreted and played in one call, and only the first error the player reports
    // reaches the user.
    const std::optional<KeyPlayerError> error = sendKeystrokes(text, s_.keys);
    if (!error) co_return;
    const Message failed = plainMessage(error->message, "Script Error");
    co_await s_.store.prompter().ask(failed);
}

Task<void> ScriptExecutor::executeCommand(const Record& step) {
    ApplicationCommand command{step.text(scr::DdeApplicationName),
                               step.text(scr::DdeApplicationTopic), step.text(scr::DdeCommand)};
    ApplicationCommands& commands = s_.commands;
    // Whether the conversation opened changes nothing: the step is done.
    CallbackAwaitable<bool> opened([&commands, command](std::function<void(bool)> done) {
        commands.execute(command, std::move(done));
    });
    co_await opened;
}

void ScriptExecutor::setFocus(const std::string& pattern) {
    // The list is rebuilt on every call, and its order decides which window wins when several
    // match. With no match, the previous target window stays as it was.
    for (const DesktopWindow& window : rebuildWindowList()) {
        if (windowTitleMatches(pattern, window.title)) {
            s_.windows.activate(window.handle);
            targetWindow_ = window.handle;
            return;
        }
    }
}

bool ScriptExecutor::waitForWindow(const std::string& pattern) {
    if (pattern.empty()) return true;  // the due moment was the wait
    const std::vector<DesktopWindow> windows = rebuildWindowList();
    // The target is cleared before matching, so a wait that fails leaves Close Program nothing to
    // close until a later window step finds one.
    targetWindow_ = 0;
    // With no titled windows at all there is nothing to wait for, and the step counts as finished.
    if (windows.empty()) return true;
    // Only the window on top counts: the step waits for the program to
    // come up in front, not merely to exist.
    const DesktopWindow& top = windows.front();
    if (!windowTitleMatches(pattern, top.title)) return false;
    s_.windows.activate(top.handle);
    targetWindow_ = top.handle;
    return true;
}

void ScriptExecutor::closeTargetWindow() {
    // 0 means no window step has found a window. The target stays set after a close.
    if (targetWindow_ == 0) return;
    // The start result that stands in for the scheduler's own window
    // elsewhere names no window here, so nothing is closed.
    if (targetWindow_ == ownWindow_) return;
    s_.windows.requestClose(targetWindow_);
}

std::vector<DesktopWindow> ScriptExecutor::rebuildWindowList() {
    // The window system is queried outside the lock. Only the copy into windowList_ is guarded,
    // for windowList() callers on other threads.
    std::vector<DesktopWindow> windows = s_.windows.titledWindows();
    std::lock_guard lock(windowListMutex_);
    windowList_ = windows;
    return windows;
}

std::vector<DesktopWindow> ScriptExecutor::windowList() const {
    std::lock_guard lock(windowListMutex_);
    return windowList_;
}

}  // namespace chronoly
