#pragma once
// Dates and times as chronolyctl reads and writes them: ISO 8601 forms,
// never the desktop's display pictures, so that scripts meet one spelling
// whatever the user's settings.

#include <optional>
#include <string>
#include <string_view>

#include "runtime/date_time.h"

namespace chronoly::ctl {

// "2025-03-10": four, two and two digits naming a real day of the years
// 1801 to 9999; nullopt for anything else.
std::optional<DayCount> parseIsoDate(std::string_view text);

// "9:05", "09:05:30" or "09:05:30.25" (hours 0-23, minutes and seconds
// 0-59, hundredths 00-99); nullopt for anything else. Midnight exactly gives
// 0, the value that also means "no time", as every conversion does.
std::optional<TimeValue> parseIsoTime(std::string_view text);

// A date, optionally followed by a blank or a 'T' and a time.
std::optional<Moment> parseIsoMoment(std::string_view text);

// "2025-03-10"; empty for 0 and for a count outside the calendar.
std::string isoDate(DayCount date);

// "09:05:30", or "23:59:54.99" when the hundredths are not zero; empty for
// 0 and for values outside the day.
std::string isoTime(TimeValue time);

// "Monday" for a day count that falls on a Monday.
std::string_view weekdayName(DayCount date);

}  // namespace chronoly::ctl
