#pragma once
// The schedule as an iCalendar file (RFC 5545), for the calendar programs
// people already use: one event per enabled task whose recurrence expands
// to exactly the occurrences `chronolyctl next` lists.
//
// Where no rule expresses Chronoly's own steps from the start (a first date
// that is not one of the task's weekdays, a monthly task on the 31st that
// spills into the next month), the event's rule starts with the first
// occurrence from which it holds, and the occurrences before it are listed
// as RDATE. Times are the floating local times Chronoly works in.
//
// Chronoly's calendar counts every fourth year as a leap year (1900 aside):
// from March 2100 on its dates are not the Gregorian ones a calendar
// program expands, so the two agree up to then.

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/date_time.h"
#include "store/layout/record.h"

namespace chronoly::ctl {

struct EventRecurrence {
    Moment start;                // DTSTART
    std::string rule;            // RRULE's value; empty for none
    std::vector<Moment> extras;  // RDATE: occurrences before the rule holds
    bool invalidUnits = false;   // the task's custom units are none of the six
};

// The recurrence of an enabled task with a date.
EventRecurrence eventRecurrence(const Record& task);

struct CalendarSource {
    std::string folder;  // where the schedule is kept: part of each event's UID
    std::time_t stamp;   // when the file is made (DTSTAMP)
};

// The whole VCALENDAR, lines ended with CRLF and folded at 75 octets.
std::string calendarText(const std::vector<Record>& tasks, const CalendarSource& source);

// `text` escaped for a TEXT value: backslash, semicolon, comma and line
// breaks; record texts that are not UTF-8 are read as Latin-1.
std::string calendarTextValue(std::string_view text);

// `line` folded as RFC 5545 wants: at most 75 octets a line, never inside
// a UTF-8 sequence, each continuation starting with a blank; CRLF after.
std::string foldedLine(std::string_view line);

}  // namespace chronoly::ctl
