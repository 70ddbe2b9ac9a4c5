#pragma once
// What the schedule form, the task wizards and the special event wizard
// do with the task they edit, whatever their layout: the task, schedule
// and alarm rules run whenever their choice changes; the next date and the
// advance warning are checked when accepted and again on OK; the "..."
// buttons open the calendar, "&Browse" the file dialogs, "&Scripting" the
// task's script; OK and Cancel go through the record forms' save protocol.
// Every dialog and message box is window-modal over the window and awaited.

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "app/desktop/schedule/task_pages.h"
#include "app/desktop/widgets/message_box_prompter.h"
#include "engine/scheduler_services.h"
#include "runtime/clock.h"
#include "runtime/task.h"
#include "schedule/date_checks.h"
#include "store/records/form_save.h"
#include "store/records/record_store.h"

namespace chronoly {

// What the task windows stand on; all of it outlives them.
struct TaskWindowParts {
    RecordStore& store;
    const Clock& clock;
    SoundPlayer& sound;
    // Opens the key list over the script's step form.
    std::function<void(QWidget*)> viewKeyList;
};

// The groups of fields a window shows; a window may leave some out.
struct TaskPages {
    TaskTypeChoice* type = nullptr;
    CategoryFields* category = nullptr;
    CommandFields* command = nullptr;
    MessageFields* message = nullptr;
    WhenFields* when = nullptr;
    AdvancedFields* advanced = nullptr;
};

class TaskEditor final : public QObject {
    Q_OBJECT
public:
    // `task` is the record to edit: for an insert the primed one.
    TaskEditor(QWidget& window, TaskWindowParts parts, FormRequest request, Record task,
               TaskPages pages);

    // Shows the task and applies the three rules.
    void showTask();
    // Fills the category list; false after the store's warning when the
    // categories could not be read (the window closes then).
    Task<bool> fillCategories();

    // OK: every field is taken and the date checks run again; the task is
    // then saved. The outcome says whether the window closes.
    Task<FormOutcome> confirm();
    // Cancel or close: a primed insert is deleted again.
    Task<FormOutcome> cancel();

    const Record& task() const { return task_; }
    Record& task() { return task_; }
    FormRequest request() const { return request_; }
    // An action of the editor (a dialog, a message, a save) is under way.
    bool busy() const { return busy_; }
    Prompter& prompter() { return prompter_; }

signals:
    // The task-type rule decided which controls to show; windows with tabs
    // show or hide theirs.
    void taskTypeShown(const TaskTypeView& view);
    // A save failed: the focus goes to the window's first control.
    void saveFailed();

private:
    // Starts `action` unless another one is under way.
    void run(Task<void> action);
    void applyTaskTypeRule();
    void applyScheduleTypeRule();
    void applyAlarmRule();
    // Takes every field; false when one does not fit (beeped, focus kept).
    bool takeFields();
    Task<void> say(std::optional<Message> message);
    Task<void> nextDateAccepted();
    Task<void> warningDateAccepted();
    Task<void> pickDate(bool warning);
    Task<void> browseProgram();
    Task<void> browseWav();
    Task<void> play();
    Task<void> openScripting();

    QWidget& window_;
    TaskWindowParts parts_;
    FormRequest request_;
    Record task_;
    TaskPages pages_;
    FormSave save_;
    MessageBoxPrompter prompter_;
    bool busy_ = false;
    // The task's script was opened: it may hold steps now.
    bool scriptingOpened_ = false;
};

}  // namespace chronoly
