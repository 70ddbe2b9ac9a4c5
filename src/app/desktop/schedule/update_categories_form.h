#pragma once
// The form of one category (UpdateCategories, "Update Category"): the
// entry "&Category:" on the tab "General", "&OK" and "Cancel", saved
// through the record forms' protocol. A delete shows no form: the user
// confirms and a category still in use is refused.
//
// Opened window-modal over the list that calls it, and awaited.

#include <QCoroTask>
#include <QDialog>
#include <string>

#include "app/desktop/widgets/record_form.h"
#include "runtime/task.h"
#include "store/records/form_save.h"
#include "store/records/record_store.h"

class QLineEdit;

namespace chronoly {

// Insert starts from a blank category; Change and Delete take it as read.
// REQUIRES: the Categories table is open, and `store` outlives the call.
QCoro::Task<RecordFormResult> runUpdateCategories(QWidget* parent, RecordStore& store,
                                                  FormRequest request, Record category);

class UpdateCategoriesForm final : public QDialog {
    Q_OBJECT
public:
    UpdateCategoriesForm(QWidget* parent, RecordStore& store, FormRequest request, Record category);
    FormResponse response() const { return response_; }
    const Record& record() const { return record_; }
    QLineEdit* entry() const { return entry_; }

public slots:
    void done(int result) override;

private:
    Task<void> confirm();
    void finish(int result);

    Record record_;
    FormSave save_;
    FormResponse response_ = FormResponse::Cancelled;
    QLineEdit* entry_ = nullptr;
    bool busy_ = false;
};

}  // namespace chronoly
