/*
 * Tests of the recurrence rules. buildDate turns a month, day and year that may overflow into a
 * day count by carrying the excess forward. advanceSchedule moves a task's Date and Time to its
 * next occurrence past a limit moment, using its schedule type, ticked weekdays and ordinals, or
 * custom count and unit; it reports unusable units, and instead marks a Once task completed.
 * dateFitsScheduleType says whether a date matches a task's weekday and ordinal rules.
 */
#include "engine/recurrence.h"

#include <gtest/gtest.h>

#include <string>

#include "store/layout/tables.h"

namespace chronoly {
namespace {

DayCount day(int y, int m, int d) { return dayCountOf(y, m, d); }
// Times here have hours and minutes only, with the last two parts of timeValueOf left at 0.
TimeValue at(int h, int m) { return timeValueOf(h, m, 0, 0); }

// A task: schedule type, weekday flags as "SMTWTFS" letters ticked (x),
// ordinals as "1234L" ticked, custom count and unit.
Record task(const std::string& type, DayCount date, TimeValue time,
            const std::string& days = ".......", const std::string& ordinals = ".....",
            int every = 1, const std::string& unit = "") {
    Record r(schedule1Table());
    r.setText(sch::ScheduleType, type);
    r.setNumber(sch::Date, date);
    r.setNumber(sch::Time, time);
    // Both tick strings must be at least seven and five characters long.
    for (int i = 0; i < 7; ++i)
        r.setFlag(sch::Sunday + i, days[static_cast<std::size_t>(i)] == 'x');
    for (int i = 0; i < 5; ++i)
        r.setFlag(sch::Every1st + i, ordinals[static_cast<std::size_t>(i)] == 'x');
    r.setNumber(sch::Every, every);
    r.setText(sch::EveryType, unit);
    return r;
}

TEST(BuildDate, CarriesMonthsAndDaysForward) {
    // February 2025 has 28 days, so day 31 is three days over and lands on 3 March. In leap year
    // 2024 it is two days over, giving 2 March.
    EXPECT_EQ(buildDate(2, 31, 2025), day(2025, 3, 3));
    EXPECT_EQ(buildDate(2, 31, 2024), day(2024, 3, 2));
    EXPECT_EQ(buildDate(2, 29, 2025), day(2025, 3, 1));
    // Months carry into years as days carry into months. Month 25 of 2024 is January 2026, and day
    // 400 of January 2025 is 399 days after 1 January, which is 4 February 2026.
    EXPECT_EQ(buildDate(13, 5, 2025), day(2026, 1, 5));
    EXPECT_EQ(buildDate(12, 32, 2025), day(2026, 1, 1));
    EXPECT_EQ(buildDate(11 + 14, 15, 2024), day(2026, 1, 15));
    EXPECT_EQ(buildDate(1, 400, 2025), day(2026, 2, 4));
}

// One case: the task, the limit date and time, and the Date and Time the task must hold
// afterwards.
struct AdvanceCase {
    const char* name;
    Record task;
    DayCount limitDate;
    TimeValue limitTime;
    DayCount date;
    TimeValue time;
};

TEST(AdvanceSchedule, NextOccurrenceAfterTheLimit) {
    // The 9:00 occurrence on the limit day is not past a 12:00 limit. So the Monday-and-Thursday
    // task goes on to Thursday 5 December, and the task ticked on every day lands on 3 December.
    const TimeValue nine = at(9, 0);
    // 2 December 2024 is a Monday; 1 September 2025 is a Monday; October 2025
    // has Fridays on the 3rd, 10th, 17th, 24th and 31st; November 2025 has
    // Sundays on the 23rd and 30th; February 2026 Saturdays on the 21st and
    // 28th. "Last" means the last seven days, so the 24th, the 23rd and the
    // 21st, seven days before the end, are not the last.
    const AdvanceCase cases[] = {
        {"day of week, Monday and Thursday, from that Monday",
         task("Day of Week", day(2024, 12, 2), nine, ".x..x.."), day(2024, 12, 2), at(12, 0),
         day(2024, 12, 5), nine},
        {"day of week, no day ticked: the day after the limit",
         task("Day of Week", day(2024, 12, 2), nine), day(2024, 12, 10), at(12, 0),
         day(2024, 12, 11), nine},
        {"day of week, a week overdue", task("Day of Week", day(2024, 11, 1), nine, "xxxxxxx"),
         day(2024, 12, 2), at(12, 0), day(2024, 12, 3), nine},
        {"day of month, first Monday in a month starting on Monday",
         task("Day of Month", day(2025, 8, 31), nine, ".x.....", "x...."), day(2025, 8, 31), nine,
         day(2025, 9, 1), nine},
        {"day of month, first Monday skips the 8th",
         task("Day of Month", day(2025, 9, 1), nine, ".x.....", "x...."), day(2025, 9, 1), nine,
         day(2025, 10, 6), nine},
        {"day of month, last Friday",
         task("Day of Month", day(2025, 10, 24), nine, ".....x.", "....x"), day(2025, 10, 24), nine,
         day(2025, 10, 31), nine},
        {"day of month, last Friday passes the one seven days before the end",
         task("Day of Month", day(2025, 10, 17), nine, ".....x.", "....x"), day(2025, 10, 17), nine,
         day(2025, 10, 31), nine},
        {"day of month, last Sunday of a 30-day month",
         task("Day of Month", day(2025, 11, 16), nine, "x......", "....x"), day(2025, 11, 16), nine,
         day(2025, 11, 30), nine},
        {"day of month, last Saturday of February",
         task("Day of Month", day(2026, 2, 14), nine, "......x", "....x"), day(2026, 2, 14), nine,
         day(2026, 2, 28), nine},
        {"day of month, weekdays but no ordinal",
         task("Day of Month", day(2024, 12, 2), nine, ".x.....", "....."), day(2024, 12, 2), nine,
         day(2024, 12, 9), nine},
        {"day of month, 1st and no weekday",
         task("Day of Month", day(2025, 1, 7), nine, ".......", "x...."), day(2025, 1, 7), nine,
         day(2025, 2, 1), nine},
        {"day of month moves even when already after the limit",
         task("Day of Month", day(2025, 3, 10), nine, "xxxxxxx", "....."), day(2025, 1, 1), nine,
         day(2025, 3, 11), nine},
        {"monthly from 31 January 2025", task("Monthly", day(2025, 1, 31), nine), day(2025, 1, 31),
         nine, day(2025, 3, 3), nine},
        {"monthly from 31 January 2024", task("Monthly", day(2024, 1, 31), nine), day(2024, 1, 31),
         nine, day(2024, 3, 2), nine},
        {"monthly already after the limit", task("Monthly", day(2025, 5, 5), nine), day(2025, 1, 1),
         nine, day(2025, 5, 5), nine},
        {"yearly from 29 February 2024", task("Yearly", day(2024, 2, 29), nine), day(2024, 2, 29),
         nine, day(2025, 3, 1), nine},
        {"yearly passes several years at once", task("Yearly", day(2020, 6, 1), nine),
         day(2024, 6, 1), nine, day(2025, 6, 1), nine},
        {"90 minutes past midnight",
         task("Custom", day(2025, 1, 1), at(23, 0), ".......", ".....", 90, "minute(s)"),
         day(2025, 1, 1), at(23, 30), day(2025, 1, 2), at(0, 30)},
        {"2 hours up to exactly the limit",
         task("Custom", day(2025, 1, 1), at(8, 0), ".......", ".....", 2, "hour(s)"),
         day(2025, 1, 1), at(12, 0), day(2025, 1, 1), at(12, 0)},
        {"a one-minute task a year overdue",
         task("Custom", day(2024, 1, 1), at(8, 0), ".......", ".....", 1, "Minute(s)"),
         day(2025, 1, 1), at(12, 0) + 1, day(2025, 1, 1), at(12, 1)},
        {"zero days counts as one",
         task("Custom", day(2025, 1, 1), nine, ".......", ".....", 0, "day(s)"), day(2025, 1, 5),
         nine, day(2025, 1, 6), nine},
        {"3 weeks", task("Custom", day(2025, 1, 1), nine, ".......", ".....", 3, "week(s)"),
         day(2025, 1, 1), nine, day(2025, 1, 22), nine},
        {"14 months from 15 November 2024",
         task("Custom", day(2024, 11, 15), nine, ".......", ".....", 14, "month(s)"),
         day(2024, 11, 15), nine, day(2026, 1, 15), nine},
        {"2 years", task("Custom", day(2024, 2, 29), nine, ".......", ".....", 2, "YEARS"),
         day(2024, 2, 29), nine, day(2026, 3, 1), nine},
        {"days already after the limit",
         task("Custom", day(2025, 5, 5), nine, ".......", ".....", 1, "day(s)"), day(2025, 1, 1),
         nine, day(2025, 5, 5), nine},
        {"any other schedule type is custom",
         task("Weekly", day(2025, 1, 1), nine, ".......", ".....", 7, "day(s)"), day(2025, 1, 1),
         nine, day(2025, 1, 8), nine},
        {"a task without a date starts from the limit", task("Monthly", 0, nine), day(2025, 1, 31),
         nine, day(2025, 3, 3), nine},
    };
    // Monthly and Yearly steps use the buildDate carry. 31 January plus a month is 31 February,
    // which is 3 March in 2025 or 2 March in 2024, and 29 February 2024 plus a year is 1 March
    // 2025. A limit equal to the task's moment still moves it, except in the 2-hour custom case,
    // which steps 8:00, 10:00, 12:00 and stops on the 12:00 limit. Units match regardless of case,
    // and a Weekly type is handled as custom.
    for (const AdvanceCase& c : cases) {
        SCOPED_TRACE(c.name);
        Record r = c.task;
        // Monthly and day-unit custom tasks that are already after the limit keep their date, yet
        // the Day of Month case still moves from 10 March to 11 March. A task with date 0 counts
        // from the limit date. The 1st with no weekday goes to 1 February.
        const AdvanceResult result = advanceSchedule(r, c.limitDate, c.limitTime);
        EXPECT_FALSE(result.invalidUnits);
        // Dates are compared through calendarDateOf, so a failure shows a calendar date rather
        // than a day count.
        EXPECT_EQ(calendarDateOf(static_cast<DayCount>(r.number(sch::Date))),
                  calendarDateOf(c.date));
        EXPECT_EQ(r.number(sch::Time), c.time);
        // Every repeating case must leave Completed at 0.
        EXPECT_EQ(r.number(sch::Completed), 0);
    }
}

TEST(AdvanceSchedule, OnceCompletesAndKeepsItsMoment) {
    Record r = task("Once", day(2025, 1, 1), at(9, 0));
    // A Once task is marked completed and keeps its date and time, even though they lie before the
    // limit.
    advanceSchedule(r, day(2025, 2, 1), at(10, 0));
    EXPECT_EQ(r.number(sch::Completed), 1);
    EXPECT_EQ(r.number(sch::Date), day(2025, 1, 1));
    EXPECT_EQ(r.number(sch::Time), at(9, 0));
}

TEST(AdvanceSchedule, ACountBelowOneIsStoredAsOne) {
    // A count of -4 is stored back as 1, so the hourly task steps 10:00, 11:00 and stops on the
    // 12:00 limit.
    Record r = task("Custom", day(2025, 1, 1), at(9, 0), ".......", ".....", -4, "hour(s)");
    advanceSchedule(r, day(2025, 1, 1), at(12, 0));
    EXPECT_EQ(r.number(sch::Every), 1);
    EXPECT_EQ(r.number(sch::Time), at(12, 0));
}

TEST(AdvanceSchedule, UnusableUnitsAreReportedAndTheTaskMovesPastTheLimit) {
    // An empty, unknown or partial unit is reported, and the task moves to the day after the limit
    // date, 2 March, at its own 9:00. A task already past the limit keeps its date.
    for (const char* unit : {"", "fortnight", "se"}) {
        Record r = task("Custom", day(2025, 1, 1), at(9, 0), ".......", ".....", 1, unit);
        EXPECT_TRUE(advanceSchedule(r, day(2025, 3, 1), at(12, 0)).invalidUnits) << unit;
        EXPECT_EQ(r.number(sch::Date), day(2025, 3, 2));
        EXPECT_EQ(r.number(sch::Time), at(9, 0));
    }
    Record later = task("Custom", day(2025, 6, 1), at(9, 0));
    EXPECT_TRUE(advanceSchedule(later, day(2025, 3, 1), at(12, 0)).invalidUnits);
    EXPECT_EQ(later.number(sch::Date), day(2025, 6, 1));
}

TEST(DateFitsScheduleType, WeekdaysAndOrdinalsDecide) {
    struct Case {
        const char* name;
        Record task;
        DayCount date;
        bool fits;
    };
    const Case cases[] = {
        {"once fits any date", task("Once", 0, 0), day(2025, 9, 2), true},
        {"monthly fits any date", task("Monthly", 0, 0), day(2025, 9, 2), true},
        {"custom fits any date", task("Custom", 0, 0), day(2025, 9, 2), true},
        {"ticked weekday", task("Day of Week", 0, 0, ".x....."), day(2025, 9, 1), true},
        {"unticked weekday", task("Day of Week", 0, 0, ".x....."), day(2025, 9, 2), false},
        {"no weekday ticked: nothing fits", task("Day of Week", 0, 0), day(2025, 9, 1), false},
        {"first Monday", task("Day of Month", 0, 0, ".x.....", "x...."), day(2025, 9, 1), true},
        {"second Monday is not the first", task("Day of Month", 0, 0, ".x.....", "x...."),
         day(2025, 9, 8), false},
        {"last Friday", task("Day of Month", 0, 0, ".....x.", "....x"), day(2025, 10, 31), true},
        {"Friday seven days before the end is not the last",
         task("Day of Month", 0, 0, ".....x.", "....x"), day(2025, 10, 24), false},
        {"Sunday seven days before the end of a 30-day month",
         task("Day of Month", 0, 0, "x......", "....x"), day(2025, 11, 23), false},
        {"Saturday seven days before the end of February",
         task("Day of Month", 0, 0, "......x", "....x"), day(2026, 2, 21), false},
        {"last Saturday of February", task("Day of Month", 0, 0, "......x", "....x"),
         day(2026, 2, 28), true},
        {"no ordinal: nothing fits", task("Day of Month", 0, 0, ".x.....", "....."),
         day(2025, 9, 1), false},
        {"the task's own date when given 0", task("Day of Week", day(2025, 9, 1), 0, ".x....."), 0,
         true},
    };
    // Date 0 checks the task's own date, 1 September 2025, a Monday, which is ticked.
    for (const Case& c : cases) EXPECT_EQ(dateFitsScheduleType(c.task, c.date), c.fits) << c.name;
}

}  // namespace
}  // namespace chronoly
