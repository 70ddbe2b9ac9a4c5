#pragma once
// What the schedule form and the wizards share as windows: a TaskEditor
// for the task, OK (or "&Finish") that saves, and every other way of
// closing that cancels; placement saved under the window's own section.
// runTaskDialog() opens one and waits until it closes, with the task's
// tables held meanwhile.

#include <QCoroTask>
#include <QDialog>
#include <functional>

#include "app/desktop/schedule/task_editor.h"
#include "store/records/form_save.h"

namespace chronoly {

class TaskDialog : public QDialog {
    Q_OBJECT
public:
    TaskDialog(QWidget* parent, const char* section);

    TaskEditor& editor() { return *editor_; }
    const TaskEditor& editor() const { return *editor_; }
    FormResponse response() const { return response_; }
    const char* section() const { return section_; }
    // Shows the task and fills the categories; false when they could not
    // be read, and the window is closing.
    Task<bool> start();
    // The first control of the first page, where the focus goes at the
    // start and after a failed save.
    virtual void focusFirst() = 0;

public slots:
    void done(int result) override;

protected:
    // Subclasses build their pages, then hand them over.
    void setEditor(TaskEditor* editor);
    // OK or "&Finish".
    void confirm();

private:
    Task<void> confirming();
    Task<void> cancelling(int result);
    void finish(int result);

    const char* section_;
    TaskEditor* editor_ = nullptr;
    FormResponse response_ = FormResponse::Cancelled;
    bool settled_ = false;
    bool closing_ = false;
};

// How a window is opened: over its caller and modal to it, or as a window
// of its own.
enum class Modality { OverCaller, Own };

// Runs a task window for `request` and `task`:
//   Insert: a new task is primed (nothing opens when that fails), then
//           `prepare` sets its defaults before the window is made;
//   Change: `task` as read from the table;
//   Delete: no window; the user confirms and the task is deleted.
// `make` builds the window for the task to edit; `completed` (if any) runs
// on the saved task when the window closed completed.
QCoro::Task<FormResponse> runTaskDialog(TaskWindowParts parts, FormRequest request, Record task,
                                        Modality modality, std::function<void(Record&)> prepare,
                                        std::function<TaskDialog*(FormRequest, Record)> make,
                                        std::function<Task<void>(Record&)> completed);

}  // namespace chronoly
