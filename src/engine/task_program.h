#pragma once
// Starting a task's program, as the due-task pass and Run Now both do: in
// the task's folder, with its script queued, and a start that fails shown
// as "Run code " + code under "Error Starting " + the command.

#include "engine/scheduler_services.h"
#include "runtime/prompter.h"
#include "runtime/task.h"
#include "store/layout/record.h"

namespace chronoly {

// `task` is a Schedule record (SCH or SCH1). Gives the start result (32 or
// more: started), once a failure has been answered.
Task<int> startTaskProgram(ProgramLauncher& launcher, Prompter& prompter, const Record& task);

}  // namespace chronoly
