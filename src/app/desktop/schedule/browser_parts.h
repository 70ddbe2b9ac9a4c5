#pragma once
// What the schedule browsers and the category lists stand on: the task
// windows' parts for the schedule form and the wizards, and the message
// windows and program launcher "Run Now" performs a task with. All of it
// outlives the windows.

#include <QCoroTask>
#include <functional>
#include <optional>

#include "app/desktop/schedule/task_editor.h"
#include "engine/scheduler_services.h"
#include "schedule/schedule_browser.h"

class QWidget;

namespace chronoly {

struct BrowserParts {
    TaskWindowParts task;
    MessageWindows& messages;
    ProgramLauncher& launcher;
    // The schedule search ("Search"): the task it found, or none when it
    // was cancelled. Without it the browser offers no "Search".
    std::function<QCoro::Task<std::optional<Record>>(QWidget*)> search;
    // The tasks a search marked (the "Selected" tab). Without it the
    // browser shows no "Selected" tab.
    MarkedTest marked;
    // The marked tasks' record numbers while they are few, so that the
    // "Selected" tab fetches them instead of asking about every task.
    // Without it the tab reads every task through its key.
    MarkWalk markedWalk{};
};

}  // namespace chronoly
