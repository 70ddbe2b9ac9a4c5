#pragma once
// Dates and times as the record files store them.
//
// A DayCount is the number of days since 28 December 1800 (1 January 1801 is
// 4); 0 means "no date". The weekday is the count modulo 7, 0 being Sunday.
//
// A TimeValue is hundredths of a second since midnight plus one (00:00:00.01
// is 2, 23:59:59.99 is 8640000); 0 means "no time". Midnight exactly is
// therefore indistinguishable from "no time", which the stored files rely on.
//
// The day count follows a fixed formula rather than the proleptic Gregorian
// calendar: 1900 is not a leap year, but every other year divisible by four
// is, 2100 included. Stored files depend on these exact numbers.

#include <cstdint>

namespace chronoly {

using DayCount = std::int32_t;
using TimeValue = std::int32_t;

inline constexpr TimeValue kHundredthsPerSecond = 100;
inline constexpr TimeValue kOneMinute = 6000;
inline constexpr TimeValue kOneHour = 360000;
inline constexpr TimeValue kOneDay = 8640000;

inline constexpr int kFirstYear = 1801;
inline constexpr int kLastYear = 9999;

struct CalendarDate {
    int year = 0;
    int month = 0;
    int day = 0;
    friend bool operator==(const CalendarDate&, const CalendarDate&) = default;
};

struct ClockTime {
    int hour = 0;
    int minute = 0;
    int second = 0;
    int hundredth = 0;
    friend bool operator==(const ClockTime&, const ClockTime&) = default;
};

// A date and a time read together, so that the two never straddle midnight.
struct Moment {
    DayCount date = 0;
    TimeValue time = 0;
    friend bool operator==(const Moment&, const Moment&) = default;
};

// Leap years of the day-count calendar: divisible by four, except 1900.
bool isLeapYear(int year);
// Days in `month` (1..12) of `year`; 0 for a month out of range.
int daysInMonth(int month, int year);
bool isValidCalendarDate(int year, int month, int day);

// The day count of a calendar date by the stored-file formula.
// REQUIRES: 1 <= month <= 12 and kFirstYear <= year <= kLastYear. The day is
// not checked, so day 0 or 32 simply lands before or after the month.
DayCount dayCountOf(int year, int month, int day);

// The calendar date of a day count; {0, 0, 0} for counts <= 0 or beyond
// 31 December kLastYear.
CalendarDate calendarDateOf(DayCount days);

// 0 for Sunday ... 6 for Saturday; also defined for counts <= 0.
int weekdayOf(DayCount days);

// h*360000 + m*6000 + s*100 + c + 1; all four zero gives 0 and any part out
// of range (h 0..23, m and s 0..59, c 0..99) gives -1.
TimeValue timeValueOf(int hour, int minute, int second, int hundredth);

// The parts of a time value; a value <= 0 or past the end of the day gives
// all zero.
ClockTime clockTimeOf(TimeValue time);

}  // namespace chronoly
