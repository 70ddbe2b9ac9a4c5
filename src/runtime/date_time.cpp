/*
 * Converts calendar dates to and from day counts and clock times to and from time values, as the
 * stored files hold them. Dates use a closed formula with a correction for 1900, and the reverse
 * estimates the year and then settles it by stepping with that formula.
 */
#include "runtime/date_time.h"

#include <array>

namespace chronoly {

namespace {

// Days before each month in a common year.
constexpr std::array<int, 12> kDaysBeforeMonth = {0,   31,  59,  90,  120, 151,
                                                  181, 212, 243, 273, 304, 334};
constexpr std::array<int, 12> kDaysInMonth = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

}  // namespace

bool isLeapYear(int year) { return year % 4 == 0 && year != 1900; }

int daysInMonth(int month, int year) {
    if (month < 1 || month > 12) return 0;
    if (month == 2 && isLeapYear(year)) return 29;
    return kDaysInMonth[month - 1];
}

bool isValidCalendarDate(int year, int month, int day) {
    return year >= kFirstYear && year <= kLastYear && day >= 1 && day <= daysInMonth(month, year);
}

DayCount dayCountOf(int year, int month, int day) {
    DayCount count = (year - 1801) * 1461 / 4 + kDaysBeforeMonth[month - 1] + day + 3;
    if (year > 1900) count -= 1;
    if (month > 2 && isLeapYear(year)) count += 1;
    return count;
}

CalendarDate calendarDateOf(DayCount days) {
    if (days <= 0 || days > dayCountOf(kLastYear, 12, 31)) return {};
    int year = kFirstYear + static_cast<int>((static_cast<std::int64_t>(days) - 4) * 4 / 1461);
    // The estimate is at most a year off around 1900; settle it exactly.
    while (year < kLastYear && dayCountOf(year + 1, 1, 1) <= days) ++year;
    while (year > kFirstYear && dayCountOf(year, 1, 1) > days) --year;
    // Counts 1 to 3 estimate to 1801 but fall before its 1 January, which is 4.
    if (days < dayCountOf(year, 1, 1)) return {};  // before 1 January 1801
    int month = 12;
    while (month > 1 && dayCountOf(year, month, 1) > days) --month;
    return {year, month, days - dayCountOf(year, month, 1) + 1};
}

// The second modulo keeps negative counts in range; -1 gives 6, and 4 (1 January 1801) gives
// Thursday.
int weekdayOf(DayCount days) { return ((days % 7) + 7) % 7; }

TimeValue timeValueOf(int hour, int minute, int second, int hundredth) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        hundredth < 0 || hundredth > 99) {
        return -1;
    }
    if (hour == 0 && minute == 0 && second == 0 && hundredth == 0) return 0;
    // For example, 12:30:00.00 gives 4320000 + 180000 + 1 = 4500001.
    return hour * kOneHour + minute * kOneMinute + second * kHundredthsPerSecond + hundredth + 1;
}

ClockTime clockTimeOf(TimeValue time) {
    // kOneDay itself is allowed and gives 23:59:59.99.
    if (time <= 0 || time > kOneDay) return {};
    int rest = time - 1;
    ClockTime parts;
    parts.hour = rest / kOneHour;
    rest %= kOneHour;
    parts.minute = rest / kOneMinute;
    rest %= kOneMinute;
    parts.second = rest / kHundredthsPerSecond;
    parts.hundredth = rest % kHundredthsPerSecond;
    return parts;
}

}  // namespace chronoly
