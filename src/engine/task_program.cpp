#include "engine/task_program.h"

#include "store/layout/tables.h"

namespace chronoly {

Task<int> startTaskProgram(ProgramLauncher& launcher, Prompter& prompter, const Record& task) {
    // The program starts in the task's folder; the scheduler's own current
    // folder never changes, so there is nothing to come back to. A folder
    // that cannot be entered fails the start: a program run elsewhere than
    // its task says may do harm there.
    const auto id = static_cast<std::int32_t>(task.number(sch::Id));
    const int code =
        co_await launcher.runTaskProgram(id, task.text(sch::Command), task.text(sch::Path));
    if (code < 32) {
        const Message failed = plainMessage("Run code " + std::to_string(code),
                                            "Error Starting " + task.rawText(sch::Command));
        co_await prompter.ask(failed);
    }
    co_return code;
}

}  // namespace chronoly
