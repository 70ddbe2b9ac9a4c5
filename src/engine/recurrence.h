#pragma once
// When a task comes next: moving a task that came due on to its next
// occurrence after a limit, and whether a date fits a task's schedule.
//
// The rules step one interval at a time from the old date up to the limit,
// so every occurrence missed while the program was not running is passed
// over in one call.

#include <string>

#include "runtime/date_time.h"
#include "store/layout/record.h"

namespace chronoly {

// The day count of month/day/year after carrying: months beyond 12 into
// years, days beyond the month's length into the following months.
// BuildDate(2, 31, 2025) is 3 March 2025. REQUIRES: month >= 1, day >= 1.
DayCount buildDate(int month, int day, int year);

enum class ScheduleType { Once, Monthly, Yearly, DayOfWeek, DayOfMonth, Custom };
// The stored text, trailing blanks removed, compared exactly; any other
// text is Custom.
ScheduleType scheduleTypeOf(const Record& task);

struct AdvanceResult {
    // The custom units were none of the six: the caller shows "Invalid
    // Units"; the task has already been moved past the limit.
    bool invalidUnits = false;
};

// Moves `task` (a Schedule record, SCH or SCH1) on to its next occurrence
// after the limit date and time. Writes the date and time, sets COMPLETED
// for "Once", raises a custom count below 1 to 1.
AdvanceResult advanceSchedule(Record& task, DayCount limitDate, TimeValue limitTime);

// The parts of the rules others read too (the calendar export):
// whether the weekday of `date` is ticked; whether any weekday, any ordinal
// is; whether `date` passes the ordinal tests of "Day of Month"; the custom
// unit as the rules read it ("min" ... "yea", or whatever else it is).
bool weekdayFlag(const Record& task, DayCount date);
bool anyWeekday(const Record& task);
bool anyOrdinal(const Record& task);
bool passesOrdinals(const Record& task, DayCount date);
std::string unitOf(const Record& task);

// Whether `date` (0: the task's own date) fits the task's schedule.
bool dateFitsScheduleType(const Record& task, DayCount date);

// The first date from `from` on that fits the task's schedule; 0 when none
// does within a year (a Day of Week task without a weekday).
DayCount firstFittingDate(const Record& task, DayCount from);

inline constexpr const char* kInvalidUnitsCaption = "Invalid Units";
inline constexpr const char* kInvalidUnitsText =
    "Custom repetition is not set up properly.  Select units.";

}  // namespace chronoly
