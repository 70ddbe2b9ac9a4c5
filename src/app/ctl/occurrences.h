#pragma once
// The occurrences of a task as the scheduler would perform them, each
// performed when due: what `next` lists and what `export` hands to other
// calendars.

#include <optional>
#include <vector>

#include "runtime/date_time.h"
#include "store/layout/record.h"

namespace chronoly::ctl {

// Whether the day count is a date of the calendar (1801 to 9999).
bool insideCalendar(DayCount date);

// The task's next date and time.
Moment momentOf(const Record& task);

struct Occurrences {
    std::vector<Moment> moments;
    bool invalidUnits = false;  // the rules met custom units they do not know
};

// Up to `count` occurrences, worked out on a copy of the task: from its
// next date, or the first the schedule gives after `after`. A "Once" task
// has one at most; none past the end of the calendar.
Occurrences occurrencesOf(Record task, const std::optional<Moment>& after, int count);

}  // namespace chronoly::ctl
