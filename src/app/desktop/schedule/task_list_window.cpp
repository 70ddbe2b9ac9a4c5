/*
 * Opens the schedule form from a schedule list and then rereads the list. editTask() chooses the
 * record, awaits runUpdateSchedule, and gives formReturned the response together with the position
 * of the task the form ended on.
 */
#include "app/desktop/schedule/task_list_window.h"

#include "app/desktop/schedule/schedule_form.h"

namespace chronoly {

TaskListWindow::TaskListWindow(QWidget* parent, BrowserParts parts, const char* section)
    : ListWindow(parent, parts.task.store, parts.task.store.schedule(), section),
      parts_(std::move(parts)) {}

Task<void> TaskListWindow::editTask(FormRequest request, Record newTask, DayCount shownDay) {
    Record task = std::move(newTask);
    if (request != FormRequest::Insert) {
        // A change or delete works on the highlighted record as read now; if none can be read,
        // nothing opens.
        const std::optional<Record> stored = co_await highlighted();
        if (!stored) co_return;
        task = *stored;
    }
    // left receives the task the form ended on, since task itself is moved into the form.
    Record left = task;
    const FormResponse response =
        co_await runUpdateSchedule(this, parts_.task, request, std::move(task), shownDay, &left);
    // After a delete no position is passed, so the list does not look for the removed task.
    formReturned(response,
                 request == FormRequest::Delete ? std::string() : TableHandle::positionOf(left));
}

}  // namespace chronoly
