#pragma once
// What both schedule browsers share: a list of Schedule records whose
// "&Add", "&Change" and "&Delete" go through the schedule form, and the
// list read again on the task the form left.

#include "app/desktop/schedule/browser_parts.h"
#include "app/desktop/widgets/list_window.h"

namespace chronoly {

class TaskListWindow : public ListWindow {
    Q_OBJECT
public:
    TaskListWindow(QWidget* parent, BrowserParts parts, const char* section);

protected:
    // The form for `request`: an insert starts from `newTask` with the next
    // date `shownDay`; a change or delete takes the highlighted task as
    // stored now.
    Task<void> editTask(FormRequest request, Record newTask, DayCount shownDay);

    BrowserParts parts_;
};

}  // namespace chronoly
