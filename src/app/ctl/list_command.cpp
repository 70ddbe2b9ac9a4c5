#include <vector>

#include "app/ctl/commands.h"
#include "app/ctl/schedule_store.h"
#include "app/ctl/task_view.h"
#include "search/tag_service.h"
#include "store/file/table_handle.h"
#include "store/layout/tables.h"

namespace chronoly::ctl {

namespace {

// What `list --all` prints, group after group: the scheduler's own order
// first, then what it never looks at. Each group is one scan of the key
// that gives its order, so nothing is held between them.
struct Group {
    std::string_view state;
    int key;
};
constexpr Group kAllGroups[] = {
    {"enabled", sch::KeyDateEnabled},
    // Records with no date, time or disabled flag are left out of that
    // key; the ID key has them all.
    {"unscheduled", sch::KeyId},
    {"disabled", sch::KeyDateEnabled},
    {"history", sch::KeyDateEnabled},
};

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
    const ListFormat format = line.has("--json") ? ListFormat::Json
                              : all              ? ListFormat::TextWithState
                                                 : ListFormat::Text;
    if (line.has("--selected")) {
        std::vector<Record> tasks;
        if (!readSelected(session, &tasks)) {
            return failure(line, "cannot read the selection: " + session.errorText(), err);
        }
        printTaskList(out, tasks, format);
        return exit_code::kSuccess;
    }
    // Printed as read: the first lines come out before the table has been
    // read, and no listing is held whole.
    TaskListPrinter printer(out, format);
    for (const Group& group : kAllGroups) {
        if (!all && group.state != "enabled") break;
        const bool read = forEachRecord(session.schedule(), group.key, [&](const Record& task) {
            if (taskState(task) == group.state) printer.add(task);
        });
        if (!read) {
            // What was printed stays a whole listing: a JSON array is closed.
            printer.finish();
            return failure(line, "cannot read the schedule: " + session.errorText(), err);
        }
    }
    printer.finish();
    return exit_code::kSuccess;
}

}  // namespace chronoly::ctl
