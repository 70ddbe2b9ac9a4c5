/*
 * Computes schedule dates on day counts. advanceSchedule reads a task's date and time, picks a
 * rule through scheduleTypeOf, and steps with buildDate or the weekday and ordinal tests until it
 * is past the limit. It writes the result back into the same record. The weekday helpers read
 * seven adjacent fields from sch::Sunday, and the ordinal helpers read sch::Every1st through
 * sch::EveryLast. dateFitsScheduleType and firstFittingDate reuse the same tests without changing
 * the task.
 */
#include "engine/recurrence.h"

#include <cctype>
#include <string>

#include "store/layout/tables.h"

namespace chronoly {

namespace {

// Takes the first day of the following month minus one: for any date in February 2024,
// buildDate(3, 1, 2024) - 1 gives 29 February, and December rolls over to 1 January of the next
// year.
DayCount lastDayOfMonth(DayCount date) {
    const CalendarDate d = calendarDateOf(date);
    return d.month == 12 ? buildDate(1, 1, d.year + 1) - 1 : buildDate(d.month + 1, 1, d.year) - 1;
}

// One step of the weekday rule: the next day, or the next flagged weekday.
DayCount nextWeekdayStep(const Record& task, DayCount date) {
    // With no weekday ticked, every day counts; with one ticked, the loop below ends within seven
    // steps.
    if (!anyWeekday(task)) return date + 1;
    do {
        ++date;
    } while (!weekdayFlag(task, date));
    return date;
}

}  // namespace

// The seven weekday fields sit in a row starting at sch::Sunday and are indexed by weekdayOf.
bool weekdayFlag(const Record& task, DayCount date) {
    return task.number(sch::Sunday + weekdayOf(date)) != 0;
}

bool anyWeekday(const Record& task) {
    for (int f = sch::Sunday; f <= sch::Saturday; ++f) {
        if (task.number(f) != 0) return true;
    }
    return false;
}

bool anyOrdinal(const Record& task) {
    for (int f = sch::Every1st; f <= sch::EveryLast; ++f) {
        if (task.number(f) != 0) return true;
    }
    return false;
}

// The ordinal tests: the week of the month the date falls in, or the
// month's last seven days.
bool passesOrdinals(const Record& task, DayCount date) {
    const int day = calendarDateOf(date).day;
    const int week = (day - 1) / 7;  // 0 for days 1-7 ... 3 for days 22-28
    // Days 29 to 31 give week 4, which has no field of its own, so they can pass only through
    // EveryLast.
    if (week < 4 && task.number(sch::Every1st + week) != 0) return true;
    // Day 25 of a 31-day month gives untilEnd 6, so it passes through either the fourth-week field
    // or EveryLast.
    const DayCount untilEnd = lastDayOfMonth(date) - date;
    return untilEnd >= 0 && untilEnd <= 6 && task.number(sch::EveryLast) != 0;
}

std::string unitOf(const Record& task) {
    // Only the first three characters count, lowered: "Minutes" and "MIN" both give "min", and
    // text shorter than three characters matches no unit.
    std::string unit = task.rawText(sch::EveryType).substr(0, 3);
    for (char& c : unit) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return unit;
}

DayCount buildDate(int month, int day, int year) {
    // Months carry first, then days, one month at a time against the length of each month reached:
    // buildDate(13, 31, 2024) is 31 January 2025, and buildDate(1, 60, 2025) is 1 March 2025.
    while (month > 12) {
        month -= 12;
        ++year;
    }
    while (day > daysInMonth(month, year)) {
        day -= daysInMonth(month, year);
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    return dayCountOf(year, month, day);
}

ScheduleType scheduleTypeOf(const Record& task) {
    const std::string type = task.text(sch::ScheduleType);
    if (type == "Once") return ScheduleType::Once;
    if (type == "Monthly") return ScheduleType::Monthly;
    if (type == "Yearly") return ScheduleType::Yearly;
    if (type == "Day of Week") return ScheduleType::DayOfWeek;
    if (type == "Day of Month") return ScheduleType::DayOfMonth;
    return ScheduleType::Custom;
}

AdvanceResult advanceSchedule(Record& task, DayCount limitDate, TimeValue limitTime) {
    DayCount date = static_cast<DayCount>(task.number(sch::Date));
    TimeValue time = static_cast<TimeValue>(task.number(sch::Time));
    AdvanceResult result;
    const ScheduleType type = scheduleTypeOf(task);
    // A task without a real date (none, or one before the calendar starts)
    // steps from the limit instead: stepping up from day 0 by minutes would
    // take a hundred million steps, and calendar steps have no month to
    // start from.
    if (type != ScheduleType::Once && calendarDateOf(date).year == 0) date = limitDate;
    switch (type) {
        // Once writes no new date or time; the scheduler erases a completed task when it records
        // the occurrence.
        case ScheduleType::Once:
            task.setFlag(sch::Completed, true);
            return result;
        case ScheduleType::Monthly:
            // These calendar rules compare dates only, so the result always falls on a later day
            // than the limit with the time unchanged. An overflowing day is not kept: 31 January
            // 2025 steps to 3 March, then to 3 April.
            while (date <= limitDate) {
                const CalendarDate d = calendarDateOf(date);
                date = d.month == 12 ? buildDate(1, d.day, d.year + 1)
                                     : buildDate(d.month + 1, d.day, d.year);
            }
            break;
        case ScheduleType::Yearly:
            while (date <= limitDate) {
                const CalendarDate d = calendarDateOf(date);
                date = buildDate(d.month, d.day, d.year + 1);
            }
            break;
        case ScheduleType::DayOfWeek:
            while (date <= limitDate) date = nextWeekdayStep(task, date);
            break;
        case ScheduleType::DayOfMonth:
            // Steps at least once, even from a date already past the limit; past the limit it
            // keeps stepping by weekday until the ordinal tests pass, when any ordinal is ticked.
            for (;;) {
                date = nextWeekdayStep(task, date);
                if (date <= limitDate) continue;
                if (!anyOrdinal(task) || passesOrdinals(task, date)) break;
            }
            break;
        case ScheduleType::Custom: {
            std::int64_t every = task.number(sch::Every);
            // A count of 0 would leave every stepping loop below standing still, so it is raised
            // to 1 and stored.
            if (every < 1) {
                every = 1;
                task.setNumber(sch::Every, 1);
            }
            const std::string unit = unitOf(task);
            if (unit == "min" || unit == "hou") {
                // Minute and hour steps carry whole days into the date and stop at the first step
                // not before the limit moment; a task reset to the limit date starts from its old
                // time of day.
                const std::int64_t step = every * (unit == "min" ? kOneMinute : kOneHour);
                std::int64_t t = time;
                while (date < limitDate || (date == limitDate && t < limitTime)) {
                    t += step;
                    while (t > kOneDay) {
                        t -= kOneDay;
                        ++date;
                    }
                }
                time = static_cast<TimeValue>(t);
            } else if (unit == "day" || unit == "wee") {
                // Weeks are seven-day steps; the sum runs in 64 bits and is narrowed to DayCount
                // only at the end.
                const std::int64_t step = every * (unit == "day" ? 1 : 7);
                std::int64_t d = date;
                while (d <= limitDate) d += step;
                date = static_cast<DayCount>(d);
            } else if (unit == "mon") {
                while (date <= limitDate) {
                    const CalendarDate d = calendarDateOf(date);
                    date = buildDate(d.month + static_cast<int>(every), d.day, d.year);
                }
            } else if (unit == "yea") {
                while (date <= limitDate) {
                    const CalendarDate d = calendarDateOf(date);
                    date = buildDate(d.month, d.day, d.year + static_cast<int>(every));
                }
            } else {
                // Unknown units move the task just past the limit date, so it does not come due
                // again at once.
                result.invalidUnits = true;
                if (date <= limitDate) date = limitDate + 1;
            }
            break;
        }
    }
    task.setNumber(sch::Date, date);
    task.setNumber(sch::Time, time);
    return result;
}

bool dateFitsScheduleType(const Record& task, DayCount date) {
    if (date == 0) date = static_cast<DayCount>(task.number(sch::Date));
    switch (scheduleTypeOf(task)) {
        case ScheduleType::DayOfWeek:
            return weekdayFlag(task, date);
        case ScheduleType::DayOfMonth:
            return weekdayFlag(task, date) && passesOrdinals(task, date);
        // Once, Monthly, Yearly and Custom place no weekday condition on the date.
        default:
            return true;
    }
}

DayCount firstFittingDate(const Record& task, DayCount from) {
    // Every weekday and ordinal comes round within a year.
    constexpr DayCount kSearchedDays = 366;
    // Scans from `from` itself over 366 days; a Day of Month task without a ticked weekday also
    // gives 0, since its test needs weekdayFlag as well.
    for (DayCount date = from; date < from + kSearchedDays; ++date) {
        if (dateFitsScheduleType(task, date)) return date;
    }
    return 0;
}

}  // namespace chronoly
