#pragma once
// How a window runs the form of one record of a table (a category, a to-do
// item, a script step): a delete goes through the form's save protocol
// without showing the form; otherwise the form opens over its caller,
// window-modal, where its placement left it, and its answer is awaited.

#include <QCoroSignal>
#include <QCoroTask>
#include <QDialog>
#include <string>

#include "store/records/form_save.h"
#include "store/records/record_store.h"

namespace chronoly {

struct RecordFormResult {
    FormResponse response = FormResponse::Cancelled;
    // Where the record is stored, after an insert or change that completed.
    std::string position;
};

// Deletes `record` as its form would, asking first when `kind` says so.
QCoro::Task<RecordFormResult> deleteWithoutForm(RecordStore& store, FormKind kind, Record record);

// Opens `form` over its parent, placed as its section last saved it.
void openForm(QDialog& form, const char* section);

// Waits until `form` closes: its response, and where its record is stored
// when it completed. The form goes later, not now: it may be finishing from
// inside one of its own buttons' signals.
template <typename Form>
QCoro::Task<RecordFormResult> formClosed(Form* form) {
    co_await qCoro(form, &QDialog::finished);
    RecordFormResult result{form->response(), {}};
    if (result.response == FormResponse::Completed) {
        result.position = TableHandle::positionOf(form->record());
    }
    form->deleteLater();
    co_return result;
}

}  // namespace chronoly
