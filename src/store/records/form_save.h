#pragma once
// What every record form does when the user confirms or cancels it: insert,
// change or delete its record, with the standard warnings and retries. A
// form is called with a request and answers with a response its caller
// reads; it keeps a copy of its record as it was on entry.

#include <functional>
#include <string>

#include "runtime/task.h"
#include "store/layout/record.h"
#include "store/records/record_store.h"

namespace chronoly {

enum class FormRequest { Insert = 1, Change = 2, Delete = 3 };
enum class FormResponse { Completed = 1, Cancelled = 2 };

// What the form does next: close with a response, or stay open (the record
// may have changed: after a concurrent change it holds the other version).
struct FormOutcome {
    bool close = true;
    FormResponse response = FormResponse::Cancelled;
    friend bool operator==(const FormOutcome&, const FormOutcome&) = default;
};

// How one kind of form saves.
struct FormKind {
    Table* table = nullptr;
    // Schedule, the wizards and the script steps add their record when the
    // form opens and complete it with a write; the others add on confirming.
    bool reservesOnInsert = false;
    // To-do items are deleted without asking.
    bool confirmsDelete = true;
    // The unique key whose clash warning 24 names, and its caption; -1 when
    // the table has none.
    int uniqueKey = -1;
    std::string uniqueKeyCaption;
    // The guarded change and delete of the table.
    std::function<Task<int>(Record&)> change;
    std::function<Task<int>(const Record&)> remove;
};

FormKind scheduleFormKind(RecordStore& store, std::int32_t savedId);
FormKind categoryFormKind(RecordStore& store, std::string savedCategory);
FormKind todoFormKind(RecordStore& store);
FormKind scriptingFormKind(RecordStore& store);

class FormSave {
public:
    FormSave(RecordStore& store, FormKind kind, FormRequest request, const Record& onEntry)
        : store_(store), kind_(std::move(kind)), request_(request), onEntry_(onEntry) {}

    // The user confirmed the form holding `record`.
    Task<FormOutcome> confirm(Record& record);
    // The user cancelled: an insert that reserved its record deletes it.
    Task<FormOutcome> cancel(Record& record);

private:
    Task<FormOutcome> insert(Record& record);
    Task<FormOutcome> change(Record& record);
    Task<FormOutcome> remove(Record& record);

    RecordStore& store_;
    FormKind kind_;
    FormRequest request_;
    Record onEntry_;
};

}  // namespace chronoly
