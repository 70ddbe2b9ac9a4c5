#pragma once
// What a new task starts with in each window that adds tasks, and how the
// special event is made from the task it copies.

#include "runtime/date_time.h"
#include "store/layout/record.h"

namespace chronoly {

enum class TaskWindow { Form, MessageWizard, ProgramWizard, TaskWizard };

// The category every wizard's new task starts in; it is added to the
// Categories table when missing.
inline constexpr const char* kDefaultCategory = "General";

// Sets the defaults of a new task in `window`, in their order, on the
// primed record: the next date is `shownDay` for the form when a browser
// shows one (0 when none), today otherwise; the time is now; every day of
// the week and the last week of the month; warn when missed; every 1
// hour(s); the task type the window stands for ("Both" for the form and the
// generic wizard); the wizards also the category "General".
void applyInsertDefaults(Record& task, TaskWindow window, Moment now, DayCount shownDay = 0);

// The special event: `primed` (the placeholder reserved for it, whose ID
// and origin it keeps) takes every field and the message of `source`, and
// becomes an enabled "Once" task not yet warned of.
void makeSpecialEvent(Record& primed, const Record& source);

}  // namespace chronoly
