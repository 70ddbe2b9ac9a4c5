#include "app/ctl/icalendar.h"

#include <cstdint>
#include <cstdio>

#include "app/ctl/occurrences.h"
#include "engine/recurrence.h"
#include "runtime/text.h"
#include "store/layout/tables.h"

namespace chronoly::ctl {

namespace {

// Enough to pass every irregular start: a monthly task on the 31st settles
// within a year, a yearly one on 29 February at once in Chronoly's calendar.
constexpr int kOccurrencesLookedAt = 1000;
constexpr std::size_t kFoldOctets = 75;
constexpr const char* kWeekdays[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
constexpr const char* kUntil = ";UNTIL=99991231T235959";

std::string byDay(const Record& task) {
    std::string days;
    for (int d = 0; d < 7; ++d) {
        if (task.number(sch::Sunday + d) == 0) continue;
        days += days.empty() ? "" : ",";
        days += kWeekdays[d];
    }
    return days;
}

// The days of the month the ordinal flags allow: 1-7 for "1st" ... 22-28
// for "4th", the last seven (-1 to -7) for "Last".
std::string byMonthDay(const Record& task) {
    std::string days;
    const auto add = [&days](int day) {
        days += days.empty() ? "" : ",";
        days += std::to_string(day);
    };
    for (int week = 0; week < 4; ++week) {
        if (task.number(sch::Every1st + week) == 0) continue;
        for (int day = 1; day <= 7; ++day) add(week * 7 + day);
    }
    if (task.number(sch::EveryLast) != 0) {
        for (int day = -1; day >= -7; --day) add(day);
    }
    return days;
}

// The rule that holds once the task's steps have become regular, and from
// which occurrence on, given all of them.
struct Regular {
    std::string rule;
    std::size_t from = 0;
};

// Weekday rules hold from the first occurrence that fits them.
template <typename Fits>
std::size_t firstFitting(const std::vector<Moment>& moments, Fits fits) {
    for (std::size_t i = 0; i < moments.size(); ++i) {
        if (fits(moments[i].date)) return i;
    }
    return moments.size();
}

// Calendar steps hold once the day of the month (and for years the month)
// no longer changes: before that, a day the month lacks spilled over.
std::size_t firstSettled(const std::vector<Moment>& moments, bool monthToo) {
    std::size_t from = moments.size();
    while (from > 0) {
        const CalendarDate before = calendarDateOf(moments[from - 1].date);
        const CalendarDate last = calendarDateOf(moments.back().date);
        if (before.day != last.day || (monthToo && before.month != last.month)) break;
        --from;
    }
    return from;
}

Regular regularPart(const Record& task, const std::vector<Moment>& moments) {
    const std::string every = std::to_string(std::max<std::int64_t>(1, task.number(sch::Every)));
    const bool weekdays = anyWeekday(task);
    const auto weekdayRule = [&]() -> Regular {
        if (!weekdays) return {"FREQ=DAILY", 0};
        return {"FREQ=WEEKLY;BYDAY=" + byDay(task),
                firstFitting(moments, [&](DayCount d) { return weekdayFlag(task, d); })};
    };
    switch (scheduleTypeOf(task)) {
        case ScheduleType::Once:
            return {"", moments.size()};
        case ScheduleType::DayOfWeek:
            return weekdayRule();
        case ScheduleType::DayOfMonth: {
            if (!anyOrdinal(task)) return weekdayRule();
            std::string rule = "FREQ=MONTHLY;BYMONTHDAY=" + byMonthDay(task);
            if (weekdays) rule += ";BYDAY=" + byDay(task);
            return {rule, firstFitting(moments, [&](DayCount d) {
                        return (!weekdays || weekdayFlag(task, d)) && passesOrdinals(task, d);
                    })};
        }
        case ScheduleType::Monthly:
            return {"FREQ=MONTHLY", firstSettled(moments, false)};
        case ScheduleType::Yearly:
            return {"FREQ=YEARLY", firstSettled(moments, true)};
        case ScheduleType::Custom:
            break;
    }
    const std::string unit = unitOf(task);
    if (unit == "min") return {"FREQ=MINUTELY;INTERVAL=" + every, 0};
    if (unit == "hou") return {"FREQ=HOURLY;INTERVAL=" + every, 0};
    if (unit == "wee") return {"FREQ=WEEKLY;INTERVAL=" + every, 0};
    if (unit == "mon") return {"FREQ=MONTHLY;INTERVAL=" + every, firstSettled(moments, false)};
    if (unit == "yea") return {"FREQ=YEARLY;INTERVAL=" + every, firstSettled(moments, true)};
    // Days, and units the rules do not know, which move the task on by one
    // day each time.
    return {"FREQ=DAILY;INTERVAL=" + (unit == "day" ? every : std::string("1")), 0};
}

std::string dateTimeValue(Moment moment) {
    const CalendarDate d = calendarDateOf(moment.date);
    const ClockTime t = moment.time > 0 ? clockTimeOf(moment.time) : ClockTime{};
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02d", d.year, d.month, d.day, t.hour,
                  t.minute, t.second);
    return text;
}

std::string utcStamp(std::time_t stamp) {
    std::tm utc{};
    ::gmtime_r(&stamp, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

// FNV-1a: a short, stable name for the folder in each UID, so that the
// tasks of two folders stay apart in one calendar.
std::string folderTag(std::string_view folder) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : folder) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

void appendEvent(std::string& out, const Record& task, const CalendarSource& source) {
    const EventRecurrence recurrence = eventRecurrence(task);
    const auto line = [&out](std::string_view text) { out += foldedLine(text); };
    const std::string id = std::to_string(task.number(sch::Id));
    line("BEGIN:VEVENT");
    line("UID:task-" + id + "-" + folderTag(source.folder) + "@chronoly");
    line("DTSTAMP:" + utcStamp(source.stamp));
    line("DTSTART:" + dateTimeValue(recurrence.start));
    if (!recurrence.rule.empty()) line("RRULE:" + recurrence.rule);
    if (!recurrence.extras.empty()) {
        std::string dates;
        for (const Moment& m : recurrence.extras) {
            dates += dates.empty() ? "" : ",";
            dates += dateTimeValue(m);
        }
        line("RDATE:" + dates);
    }
    const std::string description = task.text(sch::Description);
    line("SUMMARY:" + calendarTextValue(description.empty() ? "Chronoly task " + id : description));
    std::string details = "Task " + id + ": " + task.text(sch::TaskType);
    const std::string command = task.text(sch::Command);
    if (!command.empty()) details += "\nRuns: " + command;
    const std::string message = trimRight(task.memo(sch::MessageMemo));
    if (!message.empty()) details += "\nMessage: " + message;
    line("DESCRIPTION:" + calendarTextValue(details));
    const std::string category = task.text(sch::Category);
    if (!category.empty()) line("CATEGORIES:" + calendarTextValue(category));
    line("END:VEVENT");
}

}  // namespace

EventRecurrence eventRecurrence(const Record& task) {
    const Occurrences found = occurrencesOf(task, std::nullopt, kOccurrencesLookedAt);
    EventRecurrence result;
    result.invalidUnits = found.invalidUnits;
    const std::vector<Moment>& moments = found.moments;
    if (moments.empty()) return result;
    Regular regular = regularPart(task, moments);
    // All of them were looked at and none settled: the list is the whole
    // schedule (it reached the end of the calendar) or as far as it goes.
    if (regular.from >= moments.size()) {
        result.start = moments.front();
        result.extras.assign(moments.begin() + 1, moments.end());
        return result;
    }
    result.start = moments[regular.from];
    result.rule = regular.rule + kUntil;
    result.extras.assign(moments.begin(), moments.begin() + static_cast<long>(regular.from));
    return result;
}

std::string calendarTextValue(std::string_view text) {
    std::string escaped;
    for (const char c : asUtf8(text)) {
        switch (c) {
            case '\\':
                escaped += "\\\\";
                break;
            case ';':
                escaped += "\\;";
                break;
            case ',':
                escaped += "\\,";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\r':
                break;
            default:
                // Other control characters are not allowed in a TEXT value.
                if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') escaped += c;
        }
    }
    return escaped;
}

std::string foldedLine(std::string_view line) {
    std::string out;
    std::size_t room = kFoldOctets;
    while (!line.empty()) {
        const std::size_t n = std::max<std::size_t>(1, utf8SequenceLength(line));
        if (n > room) {
            out += "\r\n ";
            room = kFoldOctets - 1;
        }
        out.append(line.substr(0, n));
        line.remove_prefix(n);
        room -= n;
    }
    return out + "\r\n";
}

std::string calendarText(const std::vector<Record>& tasks, const CalendarSource& source) {
    std::string out;
    out += foldedLine("BEGIN:VCALENDAR");
    out += foldedLine("VERSION:2.0");
    out += foldedLine("PRODID:-//Chronoly//chronolyctl export//EN");
    out += foldedLine("CALSCALE:GREGORIAN");
    out += foldedLine("X-WR-CALNAME:Chronoly");
    for (const Record& task : tasks) appendEvent(out, task, source);
    out += foldedLine("END:VCALENDAR");
    return out;
}

}  // namespace chronoly::ctl
