/*
 * Writes the enabled tasks of the schedule as iCalendar text, either to out or to the file named
 * by the first operand. Tasks are read in KeyDateEnabled order and kept only when enabled. Tasks
 * whose units are invalid are reported on err but still exported. calendarText receives the
 * current folder and time as the calendar's source.
 */
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/ctl/commands.h"
#include "app/ctl/icalendar.h"
#include "app/ctl/schedule_store.h"
#include "app/ctl/task_view.h"
#include "engine/recurrence.h"
#include "store/layout/tables.h"

namespace chronoly::ctl {

int runExport(const CommandLine& line, const Clock& /*clock*/, std::ostream& out,
              std::ostream& err) {
    // iCalendar is the only format, but it must be asked for by name.
    if (!line.has("--ical")) {
        return usageError(*line.command, "give the format: --ical (iCalendar)", err);
    }
    StoreSession session(err);
    const int opened = openSchedule(session, line, MissingFile::Refuse, err);
    if (opened != exit_code::kSuccess) return opened;
    std::vector<Record> tasks;
    if (!readAllRecords(session.schedule(), sch::KeyDateEnabled, &tasks)) {
        return failure(line, "cannot read the schedule: " + session.errorText(), err);
    }
    std::erase_if(tasks, [](const Record& task) { return taskState(task) != "enabled"; });
    for (const Record& task : tasks) {
        // Only a warning; the task still goes into the calendar.
        if (eventRecurrence(task).invalidUnits) {
            err << kProgramName << " export: warning: task " << task.number(sch::Id) << ": "
                << kInvalidUnitsCaption << ": " << kInvalidUnitsText << '\n';
        }
    }

    std::error_code error;
    // The error_code overload keeps a failure from throwing.
    const std::filesystem::path folder = std::filesystem::current_path(error);
    const std::string text = calendarText(tasks, {folder.string(), std::time(nullptr)});
    const std::optional<std::string> file = line.operand(0);
    // No operand and "-" both mean standard output.
    if (!file || *file == "-") {
        out << text;
        return exit_code::kSuccess;
    }
    // Written whole, then renamed over the old file, so that a calendar
    // program subscribed to it never reads half a file.
    const std::string temporary = *file + ".new";
    {
        std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
        stream << text;
        stream.close();
        if (!stream) {
            // The partial temporary file is removed and the old calendar is left untouched.
            std::filesystem::remove(temporary, error);
            return failure(line, "cannot write " + *file, err);
        }
    }
    std::filesystem::rename(temporary, *file, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return failure(line, "cannot write " + *file, err);
    }
    return exit_code::kSuccess;
}

}  // namespace chronoly::ctl
