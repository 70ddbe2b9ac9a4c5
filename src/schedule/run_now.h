#pragma once
// "Run Now": a listed task is performed at once, without moving its
// schedule. Its alarm sounds, its message shows, its program starts, a
// History record tells of the run, and the task keeps its next date with
// only the last-run date and time written back.

#include "engine/scheduler_services.h"
#include "runtime/clock.h"
#include "runtime/prompter.h"
#include "runtime/task.h"
#include "store/records/record_store.h"

namespace chronoly {

// Fewer message windows than this: the message gets one of its own.
inline constexpr int kRunNowMessageWindows = 55;

struct RunNowParts {
    RecordStore& store;
    const Clock& clock;
    Prompter& prompter;
    SoundPlayer& sound;
    MessageWindows& messages;
    ProgramLauncher& launcher;
};

// Performs `task` (a Schedule record as read, with its origin) in six
// steps: the alarm; the last-run date and time set to now; the message
// ("Display Message", "Both"); the program ("Run Program", "Both"); a
// History record with the next free ID, completed; the task put back. Only
// a failed program start is reported; the writes' failures are not.
// REQUIRES: Schedule and History are open.
Task<void> runNow(RunNowParts parts, Record task);

}  // namespace chronoly
