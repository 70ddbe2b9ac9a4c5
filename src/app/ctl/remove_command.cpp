#include "app/ctl/commands.h"
#include "app/ctl/schedule_store.h"
#include "store/layout/tables.h"
#include "store/records/integrity.h"

namespace chronoly::ctl {

int runRemove(const CommandLine& line, const Clock& /*clock*/, std::ostream& /*out*/,
              std::ostream& err) {
    StoreSession session(err);
    Record task = session.schedule().newRecord();
    const int code = openTaskOfOperand(session, line, &task, err);
    if (code != exit_code::kSuccess) return code;

    // The guarded delete takes the task's script steps with it, in one
    // transaction; what went wrong it has told through the prompter.
    const std::optional<int> removed = runToCompletion(removeScheduleRecord(session.store(), task));
    if (const std::optional<std::string>& halt = session.store().haltRequested()) {
        return failure(line, *halt, err);
    }
    if (removed != 0) {
        return failure(line, "task " + std::to_string(task.number(sch::Id)) + " was not removed",
                       err);
    }
    return exit_code::kSuccess;
}

}  // namespace chronoly::ctl
