#include <algorithm>
#include <vector>

#include "app/ctl/commands.h"
#include "app/ctl/schedule_store.h"
#include "app/ctl/task_view.h"
#include "search/tag_service.h"
#include "store/file/table_handle.h"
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

// The schedule records tagged as selected, in the order of their tags. A
// tag whose task is gone selects nothing. Without a tag file nothing is
// selected, and none is made.
bool readSelected(StoreSession& session, std::vector<Record>* tasks) {
    const std::string tagFile = splitDeclaredName(tagFileTable().declaredName).path;
    if (!session.store().registry().fileSystem().exists(tagFile)) return true;
    ImmediateProgressRunner progress;
    TagService tags(session.store(), progress);
    for (std::uint32_t number = *runToCompletion(tags.firstTag(kScheduleTags)); number != 0;
         number = *runToCompletion(tags.nextTag(kScheduleTags, number))) {
        Record task = session.schedule().newRecord();
        if (session.schedule().reget(TableHandle::positionOf(number), task)) {
            tasks->push_back(std::move(task));
        } else if (session.store().error().code != err::kRecordNotFound) {
            return false;
        }
    }
    return !session.store().haltRequested();
}

}  // namespace

int runList(const CommandLine& line, const Clock& /*clock*/, std::ostream& out, std::ostream& err) {
    StoreSession session(err);
    const int opened = openSchedule(session, line, MissingFile::Refuse, err);
    if (opened != exit_code::kSuccess) return opened;

    const bool all = line.has("--all");
    std::vector<Record> tasks;
    if (line.has("--selected")) {
        if (!readSelected(session, &tasks)) {
            return failure(line, "cannot read the selection: " + session.errorText(), err);
        }
        printTaskList(out, tasks,
                      line.has("--json") ? ListFormat::Json
                      : all              ? ListFormat::TextWithState
                                         : ListFormat::Text);
        return exit_code::kSuccess;
    }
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
