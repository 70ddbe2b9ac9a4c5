/*
 * Tests that the settable clock's advance, counted in hundredths of a second, carries across
 * midnight both ways, and that the system clock reads a plausible local moment.
 */
#include "runtime/clock.h"

#include <gtest/gtest.h>

namespace chronoly {
namespace {

TEST(SettableClock, AdvanceCarriesAcrossMidnightBothWays) {
    const DayCount day = dayCountOf(2026, 12, 31);
    // 23:59:59.00 is time value 8639901, and adding 100 runs past the day's last value.
    SettableClock clock({day, timeValueOf(23, 59, 59, 0)});
    clock.advance(100);  // to midnight exactly, which is "no time"
    EXPECT_EQ(clock.now(), (Moment{day + 1, 0}));
    clock.advance(1);
    // One hundredth after midnight is time value 2, because 0 is kept for "no time".
    EXPECT_EQ(clock.now(), (Moment{day + 1, 2}));
    clock.advance(-2);
    // Going back two hundredths from value 2 crosses midnight to the previous day's last
    // hundredth, kOneDay.
    EXPECT_EQ(clock.now(), (Moment{day, kOneDay}));
    clock.advance(3 * static_cast<std::int64_t>(kOneDay));
    EXPECT_EQ(clock.now(), (Moment{day + 3, kOneDay}));
}

TEST(SystemClock, ReadsAPlausibleLocalMoment) {
    const Moment m = SystemClock().now();
    const CalendarDate date = calendarDateOf(m.date);
    EXPECT_GE(date.year, 2024);
    // A system time is 0 for exact midnight or at most kOneDay.
    EXPECT_GE(m.time, 0);
    EXPECT_LE(m.time, kOneDay);
}

}  // namespace
}  // namespace chronoly
