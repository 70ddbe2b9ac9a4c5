/*
 * Works out the month the date picker shows, its stepping and its 42-cell day grid from day counts
 * and the recurrence rules, and builds the picker's messages. Stepping by month carries into the
 * year. The year steps wrap between kCalendarFirstYear and kCalendarLastYear.
 */
#include "engine/calendar_month.h"

#include "engine/recurrence.h"
#include "runtime/text.h"

namespace chronoly {

namespace {

// Each direction wraps only at its own end, so a year beyond 2099 typed
// into a date field elsewhere still steps down one year at a time.
int yearBefore(int year) { return year - 1 < kCalendarFirstYear ? kCalendarLastYear : year - 1; }
// Only 2099 itself wraps, to 1801. A year that is already out of range simply moves by one.
int yearAfter(int year) { return year + 1 > kCalendarLastYear ? kCalendarFirstYear : year + 1; }

Message errorMessage(std::string text) {
    return Message{"Error Message", std::move(text), MessageIcon::Information, button::kOk,
                   button::kOk};
}

}  // namespace

ShownMonth monthOf(DayCount date) {
    const CalendarDate d = calendarDateOf(date);
    return {d.month, d.year};
}

ShownMonth previousMonth(ShownMonth shown) {
    if (shown.month > 1) return {shown.month - 1, shown.year};
    // January steps back to December of the year before, so January 1801 becomes December 2099.
    return {12, yearBefore(shown.year)};
}

ShownMonth nextMonth(ShownMonth shown) {
    if (shown.month < 12) return {shown.month + 1, shown.year};
    return {1, yearAfter(shown.year)};
}

ShownMonth previousYear(ShownMonth shown) { return {shown.month, yearBefore(shown.year)}; }

ShownMonth nextYear(ShownMonth shown) { return {shown.month, yearAfter(shown.year)}; }

bool isCalendarMonth(long long month) { return month >= 1 && month <= 12; }

bool isCalendarYear(long long year) {
    return year >= kCalendarFirstYear && year <= kCalendarLastYear;
}

int cellOfDay(ShownMonth shown, int day) {
    // Cells count from 0 and day 1 sits in the column weekdayOf gives. If day 1 is in column 3,
    // day 10 is in cell 3 + 10 - 1 = 12.
    return weekdayOf(buildDate(shown.month, 1, shown.year)) + day - 1;
}

MonthGrid monthGrid(ShownMonth shown, const Record* fitTask) {
    MonthGrid grid{};
    const DayCount first = buildDate(shown.month, 1, shown.year);
    const int length = daysInMonth(shown.month, shown.year);
    const int firstCell = weekdayOf(first);
    // Cells before day 1 and after the last day keep day 0 and stay hidden. The latest possible
    // cell stays inside the 42: a 31-day month starting in column 6 ends in cell 36.
    for (int day = 1; day <= length; ++day) {
        DayCell& cell = grid[static_cast<std::size_t>(firstCell + day - 1)];
        cell.day = day;
        // Each day is tested by its own day count, first + day - 1, against the task's schedule
        // type.
        cell.enabled = fitTask == nullptr || dateFitsScheduleType(*fitTask, first + day - 1);
    }
    return grid;
}

std::string calendarCaption(std::string_view caption) {
    std::string trimmed = trimRight(caption);
    return trimmed.empty() ? std::string(kCalendarDefaultCaption) : trimmed;
}

Message earlierThanTodayQuestion() {
    return Message{"Confirm",
                   "You have selected a date earlier than today.  Do you wish to use this date?",
                   MessageIcon::Exclamation, button::kYes | button::kNo, button::kNo};
}

Message monthOutOfRangeMessage() { return errorMessage("Month should be between 1 to 12"); }

Message yearOutOfRangeMessage() {
    return errorMessage("Year should be between " + std::to_string(kCalendarFirstYear) + " to " +
                        std::to_string(kCalendarLastYear));
}

}  // namespace chronoly
