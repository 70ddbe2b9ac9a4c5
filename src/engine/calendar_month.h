#pragma once
// The month the date picker shows: its 42-day grid, the stepping by month
// and by year, which days may be picked, and the picker's texts. No Qt; the
// calendar window only lays this out.
//
// The picker stays within the years 1801..2099: stepping past either end
// wraps round to the other, by month as well as by year, so the grid never
// needs a day before the first day count.

#include <array>
#include <string>
#include <string_view>

#include "runtime/date_time.h"
#include "runtime/prompter.h"
#include "store/layout/record.h"

namespace chronoly {

inline constexpr int kCalendarFirstYear = 1801;
inline constexpr int kCalendarLastYear = 2099;
inline constexpr int kCalendarColumns = 7;
inline constexpr int kCalendarCells = 42;  // six rows, Sunday first

inline constexpr const char* kCalendarDefaultCaption = "Select Date";
inline constexpr std::array<const char*, kCalendarColumns> kCalendarWeekdays = {
    "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Whether the picker disables the days that do not fit the task being
// edited (the usual), or lets every day be picked (for advance warning
// dates, the mode "None").
enum class CalendarMode { FitTask, None };

struct ShownMonth {
    int month = 1;  // 1..12
    int year = kCalendarFirstYear;
    friend bool operator==(const ShownMonth&, const ShownMonth&) = default;
};

// The month of `date`. REQUIRES: date > 0.
ShownMonth monthOf(DayCount date);

ShownMonth previousMonth(ShownMonth shown);
ShownMonth nextMonth(ShownMonth shown);
// Below 1801 the year becomes 2099, above 2099 it becomes 1801.
ShownMonth previousYear(ShownMonth shown);
ShownMonth nextYear(ShownMonth shown);

bool isCalendarMonth(long long month);
bool isCalendarYear(long long year);

struct DayCell {
    int day = 0;  // 0: the cell is hidden
    bool enabled = true;
    friend bool operator==(const DayCell&, const DayCell&) = default;
};
using MonthGrid = std::array<DayCell, kCalendarCells>;

// Day 1 sits in the first row under its weekday and the days follow row by
// row. With a `fitTask` (a Schedule record) the days whose date does not fit
// its schedule are disabled; without one every day is enabled.
// REQUIRES: 1 <= shown.month <= 12, kFirstYear <= shown.year <= kLastYear.
MonthGrid monthGrid(ShownMonth shown, const Record* fitTask);

// The cell holding `day` of the shown month.
int cellOfDay(ShownMonth shown, int day);

// The caption argument with its trailing blanks removed, or "Select Date"
// when nothing is left.
std::string calendarCaption(std::string_view caption);

// Picking a day before today asks first.
Message earlierThanTodayQuestion();
// The entries' refusals of a value out of range.
Message monthOutOfRangeMessage();
Message yearOutOfRangeMessage();

}  // namespace chronoly
