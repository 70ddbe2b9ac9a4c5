#include "app/ctl/occurrences.h"

#include <cstdint>

#include "engine/recurrence.h"
#include "store/layout/tables.h"

namespace chronoly::ctl {

namespace {

// One hundredth of a second after `moment`. Time values count hundredths
// since midnight plus one, so 23:59:59.99 (8640000) is followed by the next
// day's midnight, whose value in that count is 1: a limit of 1 lets
// advanceSchedule accept an occurrence at midnight itself.
Moment oneHundredthAfter(Moment moment) {
    const std::int64_t hundredths = (moment.time > 0 ? moment.time - 1 : 0) + 1;
    return {static_cast<DayCount>(moment.date + hundredths / kOneDay),
            static_cast<TimeValue>(hundredths % kOneDay + 1)};
}

bool later(Moment a, Moment b) { return a.date > b.date || (a.date == b.date && a.time > b.time); }

}  // namespace

bool insideCalendar(DayCount date) { return calendarDateOf(date).year != 0; }

Moment momentOf(const Record& task) {
    return {static_cast<DayCount>(task.number(sch::Date)),
            static_cast<TimeValue>(task.number(sch::Time))};
}

Occurrences occurrencesOf(Record task, const std::optional<Moment>& after, int count) {
    Occurrences result;
    const bool once = scheduleTypeOf(task) == ScheduleType::Once;
    const auto advance = [&](Moment limit) {
        result.invalidUnits |= advanceSchedule(task, limit.date, limit.time).invalidUnits;
        return momentOf(task);
    };
    Moment next = momentOf(task);
    if (after && once) {
        // A task done once has nothing left after a moment past it.
        if (!later(next, *after)) return result;
    } else if (after) {
        next = advance(*after);
    }
    // The calendar ends with 9999; the rules have no dates past it.
    while (insideCalendar(next.date)) {
        result.moments.push_back(next);
        if (once || static_cast<int>(result.moments.size()) == count) break;
        const Moment limit = oneHundredthAfter(next);
        if (!insideCalendar(limit.date)) break;
        next = advance(limit);
    }
    return result;
}

}  // namespace chronoly::ctl
