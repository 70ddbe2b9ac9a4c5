#pragma once
// The actions of a performed task that the scheduler and a browser's
// "Run Now" share: showing the task's message here, starting its program in
// task_program.h.

#include "engine/scheduler_services.h"
#include "engine/task_program.h"
#include "runtime/prompter.h"
#include "runtime/task.h"
#include "store/layout/record.h"

namespace chronoly {

// The task's message in a message window of its own while fewer than
// `windowLimit` are open; past that, a plain message box without caption
// shows it, trailing blanks removed.
Task<void> showTaskMessage(const Record& task, MessageWindows& messages, Prompter& prompter,
                           int windowLimit);

}  // namespace chronoly
