/*
 * Builds the to-do item form and runs its save: one text line, a priority spin box and a done
 * check box. The priority is checked both when focus leaves the spin box and on OK, through
 * checkPriority. While the warning is up, busy_ blocks a second check and a second save. confirm()
 * copies the controls into record_ and saves through RecordForm. runUpdateTodo deletes without a
 * form, or opens the form and awaits its result.
 */
#include "app/desktop/todo/update_todo_form.h"

#include <QCheckBox>
#include <QCoroSignal>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include "app/desktop/frame/desktop_services.h"
#include "app/desktop/widgets/form_buttons.h"
#include "app/desktop/widgets/widget_placement.h"
#include "store/layout/tables.h"
#include "todo/todo_list.h"

namespace chronoly {

UpdateTodoForm::UpdateTodoForm(QWidget* parent, RecordStore& store, FormRequest request,
                               Record item)
    : RecordForm(parent, store, todoFormKind(store), request, item, kUpdateTodoSection) {
    setObjectName("UPDATETODO$QUICKWINDOW");
    setWindowTitle(request == FormRequest::Insert ? "Adding To Do Item" : "Changing To Do Item");

    auto* tabs = new QTabWidget(this);
    auto* general = new QWidget(tabs);
    tabs->addTab(general, "General");
    text_ = new QLineEdit(general);
    text_->setObjectName("todoEntry");
    text_->setMaxLength(static_cast<int>(todoTable().fields[tdo::Todo].size));
    // The entry is at least as wide as about 42 average characters of its font.
    text_->setMinimumWidth(text_->fontMetrics().averageCharWidth() * 42);
    priority_ = new QSpinBox(general);
    priority_->setObjectName("priorityEntry");
    // Two digits: what does not fit 1 to 10 is refused with the range
    // message rather than silently clamped.
    priority_->setRange(0, 99);
    // The spin box is filtered so its FocusOut can start the range check.
    priority_->installEventFilter(this);
    done_ = new QCheckBox("Done", general);
    done_->setObjectName("doneBox");
    auto* textLabel = new QLabel("&To Do:", general);
    textLabel->setBuddy(text_);
    auto* priorityLabel = new QLabel("Priority:", general);
    priorityLabel->setBuddy(priority_);
    text_->setAccessibleName("To Do:");
    priority_->setAccessibleName("Priority:");
    auto* form = new QFormLayout(general);
    form->addRow(textLabel, text_);
    form->addRow(priorityLabel, priority_);
    form->addRow(QString(), done_);

    const FormButtons buttons = addFormButtons(*this, tabs);
    connect(buttons.ok, &QPushButton::clicked, this, [this] {
        // A click during the priority warning is ignored, so two saves never overlap.
        if (!busy_) startDetached(confirm());
    });
    // The controls show the item as passed in, or the new item for an insert.
    showRecord();
}

void UpdateTodoForm::showRecord() {
    text_->setText(displayText(record_.text(tdo::Todo)));
    priority_->setValue(static_cast<int>(record_.number(tdo::Priority)));
    done_->setChecked(record_.flag(tdo::Done));
}

Task<bool> UpdateTodoForm::checkPriority() {
    if (priorityInRange(priority_->value())) co_return true;
    // busy_ stays set across the warning, so neither OK nor a focus-out starts another check
    // meanwhile.
    busy_ = true;
    co_await showPriorityWarning(store_);
    busy_ = false;
    priority_->setFocus(Qt::OtherFocusReason);
    priority_->selectAll();
    co_return false;
}

bool UpdateTodoForm::eventFilter(QObject* watched, QEvent* event) {
    // The same check when the user leaves the priority.
    if (watched == priority_ && event->type() == QEvent::FocusOut && !busy_ && isVisible() &&
        !priorityInRange(priority_->value())) {
        startDetached(checkPriority());
    }
    return QDialog::eventFilter(watched, event);
}

Task<void> UpdateTodoForm::confirm() {
    // The text typed into the spin box is committed first. Example: "12" typed and OK clicked
    // without leaving the box is read as 12 and refused.
    priority_->interpretText();
    const bool good = co_await checkPriority();
    if (!good) co_return;
    // The record is changed only after the priority passes.
    record_.setText(tdo::Todo, text_->text().toStdString());
    record_.setNumber(tdo::Priority, priority_->value());
    record_.setFlag(tdo::Done, done_->isChecked());
    const bool closed = co_await save();
    // After another copy's change the record holds that version now.
    if (!closed) showRecord();
}

QCoro::Task<RecordFormResult> runUpdateTodo(QWidget* parent, RecordStore& store,
                                            FormRequest request, Record item) {
    if (request == FormRequest::Delete) {
        // No form and no question: the item goes at once.
        co_return co_await deleteWithoutForm(store, todoFormKind(store), std::move(item));
    }
    // The item passed for an insert is replaced by a new one.
    if (request == FormRequest::Insert) item = newToDoItem();
    auto* window = new UpdateTodoForm(parent, store, request, std::move(item));
    openForm(*window);
    co_return co_await formClosed(window);
}

}  // namespace chronoly
