#pragma once
// The schedule form (UpdateSchedule): one task on five tabs, "&Task",
// "&Command", "&Message", "&When" and "&Advanced", with "&OK" and "Cancel"
// below. "&Command" and "&Message" are shown as the task type says.
//
// Opened window-modal over its caller and awaited:
//
//   const FormResponse response =
//       co_await runUpdateSchedule(this, parts, FormRequest::Insert, blank, shownDay);

#include <QCoroTask>

#include "app/desktop/schedule/task_dialog.h"
#include "runtime/date_time.h"

class QTabWidget;

namespace chronoly {

inline constexpr const char* kUpdateScheduleSection = "UpdateSchedule";

// `task` is the task to change or delete, or for an insert the record the
// new task starts from (usually blank). A new task's next date is
// `shownDay`, the day a browser shows, or today when that is 0. When the
// form completes, `left` (if given) receives the task as it was saved, for
// the browser to show it.
QCoro::Task<FormResponse> runUpdateSchedule(QWidget* parent, TaskWindowParts parts,
                                            FormRequest request, Record task, DayCount shownDay = 0,
                                            Record* left = nullptr);

class ScheduleForm final : public TaskDialog {
    Q_OBJECT
public:
    ScheduleForm(QWidget* parent, TaskWindowParts parts, FormRequest request, Record task);
    void focusFirst() override;

private:
    void showTabs(const TaskTypeView& view);

    QTabWidget* tabs_ = nullptr;
    TaskPages pages_;
};

}  // namespace chronoly
