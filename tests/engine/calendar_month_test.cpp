/*
 * Tests of the month calendar helpers. monthGrid lays a ShownMonth into kCalendarCells cells with
 * day 0 for blanks, and marks a day enabled when it fits the given Schedule record or when no
 * record is given. cellOfDay finds a day's cell, the steppers wrap the shown month within the
 * years 1801 to 2099, and the range checks and texts cover typed entries and captions. The task
 * helper builds records from tick strings, and enabledDays reduces a grid to the days that can be
 * picked.
 */
#include "engine/calendar_month.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "store/layout/tables.h"

namespace chronoly {
namespace {

// A Schedule record of `type` with the weekdays of `days` ("SMTWTFS", x for
// ticked) and the ordinals of `ordinals` ("1234L").
Record task(const std::string& type, const std::string& days,
            const std::string& ordinals = ".....") {
    Record r(scheduleTable());
    r.setText(sch::ScheduleType, type);
    // Character i of days ticks weekday Sunday + i, so ".x...x." ticks Monday and Friday. The two
    // strings must be at least seven and five characters long.
    for (int i = 0; i < 7; ++i)
        r.setFlag(sch::Sunday + i, days[static_cast<std::size_t>(i)] == 'x');
    for (int i = 0; i < 5; ++i)
        r.setFlag(sch::Every1st + i, ordinals[static_cast<std::size_t>(i)] == 'x');
    return r;
}

// Blank cells carry day 0 and are skipped, so only real days of the month can land in the set.
std::set<int> enabledDays(const MonthGrid& grid) {
    std::set<int> days;
    for (const DayCell& cell : grid) {
        if (cell.day != 0 && cell.enabled) days.insert(cell.day);
    }
    return days;
}

TEST(CalendarMonthGrid, DayOneSitsUnderItsWeekdayAndTheDaysFollowRowByRow) {
    struct Case {
        const char* name;
        ShownMonth shown;
        int firstCell;
        int days;
    };
    // firstCell is the weekday of day 1, counting Sunday as 0. August 2026 starts in cell 6, so
    // its 31st falls in cell 36, the sixth row of seven cells.
    const Case cases[] = {
        {"February 2026 starts on a Sunday: first cell", {2, 2026}, 0, 28},
        {"August 2026 starts on a Saturday: seventh cell, six rows", {8, 2026}, 6, 31},
        {"February 2024 is a leap month", {2, 2024}, 4, 29},
        {"February 2025 is not", {2, 2025}, 6, 28},
        {"January 1801, the first month", {1, 1801}, 4, 31},
        {"December 2099, the last month", {12, 2099}, 2, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MonthGrid grid = monthGrid(c.shown, nullptr);
        for (int cell = 0; cell < kCalendarCells; ++cell) {
            // Cells before firstCell and after the last day must hold 0. For February 2024, cells
            // 4 to 32 hold days 1 to 29 and cell 33 is blank.
            const int expected =
                cell >= c.firstCell && cell < c.firstCell + c.days ? cell - c.firstCell + 1 : 0;
            EXPECT_EQ(grid[static_cast<std::size_t>(cell)].day, expected) << "cell " << cell;
        }
        EXPECT_EQ(cellOfDay(c.shown, 1), c.firstCell);
        EXPECT_EQ(cellOfDay(c.shown, c.days), c.firstCell + c.days - 1);
    }
}

TEST(CalendarMonthGrid, OnlyTheDaysFittingTheTaskCanBePicked) {
    // March 2026 starts on a Sunday, so its Mondays are the 2nd to the 30th in steps of seven and
    // its Fridays the 6th to the 27th.
    const Record mondayAndFriday = task("Day of Week", ".x...x.");
    const Record noWeekday = task("Day of Week", ".......");
    const Record firstMonday = task("Day of Month", ".x.....", "x....");
    const Record monthly = task("Monthly", ".......");
    std::set<int> all;
    // April 2026 has 30 days, so all holds every day of it, as expected with no task or with a
    // Monthly one.
    for (int d = 1; d <= 30; ++d) all.insert(d);
    struct Case {
        const char* name;
        const Record* task;
        ShownMonth shown;
        std::set<int> enabled;
    };
    const Case cases[] = {
        {"no task: every day", nullptr, {4, 2026}, all},
        {"Monday and Friday in March 2026",
         &mondayAndFriday,
         {3, 2026},
         {2, 6, 9, 13, 16, 20, 23, 27, 30}},
        {"the same task in April 2026",
         &mondayAndFriday,
         {4, 2026},
         {3, 6, 10, 13, 17, 20, 24, 27}},
        {"no weekday ticked: nothing fits", &noWeekday, {4, 2026}, {}},
        {"first Monday of June 2026, a month starting on Monday", &firstMonday, {6, 2026}, {1}},
        {"a monthly task fits every day", &monthly, {4, 2026}, all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(enabledDays(monthGrid(c.shown, c.task)), c.enabled);
    }
}

TEST(CalendarMonthGrid, HiddenCellsAreNeverDisabled) {
    const Record noWeekday = task("Day of Week", ".......");
    // Nothing fits this task, so every real day is disabled, yet blank cells must still read as
    // enabled.
    const MonthGrid grid = monthGrid({2, 2026}, &noWeekday);
    for (const DayCell& cell : grid) {
        if (cell.day == 0) {
            EXPECT_TRUE(cell.enabled);
        }
    }
}

TEST(CalendarShownMonth, StepsWrapRoundWithinTheCalendarYears) {
    struct Case {
        const char* name;
        ShownMonth (*step)(ShownMonth);
        ShownMonth from;
        ShownMonth to;
    };
    // A step that leaves 1801 to 2099 wraps to the other end. A year beyond 2099 wraps on the
    // next-year step but goes down by one on the previous-year step.
    const Case cases[] = {
        {"previous month", previousMonth, {3, 2026}, {2, 2026}},
        {"previous month from January", previousMonth, {1, 2026}, {12, 2025}},
        {"previous month from January 1801", previousMonth, {1, 1801}, {12, 2099}},
        {"next month", nextMonth, {2, 2026}, {3, 2026}},
        {"next month from December", nextMonth, {12, 2025}, {1, 2026}},
        {"next month from December 2099", nextMonth, {12, 2099}, {1, 1801}},
        {"previous year", previousYear, {5, 2026}, {5, 2025}},
        {"previous year from 1801", previousYear, {5, 1801}, {5, 2099}},
        {"next year", nextYear, {5, 2026}, {5, 2027}},
        {"next year from 2099", nextYear, {5, 2099}, {5, 1801}},
        {"next year from beyond 2099, a date typed elsewhere", nextYear, {5, 2150}, {5, 1801}},
        {"previous year from beyond 2099 steps down", previousYear, {5, 2150}, {5, 2149}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.step(c.from), c.to);
    }
}

TEST(CalendarShownMonth, EntriesAcceptOnlyTheCalendarRange) {
    struct Case {
        long long value;
        bool month;
        bool year;
    };
    // Both ranges are inclusive: months 1 to 12 and years 1801 to 2099. The values are long long
    // so that any typed number can be checked.
    const Case cases[] = {
        {0, false, false},   {1, true, false},    {12, true, false},
        {13, false, false},  {-1, false, false},  {1800, false, false},
        {1801, false, true}, {2099, false, true}, {2100, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(isCalendarMonth(c.value), c.month);
        EXPECT_EQ(isCalendarYear(c.value), c.year);
    }
}

TEST(CalendarTexts, CaptionLosesTrailingBlanksOnly) {
    // An empty or all-blank caption falls back to "Select Date". Otherwise only trailing blanks
    // are dropped, and leading ones stay.
    EXPECT_EQ(calendarCaption(""), "Select Date");
    EXPECT_EQ(calendarCaption("    "), "Select Date");
    EXPECT_EQ(calendarCaption("  Next Date   "), "  Next Date");
}

TEST(CalendarTexts, YearMessageNamesTheRange) {
    EXPECT_EQ(yearOutOfRangeMessage().text, "Year should be between 1801 to 2099");
    EXPECT_EQ(yearOutOfRangeMessage().caption, "Error Message");
}

}  // namespace
}  // namespace chronoly
