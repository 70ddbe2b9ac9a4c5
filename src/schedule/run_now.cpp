/*
 * Performs a task at once as a coroutine, using the services bundled in RunNowParts. The steps run
 * strictly in order: alarm, last-run stamp, message, program, History record, then the task
 * written back to Schedule.
 */
#include "schedule/run_now.h"

#include "engine/task_actions.h"
#include "store/layout/tables.h"
#include "store/records/ids.h"

namespace chronoly {

Task<void> runNow(RunNowParts parts, Record task) {
    if (task.flag(sch::Alarm)) parts.sound.play(task.text(sch::AlarmFile));
    const Moment now = parts.clock.now();
    // The stamp is set before the History record and the put, so both carry this moment.
    task.setNumber(sch::LastRunDate, now.date);
    task.setNumber(sch::LastRunTime, now.time);
    const std::string type = task.text(sch::TaskType);
    // The types are compared exactly; any other text skips both the message and the program.
    if (type == "Display Message" || type == "Both") {
        co_await showTaskMessage(task, parts.messages, parts.prompter, kRunNowMessageWindows);
    }
    if (type == "Run Program" || type == "Both") {
        co_await startTaskProgram(parts.launcher, parts.prompter, task);
    }
    co_await addHistoryRecord(parts.store, task);  // a failure is not reported
    parts.store.schedule().put(task);              // nor is this one
}

}  // namespace chronoly
