/*
 * Provides a base dialog for task forms, plus runTaskDialog, which drives one form from opening to
 * closing. The dialog closes only once the editor has settled a response. OK awaits the editor's
 * confirm, and any other close awaits its cancel. Both paths then set response_ and call finish,
 * which saves the window placement. runTaskDialog opens the task tables, handles a delete without
 * any window and primes inserts. It shows the window, awaits finished, runs `completed` on a
 * Completed response, and releases the tables on every path once they are open.
 */
#include "app/desktop/schedule/task_dialog.h"

#include <QCoroSignal>
#include <QPointer>

#include "app/desktop/widgets/widget_placement.h"
#include "schedule/task_records.h"
#include "store/layout/tables.h"

namespace chronoly {

TaskDialog::TaskDialog(QWidget* parent, const char* section) : QDialog(parent), section_(section) {}

void TaskDialog::setEditor(TaskEditor* editor) {
    editor_ = editor;
    // After a failed save, focus returns to the form's first field.
    connect(editor_, &TaskEditor::saveFailed, this, [this] { focusFirst(); });
}

Task<bool> TaskDialog::start() {
    editor_->showTask();
    // Awaited into a name: GCC 12 loses a coroutine whose condition awaits.
    const bool filled = co_await editor_->fillCategories();
    if (!filled) {
        // closing_ lets done pass its busy check, so the reject goes through while the editor is
        // still busy.
        closing_ = true;
        reject();
        co_return false;
    }
    focusFirst();
    co_return true;
}

void TaskDialog::confirm() {
    // A second OK pressed while the editor is busy is ignored.
    if (editor_->busy()) return;
    startDetached(confirming());
}

Task<void> TaskDialog::confirming() {
    // The QPointer detects the dialog being destroyed during the await, so no member is touched
    // afterwards.
    const QPointer<TaskDialog> self(this);
    const FormOutcome outcome = co_await editor_->confirm();
    // When the outcome does not ask to close, the form stays open.
    if (!self || !outcome.close) co_return;
    response_ = outcome.response;
    settled_ = true;
    finish(QDialog::Accepted);
}

Task<void> TaskDialog::cancelling(int result) {
    const FormOutcome outcome = co_await editor_->cancel();
    response_ = outcome.response;
    settled_ = true;
    finish(result);
}

void TaskDialog::done(int result) {
    // A save, a dialog or a message over the window answers first.
    if (editor_->busy() && !closing_) return;
    if (!settled_) {
        // Closing in any way but OK cancels.
        startDetached(cancelling(result));
        return;
    }
    // Reached only once a response is settled, so the dialog closes without asking the editor
    // again.
    finish(result);
}

void TaskDialog::finish(int result) {
    savePlacement(*this, section_);
    // Calls QDialog::done directly, so the override above is not entered again.
    QDialog::done(result);
}

QCoro::Task<FormResponse> runTaskDialog(TaskWindowParts parts, FormRequest request, Record task,
                                        Modality modality, std::function<void(Record&)> prepare,
                                        std::function<TaskDialog*(FormRequest, Record)> make,
                                        std::function<Task<void>(Record&)> completed) {
    RecordStore& store = parts.store;
    const bool opened = co_await useTaskTables(store);
    // If the task tables cannot be opened, the result is Cancelled and nothing is released.
    if (!opened) co_return FormResponse::Cancelled;
    FormResponse response = FormResponse::Cancelled;
    // A delete shows no window: FormSave confirms it directly against the task's form kind.
    if (request == FormRequest::Delete) {
        FormSave save(store,
                      scheduleFormKind(store, static_cast<std::int32_t>(task.number(sch::Id))),
                      request, task);
        const FormOutcome outcome = co_await save.confirm(task);
        response = outcome.response;
        releaseTaskTables(store);
        co_return response;
    }
    if (request == FormRequest::Insert) {
        std::optional<Record> primed = co_await primeNewTask(store, task);
        // If priming fails, the insert is cancelled and no window is made.
        if (!primed) {
            releaseTaskTables(store);
            co_return FormResponse::Cancelled;
        }
        task = std::move(*primed);
        // prepare runs on the primed record, so its defaults are applied after priming.
        if (prepare) prepare(task);
    }
    QPointer<TaskDialog> window = make(request, std::move(task));
    if (modality == Modality::OverCaller) {
        window->open();
    } else {
        window->show();
    }
    restorePlacement(*window, window->section());
    window->raise();
    window->activateWindow();
    // A window that cannot start closes itself.
    startDetached(window->start());
    // The wait happens only if the window is still visible; start may already have closed it.
    if (window && window->isVisible()) co_await qCoro(window.data(), &QDialog::finished);
    if (window) {
        response = window->response();
        if (response == FormResponse::Completed && completed) {
            co_await completed(window->editor().task());
        }
        // Later, not now: the window may be finishing from inside one of
        // its own buttons' signals.
        window->deleteLater();
    }
    releaseTaskTables(store);
    co_return response;
}

}  // namespace chronoly
