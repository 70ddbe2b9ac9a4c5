#include <algorithm>
#include <vector>

#include "app/ctl/commands.h"
#include "app/ctl/schedule_store.h"
#include "app/ctl/task_view.h"
#include "store/layout/tables.h"

namespace chronoly::ctl {

namespace {

// Where each kind of record goes in `list --all`: the scheduler's own
// order first, then what it never looks at.
int groupOf(const Record& task) {
    const std::string_view state = taskState(task);
    if (state == "enabled") return 0;
    if (state == "unscheduled") return 1;
    if (state == "disabled") return 2;
    return 3;
}

}  // namespace

int runList(const CommandLine& line, const Clock& /*clock*/, std::ostream& out, std::ostream& err) {
    StoreSession session(err);
    const int opened = openSchedule(session, line, MissingFile::Refuse, err);
    if (opened != exit_code::kSuccess) return opened;

    const bool all = line.has("--all");
    std::vector<Record> tasks;
    // The scheduler takes its next task from the front of this key.
    bool read = readAllRecords(session.schedule(), sch::KeyDateEnabled, &tasks);
    if (read && all) {
        // Records with no date, time or disabled flag are left out of that
        // key; the ID key has them all.
        std::vector<Record> byId;
        read = readAllRecords(session.schedule(), sch::KeyId, &byId);
        std::copy_if(byId.begin(), byId.end(), std::back_inserter(tasks),
                     [](const Record& task) { return taskState(task) == "unscheduled"; });
    }
    if (!read) return failure(line, "cannot read the schedule: " + session.errorText(), err);

    if (all) {
        std::stable_sort(tasks.begin(), tasks.end(),
                         [](const Record& a, const Record& b) { return groupOf(a) < groupOf(b); });
    } else {
        std::erase_if(tasks, [](const Record& task) { return taskState(task) != "enabled"; });
    }
    const ListFormat format = line.has("--json") ? ListFormat::Json
                              : all              ? ListFormat::TextWithState
                                                 : ListFormat::Text;
    printTaskList(out, tasks, format);
    return exit_code::kSuccess;
}

}  // namespace chronoly::ctl
