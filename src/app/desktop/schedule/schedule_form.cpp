/*
 * Builds the five-tab schedule form and hands its pages to a TaskEditor. The form itself only
 * shows or hides the Command and Message tabs as the editor reports the task type, and puts focus
 * on the type choice. runUpdateSchedule wraps runTaskDialog with three callbacks: one applies
 * insert defaults using the time of the call and the shown day, one builds this form, and, when
 * `left` is given, one copies the saved task out.
 */
#include "app/desktop/schedule/schedule_form.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "schedule/insert_defaults.h"

namespace chronoly {

namespace {

// These are tab positions in the order the pages are added below. setTabVisible hides a tab
// without removing it, so the indexes stay valid.
enum Tab { TaskTab, CommandTab, MessageTab, WhenTab, AdvancedTab };

}  // namespace

ScheduleForm::ScheduleForm(QWidget* parent, TaskWindowParts parts, FormRequest request, Record task)
    : TaskDialog(parent, kUpdateScheduleSection) {
    setObjectName("updateSchedule");
    setWindowTitle("Update the Schedule");

    auto* taskPage = new QWidget;
    taskPage->setObjectName("taskPage");
    pages_.type = new TaskTypeChoice(true, taskPage);
    pages_.category = new CategoryFields(taskPage);
    auto* taskLayout = new QVBoxLayout(taskPage);
    taskLayout->addWidget(pages_.type);
    taskLayout->addWidget(pages_.category);
    taskLayout->addStretch();
    // These pages have no parent yet; addTab reparents them into the tab widget.
    pages_.command = new CommandFields("Select a program to start");
    pages_.message = new MessageFields;
    pages_.when = new WhenFields;
    pages_.advanced = new AdvancedFields;

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("scheduleTabs");
    tabs_->addTab(taskPage, "&Task");
    tabs_->addTab(pages_.command, "&Command");
    tabs_->addTab(pages_.message, "&Message");
    tabs_->addTab(pages_.when, "&When");
    tabs_->addTab(pages_.advanced, "&Advanced");

    auto* ok = new QPushButton("&OK", this);
    ok->setObjectName("okButton");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("cancelButton");
    // With auto-default off on Cancel, Enter keeps going to OK.
    cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addLayout(buttons);

    auto* editor = new TaskEditor(*this, std::move(parts), request, std::move(task), pages_);
    connect(editor, &TaskEditor::taskTypeShown, this, &ScheduleForm::showTabs);
    setEditor(editor);
    connect(ok, &QPushButton::clicked, this, &ScheduleForm::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Insert and Change get their own titles; Delete keeps "Update the Schedule".
    if (request == FormRequest::Insert) setWindowTitle("Adding a Schedule Task");
    if (request == FormRequest::Change) setWindowTitle("Changing a Schedule Task");
}

void ScheduleForm::showTabs(const TaskTypeView& view) {
    tabs_->setTabVisible(CommandTab, view.command);
    tabs_->setTabVisible(MessageTab, view.message);
}

void ScheduleForm::focusFirst() {
    tabs_->setCurrentIndex(TaskTab);
    QAbstractButton* first = pages_.type->firstChoice();
    QAbstractButton* checked = nullptr;
    // If several choices are checked, the last one found wins. Focus goes to the checked choice,
    // or to the first choice when none is checked.
    for (QAbstractButton* b : pages_.type->findChildren<QAbstractButton*>()) {
        if (b->isChecked()) checked = b;
    }
    (checked ? checked : first)->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<FormResponse> runUpdateSchedule(QWidget* parent, TaskWindowParts parts,
                                            FormRequest request, Record task, DayCount shownDay,
                                            Record* left) {
    // The time is read once here, so the defaults use the moment the call began rather than the
    // moment the record was primed.
    const Moment now = parts.clock.now();
    // Named before the await: GCC 12 destroys temporaries built inside a
    // co_await expression twice.
    std::function<void(Record&)> prepare = [now, shownDay](Record& r) {
        applyInsertDefaults(r, TaskWindow::Form, now, shownDay);
    };
    std::function<TaskDialog*(FormRequest, Record)> make = [parent, parts](FormRequest req,
                                                                           Record r) {
        return static_cast<TaskDialog*>(new ScheduleForm(parent, parts, req, std::move(r)));
    };
    std::function<Task<void>(Record&)> completed;
    // Without `left`, completed stays empty and runTaskDialog skips it.
    if (left) {
        completed = [left](Record& saved) -> Task<void> {
            *left = saved;
            co_return;
        };
    }
    // OverCaller makes runTaskDialog open the form with open() over its parent instead of show().
    const FormResponse response =
        co_await runTaskDialog(parts, request, std::move(task), Modality::OverCaller,
                               std::move(prepare), std::move(make), std::move(completed));
    co_return response;
}

}  // namespace chronoly
