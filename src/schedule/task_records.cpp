/*
 * Wraps the record store work the task windows need around a form save. useTaskTables and
 * releaseTaskTables pair up: Categories is opened before Schedule and released after it.
 * primeNewTask reserves a disabled, already-warned placeholder and returns the user's record with
 * the placeholder's ID and origin. readCategoryNames and chooseCategory build the drop list.
 * ensureCategory adds a missing category. moveSkipMarkToSource moves the skip flag from a saved
 * special event to the task it copies.
 */
#include "schedule/task_records.h"

#include <algorithm>

#include "store/layout/tables.h"
#include "store/records/ids.h"

namespace chronoly {

Task<bool> useTaskTables(RecordStore& store) {
    const OpenOutcome categories = co_await store.useTable(store.categories());
    if (!categories.opened) co_return false;
    const OpenOutcome schedule = co_await store.useTable(store.schedule());
    if (!schedule.opened) {
        // Categories is released when Schedule fails, so a false result leaves nothing held.
        store.releaseTable(store.categories());
        co_return false;
    }
    co_return true;
}

void releaseTaskTables(RecordStore& store) {
    // Release runs in the reverse order of useTaskTables.
    store.releaseTable(store.schedule());
    store.releaseTable(store.categories());
}

Task<std::optional<Record>> primeNewTask(RecordStore& store, const Record& incoming) {
    Record placeholder = incoming;
    // Only the stored placeholder is disabled and warned. The returned task starts again from
    // incoming, so its own flags are untouched.
    placeholder.setFlag(sch::Disabled, true);
    placeholder.setFlag(sch::AdvanceWarned, true);
    std::optional<Record> reserved = co_await reserveScheduleRecord(store, placeholder);
    if (!reserved) co_return std::nullopt;
    Record task = incoming;
    // Only the ID and origin come from the reserved record.
    task.setNumber(sch::Id, reserved->number(sch::Id));
    task.setOrigin(reserved->origin());
    co_return task;
}

Task<std::optional<std::vector<std::string>>> readCategoryNames(RecordStore& store) {
    Table& categories = store.categories();
    std::vector<std::string> names;
    Record category = categories.newRecord();
    // The walk starts at the first key and reads until next fails.
    if (categories.positionByKey(cat::KeyCategory)) {
        while (categories.next(category)) names.push_back(category.text(cat::Category));
    }
    // Reaching the end leaves kRecordNotAvailable. Any other code, including one from a failed
    // positionByKey, means the read stopped on an error.
    if (store.error().code != err::kRecordNotAvailable) {
        co_await store.showWarning(35, "Categories");
        co_return std::nullopt;
    }
    co_return names;
}

CategoryChoice chooseCategory(std::vector<std::string> names, Record& task) {
    // names is taken by value, so the caller's list is not sorted.
    std::sort(names.begin(), names.end());
    // Only an empty list blanks the category. A name missing from a non-empty list keeps its text,
    // with selected left at -1.
    if (names.empty()) task.setText(sch::Category, "");
    CategoryChoice choice{std::move(names), -1};
    const std::string current = task.text(sch::Category);
    if (current.empty()) return choice;
    // The match is exact and case-sensitive; with duplicates the first one is selected.
    const auto found = std::find(choice.names.begin(), choice.names.end(), current);
    if (found != choice.names.end()) {
        choice.selected = static_cast<int>(found - choice.names.begin());
    }
    return choice;
}

void ensureCategory(RecordStore& store, std::string_view name) {
    Table& categories = store.categories();
    Record probe = categories.newRecord();
    probe.setText(cat::Category, name);
    Record found = categories.newRecord();
    // The key lookup alone does not prove a match, so the record read next is compared with the
    // probe's text. A name that differs only in case counts as missing.
    if (categories.positionAtKeyValue(cat::KeyCategory, probe) && categories.next(found) &&
        found.text(cat::Category) == probe.text(cat::Category)) {
        return;
    }
    categories.add(probe);  // a failure leaves the task's category as it is
}

Task<void> moveSkipMarkToSource(RecordStore& store, Record& event, std::int32_t sourceId) {
    Table& schedule = store.schedule();
    // The event is cleared and saved first. A failed put is told but does not stop the marking of
    // the source.
    event.setFlag(sch::SkipNextTime, false);
    if (!schedule.put(event)) {
        const Message failed =
            plainMessage("Could not reset SKIP status " + store.error().message());
        co_await store.prompter().ask(failed);
    }
    Record probe = schedule.newRecord();
    probe.setNumber(sch::Id, sourceId);
    Record source = schedule.newRecord();
    // The record read must carry sourceId itself. Any other record, or none, ends the marking
    // after the message.
    if (!schedule.positionAtKeyValue(sch::KeyId, probe) || !schedule.next(source) ||
        source.number(sch::Id) != sourceId) {
        const Message failed =
            plainMessage("Could not set SKIP status  ID #" + std::to_string(sourceId) +
                         "Error:" + store.error().message());
        co_await store.prompter().ask(failed);
        co_return;
    }
    // The source is marked only once it has been read back by its ID.
    source.setFlag(sch::SkipNextTime, true);
    if (!schedule.put(source)) {
        const Message failed =
            plainMessage("Could not change SKIP status " + store.error().message());
        co_await store.prompter().ask(failed);
    }
}

}  // namespace chronoly
