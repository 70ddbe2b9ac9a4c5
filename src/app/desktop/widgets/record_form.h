#pragma once
// How a window runs the form of one record of a table (a category, a to-do
// item, a script step): a delete goes through the form's save protocol
// without showing the form; otherwise the form opens over its caller,
// window-modal, where its placement left it, and its answer is awaited.

#include <QCoroTask>
#include <QDialog>
#include <string>

#include "runtime/task.h"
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

// What the forms of one record share: the record under edit, the form's
// save protocol, its response, one save or message at a time, and the
// placement kept under the form's section.
class RecordForm : public QDialog {
    Q_OBJECT
public:
    FormResponse response() const { return response_; }
    const Record& record() const { return record_; }
    const char* section() const { return section_; }

public slots:
    // Closing in any way but OK writes nothing; nothing closes while a save
    // or a message of the form is under way.
    void done(int result) override;

protected:
    RecordForm(QWidget* parent, RecordStore& store, FormKind kind, FormRequest request,
               Record record, const char* section);

    // Saves the record by the form save protocol: true when the form has
    // closed with the outcome; false when it stays open, its record maybe
    // another copy's version now, for the form to show again.
    Task<bool> save();
    // Saves the placement and closes.
    void finish(int result);

    RecordStore& store_;
    Record record_;
    FormSave save_;
    FormResponse response_ = FormResponse::Cancelled;
    // A save, a cancel or a message of the form is under way.
    bool busy_ = false;

private:
    const char* section_;
};

// Opens `form` over its parent, window-modal, placed as its section last
// saved it.
void openForm(RecordForm& form);

// Waits until `form` closes: its response, and where its record is stored
// when it completed. The form goes later, not now: it may be finishing from
// inside one of its own buttons' signals.
QCoro::Task<RecordFormResult> formClosed(RecordForm* form);

}  // namespace chronoly
