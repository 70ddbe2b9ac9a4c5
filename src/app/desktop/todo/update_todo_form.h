#pragma once
// The form of one to-do item (UpdateTodo): its text, priority and done
// mark on the tab "General", saved through the record forms' protocol. A
// delete shows no form and asks nothing.
//
// Opened window-modal over the to-do list and awaited.

#include <QCoroTask>
#include <QDialog>
#include <string>

#include "app/desktop/widgets/record_form.h"
#include "runtime/task.h"
#include "store/layout/record.h"
#include "store/records/form_save.h"
#include "store/records/record_store.h"

class QCheckBox;
class QLineEdit;
class QSpinBox;

namespace chronoly {

// Insert starts from a new item (priority 5); Change and Delete take the
// item as read from the table.
// REQUIRES: the ToDo table is open, and `store` outlives the call.
QCoro::Task<RecordFormResult> runUpdateTodo(QWidget* parent, RecordStore& store,
                                            FormRequest request, Record item);

class UpdateTodoForm final : public RecordForm {
    Q_OBJECT
public:
    UpdateTodoForm(QWidget* parent, RecordStore& store, FormRequest request, Record item);

    QSpinBox* priority() const { return priority_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showRecord();
    // Checks the priority; out of range, warning 10 and the focus back on
    // it. True when it is good.
    Task<bool> checkPriority();
    Task<void> confirm();

    QLineEdit* text_ = nullptr;
    QSpinBox* priority_ = nullptr;
    QCheckBox* done_ = nullptr;
};

}  // namespace chronoly
