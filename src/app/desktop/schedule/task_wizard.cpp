/*
 * Builds and runs the page-by-page task wizards. A WizardKind picks the window's names and
 * captions through lookOf, and the page table for that kind decides which field groups each tab
 * holds. TaskWizard lays out every page up front, hands the collected groups to a TaskEditor, and
 * then shows one page at a time, with the Back and Next buttons asking the page table where to go.
 * runAddWizard and runSpecialEventWizard wrap a wizard in runTaskDialog, supplying how the record
 * is prepared, how the window is made and, for special events, what follows a save.
 */
#include "app/desktop/schedule/task_wizard.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "schedule/insert_defaults.h"
#include "schedule/task_records.h"
#include "store/layout/tables.h"

namespace chronoly {

namespace {

using namespace page_part;

// Per-kind names: the object name, the placement section, the caption used for an insert, and the
// task window whose insert defaults apply.
struct WizardLook {
    const char* objectName;
    const char* section;
    const char* insertCaption;
    TaskWindow window;
};

// WizardKind::Task and any value outside the enum both fall through to the add-task look after the
// switch.
WizardLook lookOf(WizardKind kind) {
    switch (kind) {
        case WizardKind::Message:
            return {"addMessageWizard", "AddMessageWizard", "Add Message Wizard",
                    TaskWindow::MessageWizard};
        case WizardKind::Program:
            return {"addProgramWizard", "AddProgramWizard", "Add Program Wizard",
                    TaskWindow::ProgramWizard};
        case WizardKind::Task:
            break;
        case WizardKind::SpecialEvent:
            return {"specialEventWizard", "SpecialEventWizard", "Reschedule Event Wizard",
                    TaskWindow::TaskWizard};
    }
    return {"addTaskWizard", "AddTaskWizard", "Add Task Wizard", TaskWindow::TaskWizard};
}

// The first control of `page` that Tab would reach.
QWidget* firstControl(QWidget* page) {
    // Walks the focus chain from the widget after `page` until it wraps back to `page`. Widgets
    // outside the page, hidden, disabled or without Tab focus are passed over. The result is
    // nullptr when nothing on the page qualifies.
    for (QWidget* w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
        if (page->isAncestorOf(w) && w->isVisible() && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus)) {
            return w;
        }
    }
    return nullptr;
}

QLabel* heading(const char* text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Bold, at 1.3 times the label's default point size.
    label->setObjectName("heading");
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.3);
    label->setFont(font);
    return label;
}

}  // namespace

// The special event wizard and the add-task wizard share TaskWindow::TaskWizard, so this section,
// not the window, tells them apart.
const char* wizardSection(WizardKind kind) { return lookOf(kind).section; }

TaskWizard::TaskWizard(QWidget* parent, WizardKind kind, TaskWindowParts parts, FormRequest request,
                       Record task)
    : TaskDialog(parent, lookOf(kind).section), kind_(kind) {
    const WizardLook look = lookOf(kind);
    setObjectName(look.objectName);
    setWindowTitle(request == FormRequest::Insert ? look.insertCaption
                                                  : "Changing a Schedule Record");
    // A special event offers no "None" task type and no schedule type choice, and its skip box
    // applies to the task being copied.
    const bool special = kind == WizardKind::SpecialEvent;

    sheet_ = new QTabWidget(this);
    sheet_->setObjectName("wizardPages");
    // Every page is built now; only its visibility changes later. The page table's 1-based page
    // numbers map to tab index page − 1.
    for (const WizardPage& page : wizardPages(kind)) {
        auto* widget = new QWidget;
        auto* layout = new QVBoxLayout(widget);
        layout->addWidget(heading(page.heading, widget));
        for (const QString& line : QString(page.lines).split('\n', Qt::SkipEmptyParts)) {
            layout->addWidget(hintLabel(line, widget));
        }
        // Each group pointer in pages_ is set only when some page carries that part. Pages without
        // it leave the pointer unset, which step and focusFirst test for.
        if (page.parts & kTaskType) {
            pages_.type = new TaskTypeChoice(!special, widget);
            if (kind == WizardKind::Task) {
                pages_.type->setToolTip(
                    "This determines what will happen at the time you specify...");
            }
            layout->addWidget(pages_.type);
        }
        if (page.parts & kCategory) {
            pages_.category = new CategoryFields(widget);
            layout->addWidget(pages_.category);
        }
        if (page.parts & kCommand) {
            pages_.command = new CommandFields("Select an application to start", widget);
            layout->addWidget(pages_.command);
        }
        if (page.parts & kMessage) {
            pages_.message = new MessageFields(widget);
            // The message box takes stretch factor 1 so it fills the page's height; the other
            // pages get a trailing stretch instead (see below).
            layout->addWidget(pages_.message, 1);
        }
        if (page.parts & kWhen) {
            WhenOptions options;
            options.scheduleType = !special;
            options.skipCaption =
                special ? "Skip next regular occurance of task being copied" : "&Skip First Time";
            options.warningHint = true;
            pages_.when = new WhenFields(options, widget);
            layout->addWidget(pages_.when);
        }
        if (page.parts & kAdvanced) {
            pages_.advanced = new AdvancedFields(widget);
            layout->addWidget(pages_.advanced);
        }
        if (!(page.parts & kMessage)) layout->addStretch();
        sheet_->addTab(widget, page.tab);
    }

    back_ = new QPushButton("<- &Back", this);
    back_->setObjectName("backButton");
    next_ = new QPushButton("&Next ->", this);
    next_->setObjectName("nextButton");
    finish_ = new QPushButton("&Finish", this);
    finish_->setObjectName("finishButton");
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("cancelButton");
    // With auto-default off, Enter triggers only the button that showPage explicitly marks as
    // default.
    for (QPushButton* b : {back_, next_, finish_, cancel}) b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {back_, next_, finish_, cancel}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sheet_, 1);
    layout->addLayout(buttons);

    // Created after all pages exist, so the editor receives every group the table placed.
    setEditor(new TaskEditor(*this, std::move(parts), request, std::move(task), pages_));
    connect(back_, &QPushButton::clicked, this, [this] { step(false); });
    connect(next_, &QPushButton::clicked, this, [this] { step(true); });
    connect(finish_, &QPushButton::clicked, this, &TaskWizard::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    showPage(1);
}

void TaskWizard::showPage(int page) {
    page_ = page;
    // Only the buttons lead from page to page.
    for (int i = 0; i < sheet_->count(); ++i) sheet_->setTabEnabled(i, i == page - 1);
    sheet_->setCurrentIndex(page - 1);
    const PageButtons buttons = pageButtons(kind_, page);
    back_->setVisible(buttons.back);
    next_->setVisible(buttons.next);
    finish_->setVisible(buttons.finish);
    // Next, when shown, is the Enter button; on the last page Finish takes that role.
    next_->setDefault(buttons.next);
    finish_->setDefault(buttons.finish);
}

void TaskWizard::step(bool forward) {
    // Ignored while the editor is busy, such as during a save.
    if (editor().busy()) return;
    // A copy of the editor's task carrying the type chosen so far, so the next or previous page
    // can depend on a type not yet saved.
    Record typed = editor().task();
    if (pages_.type) pages_.type->take(typed);
    const std::string type = typed.text(sch::TaskType);
    const int to = forward ? nextPage(kind_, page_, type) : previousPage(kind_, page_, type);
    // A result of 0 means there is no page in that direction; the wizard stays where it is.
    if (to == 0) return;
    showPage(to);
    if (QWidget* first = firstControl(sheet_->currentWidget())) first->setFocus(Qt::TabFocusReason);
}

void TaskWizard::focusFirst() {
    showPage(1);
    if (pages_.type) {
        // The checked task-type button gets focus; with none checked, the first choice does.
        // Without a type group, the first Tab-reachable control does.
        for (QAbstractButton* b : pages_.type->findChildren<QAbstractButton*>()) {
            if (b->isChecked()) {
                b->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
        pages_.type->firstChoice()->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (QWidget* first = firstControl(sheet_->currentWidget())) {
        first->setFocus(Qt::OtherFocusReason);
    }
}

// The steps are named before the await: GCC 12 destroys temporaries built
// inside a co_await expression twice.
QCoro::Task<FormResponse> runAddWizard(QWidget* frame, TaskWindowParts parts, WizardKind kind) {
    // Read once, so the insert defaults use the moment the wizard was started.
    const Moment now = parts.clock.now();
    RecordStore& store = parts.store;
    const TaskWindow window = lookOf(kind).window;
    // Run on the blank record before the window is made: fills the defaults for this wizard's
    // window and makes sure the default category exists.
    std::function<void(Record&)> prepare = [now, window, &store](Record& r) {
        applyInsertDefaults(r, window, now);
        ensureCategory(store, kDefaultCategory);
    };
    std::function<TaskDialog*(FormRequest, Record)> make = [frame, parts, kind](FormRequest request,
                                                                                Record r) {
        auto* wizard = new TaskWizard(frame, kind, parts, request, std::move(r));
        // A window of its own beside the frame.
        wizard->setWindowFlag(Qt::Window);
        return static_cast<TaskDialog*>(wizard);
    };
    // An add wizard always inserts, starting from an empty schedule record and with no completion
    // step.
    Record blank(scheduleTable());
    const FormResponse response =
        co_await runTaskDialog(parts, FormRequest::Insert, std::move(blank), Modality::Own,
                               std::move(prepare), std::move(make), {});
    co_return response;
}

QCoro::Task<FormResponse> runSpecialEventWizard(QWidget* parent, TaskWindowParts parts,
                                                FormRequest request, Record source) {
    // Read before `source` is moved into runTaskDialog; the completion step needs it to find the
    // copied task.
    const auto sourceId = static_cast<std::int32_t>(source.number(sch::Id));
    RecordStore& store = parts.store;
    // Captures its own copy, because `source` itself is moved into runTaskDialog below.
    std::function<void(Record&)> prepare = [copied = source](Record& r) {
        makeSpecialEvent(r, copied);
    };
    std::function<TaskDialog*(FormRequest, Record)> make = [parent, parts](FormRequest req,
                                                                           Record r) {
        return static_cast<TaskDialog*>(
            new TaskWizard(parent, WizardKind::SpecialEvent, parts, req, std::move(r)));
    };
    std::function<Task<void>(Record&)> completed = [request, sourceId,
                                                    &store](Record& event) -> Task<void> {
        // Only an inserted copy saved with the skip box checked passes its skip mark to the source
        // task; changes and deletes stop here.
        if (request != FormRequest::Insert || !event.flag(sch::SkipNextTime)) co_return;
        co_await moveSkipMarkToSource(store, event, sourceId);
    };
    const FormResponse response =
        co_await runTaskDialog(parts, request, std::move(source), Modality::OverCaller,
                               std::move(prepare), std::move(make), std::move(completed));
    co_return response;
}

}  // namespace chronoly
