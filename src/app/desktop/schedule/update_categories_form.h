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

class UpdateCategoriesForm final : public RecordForm {
    Q_OBJECT
public:
    UpdateCategoriesForm(QWidget* parent, RecordStore& store, FormRequest request, Record category);
    QLineEdit* entry() const { return entry_; }

private:
    Task<void> confirm();

    QLineEdit* entry_ = nullptr;
};

}  // namespace chronoly
