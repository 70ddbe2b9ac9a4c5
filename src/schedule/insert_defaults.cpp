/*
 * Fills a new task's fields according to the window that adds it, and turns a placeholder into the
 * special event. taskTypeOf maps each window to its task type. applyInsertDefaults writes every
 * default on the primed record. makeSpecialEvent overwrites the placeholder with the source but
 * keeps the placeholder's ID and origin.
 */
#include "schedule/insert_defaults.h"

#include "schedule/task_rules.h"
#include "store/layout/tables.h"

namespace chronoly {

namespace {

std::string_view taskTypeOf(TaskWindow window) {
    switch (window) {
        case TaskWindow::MessageWizard:
            return kDisplayMessage;
        case TaskWindow::ProgramWizard:
            return kRunProgram;
        case TaskWindow::Form:
        case TaskWindow::TaskWizard:
            break;
    }
    // Form and TaskWizard break out of the switch and get kBothTypes, as does any value outside
    // the enum.
    return kBothTypes;
}

}  // namespace

void applyInsertDefaults(Record& task, TaskWindow window, Moment now, DayCount shownDay) {
    // shownDay counts only for the form. A wizard starts on today even when a day is shown.
    const bool fromBrowser = window == TaskWindow::Form && shownDay != 0;
    task.setNumber(sch::Date, fromBrowser ? shownDay : now.date);
    task.setNumber(sch::Time, now.time);
    task.setText(sch::ScheduleType, "Day of Week");
    task.setFlag(sch::EveryLast, true);
    for (int day = sch::Sunday; day <= sch::Saturday; ++day) task.setFlag(day, true);
    task.setFlag(sch::Warn, true);
    task.setText(sch::TaskType, taskTypeOf(window));
    task.setNumber(sch::Every, 1);
    task.setText(sch::EveryType, "hour(s)");
    // The form keeps whatever category the primed record brings, for example one set by a category
    // browser.
    if (window != TaskWindow::Form) task.setText(sch::Category, kDefaultCategory);
}

void makeSpecialEvent(Record& primed, const Record& source) {
    // The ID and origin are read before the whole-record assignment overwrites them.
    const auto id = primed.number(sch::Id);
    const auto origin = primed.origin();
    primed = source;
    primed.setOrigin(origin);
    primed.setNumber(sch::Id, id);
    primed.setText(sch::ScheduleType, "Once");
    primed.setFlag(sch::Disabled, false);
    primed.setFlag(sch::AdvanceWarned, false);
}

}  // namespace chronoly
