/*
 * Supplies the current moment from the system's local time in day-count and time-value form, and
 * moves a test clock forward or back by hundredths of a second, carrying whole days into the date.
 */
#include "runtime/clock.h"

#include <ctime>

namespace chronoly {

Moment SystemClock::now() const {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    const int year = local.tm_year + 1900;
    // Outside the supported years the moment is {0, 0}, no date and no time.
    if (year < kFirstYear || year > kLastYear) return {};
    return {dayCountOf(year, local.tm_mon + 1, local.tm_mday),
            timeValueOf(local.tm_hour, local.tm_min, local.tm_sec,
                        static_cast<int>(ts.tv_nsec / 10'000'000))};
}

void SettableClock::advance(std::int64_t hundredths) {
    // Work on hundredths since midnight (time value minus one, midnight 0).
    std::int64_t elapsed = moment_.time > 0 ? moment_.time - 1 : 0;
    elapsed += hundredths;
    // For example, 23:59:59.99 (8640000) advanced by 1 gives elapsed 8640000: one day carried and
    // time 0. A negative result borrows a day, so 00:00:00.01 moved back 2 becomes 23:59:59.99 of
    // the day before.
    std::int64_t days = elapsed / kOneDay;
    elapsed %= kOneDay;
    if (elapsed < 0) {
        elapsed += kOneDay;
        days -= 1;
    }
    moment_.date = static_cast<DayCount>(moment_.date + days);
    // Exact midnight is stored as 0, the same value as no time.
    moment_.time = elapsed == 0 ? 0 : static_cast<TimeValue>(elapsed + 1);
}

}  // namespace chronoly
