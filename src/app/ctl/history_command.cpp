#include <algorithm>
#include <tuple>
#include <vector>

#include "app/ctl/commands.h"
#include "app/ctl/schedule_store.h"
#include "app/ctl/task_view.h"
#include "store/layout/tables.h"

namespace chronoly::ctl {

int runHistory(const CommandLine& line, const Clock& /*clock*/, std::ostream& out,
               std::ostream& err) {
    StoreSession session(err);
    const int opened = openSchedule(session, line, MissingFile::Refuse, err);
    if (opened != exit_code::kSuccess) return opened;

    // The scheduler keeps its history in the Schedule table itself.
    std::vector<Record> records;
    if (!readAllRecords(session.schedule(), sch::KeyId, &records)) {
        return failure(line, "cannot read the schedule: " + session.errorText(), err);
    }
    std::erase_if(records, [](const Record& r) { return taskState(r) != "history"; });
    // A history record keeps the date and time of the occurrence performed.
    const auto newestFirst = [](const Record& a, const Record& b) {
        const auto order = [](const Record& r) {
            return std::make_tuple(r.number(sch::Date), r.number(sch::Time), r.number(sch::Id));
        };
        return order(a) > order(b);
    };
    std::sort(records.begin(), records.end(), newestFirst);
    printTaskList(out, records, line.has("--json") ? ListFormat::Json : ListFormat::Text);
    return exit_code::kSuccess;
}

}  // namespace chronoly::ctl
