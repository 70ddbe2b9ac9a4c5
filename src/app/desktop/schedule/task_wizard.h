#pragma once
// The wizards that add a task page by page: AddMessageWizard,
// AddProgramWizard, AddTaskWizard, and SpecialEventWizard, which copies a
// task as a one-time special event. Each lays out the task's fields on the
// pages its table names and goes from page to page with "<- &Back",
// "&Next ->", "&Finish" and "Cancel"; "&Finish" saves as the schedule
// form's OK does.
//
// The three add wizards are windows of their own beside the frame; the
// special event wizard opens window-modal over the browser that calls it.

#include <QCoroTask>

#include "app/desktop/schedule/task_dialog.h"
#include "schedule/wizard_pages.h"

class QPushButton;
class QTabWidget;

namespace chronoly {

// The window's placement section, also the procedure's name.
const char* wizardSection(WizardKind kind);

// An add wizard (Message, Program or Task) for a new task, started from the
// frame: a window of its own over `frame`, not modal to it.
QCoro::Task<FormResponse> runAddWizard(QWidget* frame, TaskWindowParts parts, WizardKind kind);

// Reschedules `source`: an insert adds a "Once" copy of it and, when the
// copy was saved with "Skip next regular occurance of task being copied",
// marks `source` to skip its next run. A change or delete request treats
// `source` as the special event itself, as the form would.
QCoro::Task<FormResponse> runSpecialEventWizard(QWidget* parent, TaskWindowParts parts,
                                                FormRequest request, Record source);

class TaskWizard final : public TaskDialog {
    Q_OBJECT
public:
    TaskWizard(QWidget* parent, WizardKind kind, TaskWindowParts parts, FormRequest request,
               Record task);

    int page() const { return page_; }
    void focusFirst() override;

private:
    void showPage(int page);
    void step(bool forward);

    WizardKind kind_;
    TaskPages pages_;
    QTabWidget* sheet_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* finish_ = nullptr;
    int page_ = 1;
};

}  // namespace chronoly
