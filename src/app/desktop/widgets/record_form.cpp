/*
 * Runs the form of one record through FormSave: a delete confirms at once without any dialog,
 * while other requests open the form window-modal and a coroutine waits for its finished() signal.
 * save() marks the form busy while the confirmation runs, so done() ignores closing until it is
 * over; on any close the form first saves its placement under its section.
 */
#include "app/desktop/widgets/record_form.h"

#include <QCoroSignal>

#include "app/desktop/widgets/widget_placement.h"

namespace chronoly {

QCoro::Task<RecordFormResult> deleteWithoutForm(RecordStore& store, FormKind kind, Record record) {
    FormSave save(store, std::move(kind), FormRequest::Delete, record);
    const FormOutcome outcome = co_await save.confirm(record);
    // A delete without a form gives no position.
    co_return RecordFormResult{outcome.response, {}};
}

RecordForm::RecordForm(QWidget* parent, RecordStore& store, FormKind kind, FormRequest request,
                       Record record, const char* section)
    : QDialog(parent),
      store_(store),
      record_(record),
      save_(store, std::move(kind), request, record),
      section_(section) {}

void RecordForm::done(int result) {
    if (busy_) return;
    finish(result);
}

Task<bool> RecordForm::save() {
    busy_ = true;
    const FormOutcome outcome = co_await save_.confirm(record_);
    busy_ = false;
    // A save that does not close leaves response_ unchanged and the form open.
    if (!outcome.close) co_return false;
    response_ = outcome.response;
    finish(QDialog::Accepted);
    co_return true;
}

void RecordForm::finish(int result) {
    savePlacement(*this, section_);
    QDialog::done(result);
}

void openForm(RecordForm& form) {
    form.setWindowModality(Qt::WindowModal);
    form.open();
    restorePlacement(form, form.section());
}

QCoro::Task<RecordFormResult> formClosed(RecordForm* form) {
    co_await qCoro(form, &QDialog::finished);
    RecordFormResult result{form->response(), {}};
    if (result.response == FormResponse::Completed) {
        result.position = TableHandle::positionOf(form->record());
    }
    form->deleteLater();
    co_return result;
}

}  // namespace chronoly
