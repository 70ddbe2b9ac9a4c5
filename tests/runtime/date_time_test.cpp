/*
 * Tests the conversions between calendar dates and day counts, weekdays, and time values. In day
 * counts, 1 January 1801 is 4 and 0 means no date, and only dates from 1801 to 9999 convert. A
 * time value is hundredths of a second since midnight plus one, with 0 meaning no time and -1
 * marking parts out of range.
 */
#include "runtime/date_time.h"

#include <gtest/gtest.h>

namespace chronoly {
namespace {

// A calendar date and the day count it must convert to and from.
struct DateCase {
    int year, month, day;
    DayCount count;
};

// Day counts fixed by the stored files.
constexpr DateCase kKnownDates[] = {
    {1801, 1, 1, 4},        // the first day of the calendar
    {1801, 12, 31, 368},    //
    {1804, 2, 29, 1158},    // first leap day
    {1804, 3, 1, 1159},     //
    {1899, 12, 31, 36162},  //
    {1900, 1, 1, 36163},    //
    {1900, 2, 28, 36221},   // 1900 is not a leap year ...
    {1900, 3, 1, 36222},    // ... so 1 March follows 28 February
    {1900, 12, 31, 36527},  //
    {1901, 1, 1, 36528},    //
    {2000, 2, 29, 72746},   // 2000 is a leap year
    {2000, 3, 1, 72747},    //
    {2026, 12, 12, 82529},  //
    {2100, 2, 29, 109271},  // and so is 2100, by the same rule
    {2100, 3, 1, 109272},   //
};

TEST(DayCount, KnownDatesBothWays) {
    for (const auto& c : kKnownDates) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        EXPECT_TRUE(isValidCalendarDate(c.year, c.month, c.day));
        EXPECT_EQ(dayCountOf(c.year, c.month, c.day), c.count);
        EXPECT_EQ(calendarDateOf(c.count), (CalendarDate{c.year, c.month, c.day}));
    }
}

TEST(DayCount, EveryDayFrom1801To2200RoundTripsAndIsConsecutive) {
    // Counting starts at 4, the first day of the calendar. Every date up to 2200 must be exactly
    // one more than the day before, with no gaps or repeats.
    DayCount expected = 4;
    for (int year = 1801; year <= 2200; ++year) {
        for (int month = 1; month <= 12; ++month) {
            for (int day = 1; day <= daysInMonth(month, year); ++day) {
                ASSERT_EQ(dayCountOf(year, month, day), expected)
                    << year << "-" << month << "-" << day;
                ASSERT_EQ(calendarDateOf(expected), (CalendarDate{year, month, day}));
                ++expected;
            }
        }
    }
}

TEST(DayCount, ImpossibleDatesAreInvalid) {
    EXPECT_FALSE(isValidCalendarDate(1900, 2, 29));
    EXPECT_FALSE(isValidCalendarDate(2025, 2, 29));
    EXPECT_FALSE(isValidCalendarDate(2025, 4, 31));
    EXPECT_FALSE(isValidCalendarDate(2025, 13, 1));
    EXPECT_FALSE(isValidCalendarDate(2025, 0, 1));
    EXPECT_FALSE(isValidCalendarDate(2025, 1, 0));
    // Years outside 1801 to 9999 are invalid, as are months outside 1 to 12 and day 0.
    EXPECT_FALSE(isValidCalendarDate(1800, 12, 31));
    EXPECT_FALSE(isValidCalendarDate(10000, 1, 1));
}

TEST(DayCount, NoDateAndOutOfRangeCountsHaveNoCalendarDate) {
    // No date, counts below 4 and counts past 31 December 9999 all give the default CalendarDate.
    EXPECT_EQ(calendarDateOf(0), CalendarDate{});
    EXPECT_EQ(calendarDateOf(-5), CalendarDate{});
    EXPECT_EQ(calendarDateOf(3), CalendarDate{});  // 31 December 1800
    EXPECT_EQ(calendarDateOf(dayCountOf(9999, 12, 31) + 1), CalendarDate{});
}

TEST(Weekday, MultiplesOfSevenAreSundays) {
    // Weekdays run from 0 for Sunday to 6 for Saturday. 7 and every multiple of it are Sundays,
    // and -1 wraps to 6 rather than going negative.
    EXPECT_EQ(weekdayOf(4), 4);  // 1 January 1801 was a Thursday
    for (DayCount d : {7, 14, 36526, 82180}) EXPECT_EQ(weekdayOf(d), 0) << d;
    EXPECT_EQ(weekdayOf(dayCountOf(2026, 12, 12)), 6);  // a Saturday
    EXPECT_EQ(weekdayOf(-1), 6);
}

struct TimeCase {
    int h, m, s, c;
    TimeValue value;
};

// For example, 12:30:15.50 is (750 × 60 + 15) × 100 + 50 = 4501550 hundredths, plus one, giving
// 4501551.
constexpr TimeCase kTimes[] = {
    {0, 0, 0, 0, 0},            // midnight exactly is "no time"
    {0, 0, 0, 1, 2},            //
    {0, 1, 0, 0, 6001},         //
    {1, 0, 0, 0, 360001},       //
    {12, 30, 15, 50, 4501551},  //
    {23, 59, 59, 99, 8640000},  // the last hundredth of the day
    {24, 0, 0, 0, -1},          // parts out of range
    {-1, 0, 0, 0, -1},          //
    {0, 60, 0, 0, -1},          //
    {0, 0, 60, 0, -1},          //
    {0, 0, 0, 100, -1},         //
    {0, 0, -1, 0, -1},          //
};

TEST(TimeValue, FromParts) {
    for (const auto& c : kTimes) {
        EXPECT_EQ(timeValueOf(c.h, c.m, c.s, c.c), c.value)
            << c.h << ":" << c.m << ":" << c.s << "." << c.c;
    }
}

TEST(TimeValue, ToPartsRoundTrips) {
    for (const auto& c : kTimes) {
        // No time (0) and invalid parts (-1) have no parts to round-trip, so they are skipped.
        if (c.value <= 0) continue;
        EXPECT_EQ(clockTimeOf(c.value), (ClockTime{c.h, c.m, c.s, c.c})) << c.value;
    }
    EXPECT_EQ(clockTimeOf(0), ClockTime{});
    // kOneDay + 1 is past the last hundredth of the day, so it has no clock time.
    EXPECT_EQ(clockTimeOf(kOneDay + 1), ClockTime{});
}

}  // namespace
}  // namespace chronoly
