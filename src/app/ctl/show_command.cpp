/*
 * Prints the task named by the first operand. openTaskOfOperand checks the ID, opens the schedule
 * and reads the record. The task then goes out as one JSON object with --json, or else as two
 * unheaded columns of field name and value.
 */
#include <string>
#include <vector>

#include "app/ctl/commands.h"
#include "app/ctl/output.h"
#include "app/ctl/schedule_store.h"
#include "app/ctl/task_view.h"

namespace chronoly::ctl {

int runShow(const CommandLine& line, const Clock& /*clock*/, std::ostream& out, std::ostream& err) {
    StoreSession session(err);
    Record task = session.schedule().newRecord();
    const int code = openTaskOfOperand(session, line, &task, err);
    if (code != exit_code::kSuccess) return code;

    if (line.has("--json")) {
        out << taskJson(task) << '\n';
        return exit_code::kSuccess;
    }
    std::vector<std::vector<std::string>> rows;
    for (auto& [name, value] : taskFieldTexts(task)) rows.push_back({name, value});
    printColumns(out, {{}, {}}, rows);
    return exit_code::kSuccess;
}

}  // namespace chronoly::ctl
