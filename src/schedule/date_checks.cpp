/*
 * Reads the Warning section of the INI file and applies the two date checks to a task record in
 * place. acceptNextDate warns about a date that does not fit the schedule and, when warnings are
 * active, rewrites the advance warning from the next date. acceptAdvanceWarningDate clears a
 * warning that falls after the task.
 */
#include "schedule/date_checks.h"

#include "engine/recurrence.h"
#include "runtime/ini_file.h"
#include "store/layout/tables.h"

namespace chronoly {

AdvanceWarningSettings readAdvanceWarningSettings(const std::string& iniFile) {
    return {readIniNumber(iniFile, "Warning", "Active"), readIniNumber(iniFile, "Warning", "Date"),
            readIniNumber(iniFile, "Warning", "Time")};
}

std::optional<Message> acceptNextDate(Record& task, const AdvanceWarningSettings& settings) {
    std::optional<Message> mismatch;
    // A zero (blank) date is not checked, so it never warns.
    if (task.number(sch::Date) != 0 && !dateFitsScheduleType(task, 0)) {
        mismatch = plainMessage(kDateMismatchText, kDateMismatchCaption);
    }
    if (settings.active != 0) {
        // Example: date 1000, time 900, days 2, time 1000 gives a warning date of 998 and a
        // warning time of -100.
        task.setNumber(sch::AdvanceWarnDate, task.number(sch::Date) - settings.days);
        task.setNumber(sch::AdvanceWarnTime, task.number(sch::Time) - settings.time);
    }
    return mismatch;
}

std::optional<Message> acceptAdvanceWarningDate(Record& task) {
    const auto warnDate = task.number(sch::AdvanceWarnDate);
    const auto date = task.number(sch::Date);
    // The time decides only on the same day. An equal date and time does not count as after.
    const bool after = warnDate > date || (warnDate == date && task.number(sch::AdvanceWarnTime) >
                                                                   task.number(sch::Time));
    if (!after) return std::nullopt;
    task.setNumber(sch::AdvanceWarnDate, 0);
    task.setNumber(sch::AdvanceWarnTime, 0);
    return plainMessage(kWarningAfterTaskText);
}

}  // namespace chronoly
