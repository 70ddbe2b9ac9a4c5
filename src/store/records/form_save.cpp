/*
 * Builds the FormKind for each record form and runs the save that follows a confirm or cancel.
 * Each factory captures the store by reference, so the store must outlive the kind, and binds the
 * table's guarded change and delete. confirm dispatches on the request. change and remove retry
 * while the user answers Yes to the failure warning, and cancel removes a record reserved when the
 * form opened. The guarded routines answer 0 for success, 2 when the record was reloaded after
 * another station changed it, and 1 for a failure already reported.
 */
#include "store/records/form_save.h"

#include "store/layout/tables.h"
#include "store/records/integrity.h"

namespace chronoly {

FormKind scheduleFormKind(RecordStore& store, std::int32_t savedId) {
    FormKind kind;
    kind.table = &store.schedule();
    kind.reservesOnInsert = true;
    kind.uniqueKey = sch::KeyId;
    kind.uniqueKeyCaption = "By System ID";
    // savedId is the task's ID when the form opened, captured by value so the change can move its
    // script steps to a new ID.
    kind.change = [&store, savedId](Record& r) { return changeScheduleRecord(store, r, savedId); };
    kind.remove = [&store](const Record& r) { return removeScheduleRecord(store, r); };
    return kind;
}

FormKind categoryFormKind(RecordStore& store, std::string savedCategory) {
    FormKind kind;
    kind.table = &store.categories();
    kind.uniqueKey = cat::KeyCategory;
    kind.uniqueKeyCaption = "Category";
    // The category name on entry, captured by value so a rename can be checked against tasks still
    // using the old name.
    kind.change = [&store, savedCategory](Record& r) {
        return changeCategoryRecord(store, r, savedCategory);
    };
    kind.remove = [&store](const Record& r) { return removeCategoryRecord(store, r); };
    return kind;
}

FormKind todoFormKind(RecordStore& store) {
    FormKind kind;
    // No unique key, so a failed insert always gives warning 14.
    kind.table = &store.todo();
    kind.confirmsDelete = false;
    kind.change = [&store](Record& r) { return changeToDoRecord(store, r); };
    kind.remove = [&store](const Record& r) { return removeToDoRecord(store, r); };
    return kind;
}

FormKind scriptingFormKind(RecordStore& store) {
    FormKind kind;
    kind.table = &store.scripting();
    kind.reservesOnInsert = true;
    kind.uniqueKey = scr::KeyId;
    kind.uniqueKeyCaption = "Sequence";
    kind.change = [&store](Record& r) { return changeScriptingRecord(store, r); };
    kind.remove = [&store](const Record& r) { return removeScriptingRecord(store, r); };
    return kind;
}

Task<FormOutcome> FormSave::confirm(Record& record) {
    switch (request_) {
        case FormRequest::Insert:
            co_return co_await insert(record);
        case FormRequest::Change:
            co_return co_await change(record);
        case FormRequest::Delete:
            co_return co_await remove(record);
    }
    co_return FormOutcome{};
}

Task<FormOutcome> FormSave::insert(Record& record) {
    Table& table = *kind_.table;
    // A reserved record already exists, so it is written over; other forms add theirs now.
    const bool saved = kind_.reservesOnInsert ? table.put(record) : table.add(record);
    if (saved) co_return FormOutcome{true, FormResponse::Completed};
    // Warning 24 is shown only when the form's unique key itself clashes; a duplicate on another
    // key falls through to 14. Either way the form stays open.
    if (store_.error().code == err::kDuplicateKey && kind_.uniqueKey >= 0 &&
        table.duplicate(kind_.uniqueKey, record)) {
        co_await store_.showWarning(24, kind_.uniqueKeyCaption);
        co_return FormOutcome{false, FormResponse::Cancelled};
    }
    co_await store_.showWarning(14);
    co_return FormOutcome{false, FormResponse::Cancelled};
}

Task<FormOutcome> FormSave::change(Record& record) {
    // An unchanged record closes without writing.
    if (record == onEntry_) co_return FormOutcome{true, FormResponse::Cancelled};
    for (;;) {
        const int result = co_await kind_.change(record);
        if (result == 0) co_return FormOutcome{true, FormResponse::Completed};
        if (result == 2) co_return FormOutcome{false, FormResponse::Cancelled};
        const int answer = co_await store_.showWarning(16);
        // Yes retries the change, No closes as cancelled, and any other answer keeps the form
        // open.
        if (answer == button::kYes) continue;
        if (answer == button::kNo) co_return FormOutcome{true, FormResponse::Cancelled};
        co_return FormOutcome{false, FormResponse::Cancelled};
    }
}

Task<FormOutcome> FormSave::remove(Record& record) {
    if (kind_.confirmsDelete) {
        const int answer = co_await store_.showWarning(32);
        // Any answer but OK closes without deleting.
        if (answer != button::kOk) co_return FormOutcome{true, FormResponse::Cancelled};
    }
    for (;;) {
        const int result = co_await kind_.remove(record);
        if (result == 0) co_return FormOutcome{true, FormResponse::Completed};
        const int answer = co_await store_.showWarning(18);
        if (answer != button::kYes) co_return FormOutcome{true, FormResponse::Cancelled};
    }
}

Task<FormOutcome> FormSave::cancel(Record& record) {
    // Rereads the reserved record by position into a fresh buffer before erasing; if that fails,
    // nothing is erased and the form still closes.
    if (request_ == FormRequest::Insert && kind_.reservesOnInsert && record.origin()) {
        Table& table = *kind_.table;
        Record reserved = table.newRecord();
        if (table.reget(TableHandle::positionOf(record), reserved)) table.erase();
    }
    co_return FormOutcome{true, FormResponse::Cancelled};
}

}  // namespace chronoly
