#include "store/records/integrity.h"

#include <functional>

#include "store/file/key_encoding.h"
#include "store/layout/tables.h"

namespace chronoly {

namespace {

// How long beginTransaction may wait for its locks.
constexpr auto kLockWait = std::chrono::seconds(2);

// A link step: true when it succeeded; on failure it has told the user and
// rolled the transaction back.
using LinkStep = std::function<Task<bool>(const Record&)>;

// Opens the transaction's second table for the length of one operation.
class SecondTable {
public:
    // The destructor releases only what use() opened, so every co_return after a successful use
    // lets go of the table; a null table needs nothing opened.
    SecondTable(RecordStore& store, Table* table) : store_(store), table_(table) {}
    ~SecondTable() {
        if (held_) store_.releaseTable(*table_);
    }
    Task<bool> use() {
        if (!table_) co_return true;
        const OpenOutcome outcome = co_await store_.useTable(*table_);
        if (!outcome.opened) {
            // A halt text, when the open gives one, is passed on to the store before failing.
            if (outcome.haltText) store_.requestHalt(*outcome.haltText);
            co_return false;
        }
        held_ = true;
        co_return true;
    }

private:
    RecordStore& store_;
    Table* table_;
    bool held_ = false;
};

bool begin(RecordStore& store, Table& table, Table* second) {
    return second ? store.beginTransaction({&table, second}, kLockWait)
                  : store.beginTransaction({&table}, kLockWait);
}

Task<int> removeFramed(RecordStore& store, Table& table, const char* tableName, int positionKey,
                       Table* second, const Record& record, const LinkStep& link) {
    const std::string position = TableHandle::positionOf(record);
    SecondTable other(store, second);
    const bool opened = co_await other.use();
    // No transaction has begun yet, so there is nothing to roll back.
    if (!opened) co_return 1;
    if (!begin(store, table, second)) {
        store.saveErrorAndRollBack();
        co_await store.showWarning(34, "Delete", tableName);
        co_return 1;
    }
    // Delete the record as it is stored now.
    Record current = table.newRecord();
    // Rereading by position through positionKey makes the erase act on the stored version, not the
    // form's copy; a failed reread gives warning 35.
    if (!table.reget(position, current, positionKey)) {
        store.saveErrorAndRollBack();
        co_await store.showWarning(35, tableName);
        co_return 1;
    }
    if (link) {
        const bool linked = co_await link(current);
        // The link step has already rolled back and warned.
        if (!linked) co_return 1;
    }
    // A failed erase skips the commit; both share one warning.
    if (!table.erase() || !store.commit()) {
        store.saveErrorAndRollBack();
        co_await store.showWarning(17, tableName);
        co_return 1;
    }
    co_return 0;
}

Task<int> changeFramed(RecordStore& store, Table& table, const char* tableName, Table* second,
                       Record& record, const LinkStep& link) {
    SecondTable other(store, second);
    const bool opened = co_await other.use();
    if (!opened) co_return 1;
    if (!begin(store, table, second)) {
        store.saveErrorAndRollBack();
        co_await store.showWarning(34, "Update", tableName);
        co_return 1;
    }
    // Taken before the put so that a refused change can be reread from the same place.
    const std::string savedPosition = TableHandle::positionOf(record);
    // A put inside the transaction moves the record's origin on to the new
    // version; if the transaction then fails, that version never reaches the
    // file, and the next save must compare with the stored one again, or it
    // would be refused as changed by another station.
    const std::optional<Record::Origin> origin = record.origin();
    if (!table.put(record)) {
        store.saveErrorAndRollBack();
        // Reads the snapshot rather than the current error, which the rollback can overwrite.
        if (store.savedError().saved().code == err::kRecordChanged) {
            co_await store.showWarning(15, "Record Changed by Another Station");
            // Show the other version, and compare the next save with it.
            table.watch();
            // The form's record now holds the other station's version, and 2 keeps the form open
            // on it.
            table.reget(savedPosition, record);
            co_return 2;
        }
        co_await store.showWarning(15, tableName);
        co_return 1;
    }
    if (link) {
        const bool linked = co_await link(record);
        if (!linked) {
            record.setOrigin(origin);
            co_return 1;
        }
    }
    if (!store.commit()) {
        record.setOrigin(origin);
        store.saveErrorAndRollBack();
        co_await store.showWarning(15, tableName);
        co_return 1;
    }
    co_return 0;
}

// Positions the Scripting table at the first step of `taskId`.
bool positionAtSteps(Table& scripting, std::int64_t taskId) {
    Record probe = scripting.newRecord();
    probe.setNumber(scr::Id, taskId);
    // Component 1, the sequence, is set to an extreme so the position comes before the task's
    // first step.
    setKeyComponentExtreme(scriptingTable().keys[scr::KeyId], 1, false, probe);
    return scripting.positionAtKeyValue(scr::KeyId, probe);
}

// Whether a task still names `category` (all 20 characters, case included):
// 1 yes, 0 no, -1 the table could not be read (the user has been told).
// Names that differ only in case sort together, so the scan goes on through
// all of them rather than stopping at the first.
Task<int> categoryInUse(RecordStore& store, const std::string& category) {
    Table& schedule = store.schedule();
    Record probe = schedule.newRecord();
    probe.setText(sch::Category, category);
    // With the description component set to an extreme, the position falls at the start of this
    // category's tasks in key order.
    setKeyComponentExtreme(scheduleTable().keys[sch::KeyCategory], 1, false, probe);
    Record task = schedule.newRecord();
    if (schedule.positionAtKeyValue(sch::KeyCategory, probe)) {
        while (schedule.next(task)) {
            const std::string name = task.rawText(sch::Category);
            // An exact match ends at 1. A name that differs even ignoring case means the run of
            // case variants is over. A case variant alone, such as "WORK" when looking for "Work",
            // reads on.
            if (name == category) co_return 1;
            if (!equalsIgnoringCase(name, category)) co_return 0;
        }
        // Running out of records means no task uses the name.
        if (store.error().code == err::kRecordNotAvailable) co_return 0;
    }
    // Reached when positioning fails or a read fails for another reason.
    store.saveErrorAndRollBack();
    co_await store.showWarning(35, "Schedule");
    co_return -1;
}

std::string categoryOf(const Record& category) { return category.rawText(cat::Category); }

}  // namespace

Task<int> removeScheduleRecord(RecordStore& store, const Record& task) {
    // Reads and erases steps until one belongs to another task or the records run out; both count
    // as success.
    LinkStep deleteSteps = [&store](const Record& current) -> Task<bool> {
        Table& scripting = store.scripting();
        const std::int64_t id = current.number(sch::Id);
        Record step = scripting.newRecord();
        if (positionAtSteps(scripting, id)) {
            for (;;) {
                if (!scripting.next(step)) break;
                if (step.number(scr::Id) != id) co_return true;
                if (!scripting.erase()) {
                    store.saveErrorAndRollBack();
                    co_await store.showWarning(17, "Scripting");
                    co_return false;
                }
            }
            if (store.error().code == err::kRecordNotAvailable) co_return true;
        }
        store.saveErrorAndRollBack();
        co_await store.showWarning(35, "Scripting");
        co_return false;
    };
    // Scripting is the second table, so the steps are deleted in the same transaction as the task,
    // which is reread through KEYID.
    co_return co_await removeFramed(store, store.schedule(), "Schedule", sch::KeyId,
                                    &store.scripting(), task, deleteSteps);
}

Task<int> removeCategoryRecord(RecordStore& store, const Record& category) {
    // Any task still naming the category blocks the delete with warning 13.
    LinkStep refuseWhileUsed = [&store](const Record& current) -> Task<bool> {
        const int used = co_await categoryInUse(store, categoryOf(current));
        if (used < 0) co_return false;
        if (used > 0) {
            store.saveErrorAndRollBack();
            co_await store.showWarning(13, "Schedule");
            co_return false;
        }
        co_return true;
    };
    co_return co_await removeFramed(store, store.categories(), "Categories", cat::KeyCategory,
                                    &store.schedule(), category, refuseWhileUsed);
}

Task<int> removeToDoRecord(RecordStore& store, const Record& item) {
    // No linked table and no link step; the record is reread through KEYDONE.
    co_return co_await removeFramed(store, store.todo(), "Todo", tdo::KeyDone, nullptr, item, {});
}

Task<int> removeScriptingRecord(RecordStore& store, const Record& step) {
    co_return co_await removeFramed(store, store.scripting(), "Scripting", scr::KeyId, nullptr,
                                    step, {});
}

Task<int> changeScheduleRecord(RecordStore& store, Record& task, std::int32_t savedId) {
    LinkStep carryId = [&store, savedId](const Record& changed) -> Task<bool> {
        const std::int64_t newId = changed.number(sch::Id);
        // An unchanged ID leaves the steps alone.
        if (newId == savedId) co_return true;
        Table& scripting = store.scripting();
        Record step = scripting.newRecord();
        for (;;) {
            // Each step moves away once renumbered, so look again each time.
            if (!positionAtSteps(scripting, savedId) || !scripting.next(step)) break;
            // The first step under another ID means every step has moved.
            if (step.number(scr::Id) != savedId) co_return true;
            step.setNumber(scr::Id, newId);
            if (!scripting.put(step)) {
                store.saveErrorAndRollBack();
                co_await store.showWarning(15, "Scripting");
                co_return false;
            }
        }
        // Running out of records also means every step has moved.
        if (store.error().code == err::kRecordNotAvailable) co_return true;
        store.saveErrorAndRollBack();
        co_await store.showWarning(35, "Scripting");
        co_return false;
    };
    co_return co_await changeFramed(store, store.schedule(), "Schedule", &store.scripting(), task,
                                    carryId);
}

Task<int> changeCategoryRecord(RecordStore& store, Record& category,
                               const std::string& savedCategory) {
    // The link step receives the record as const; this pointer lets it put the old name back in
    // the form after a refusal.
    Record* buffer = &category;
    LinkStep refuseRenameWhileUsed = [&store, buffer,
                                      savedCategory](const Record& changed) -> Task<bool> {
        Record old = changed;
        // Writing the saved name into a record copy and reading it back gives the same stored form
        // as the changed name, so the two compare like for like.
        old.setText(cat::Category, savedCategory);
        const std::string oldName = categoryOf(old);
        // The comparison is exact, so a change of case alone counts as a rename and is checked.
        if (categoryOf(changed) == oldName) co_return true;
        const int used = co_await categoryInUse(store, oldName);
        if (used < 0) co_return false;
        if (used > 0) {
            store.saveErrorAndRollBack();
            co_await store.showWarning(12, "Schedule");
            // changeFramed then restores the origin and returns 1, leaving the form on the old
            // name.
            buffer->setText(cat::Category, savedCategory);
            co_return false;
        }
        co_return true;
    };
    co_return co_await changeFramed(store, store.categories(), "Categories", &store.schedule(),
                                    category, refuseRenameWhileUsed);
}

Task<int> changeToDoRecord(RecordStore& store, Record& item) {
    co_return co_await changeFramed(store, store.todo(), "Todo", nullptr, item, {});
}

Task<int> changeScriptingRecord(RecordStore& store, Record& step) {
    co_return co_await changeFramed(store, store.scripting(), "Scripting", nullptr, step, {});
}

}  // namespace chronoly
