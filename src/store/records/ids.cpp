/*
 * Allocates IDs for new Schedule and History records and for the scheduler's history records read
 * through SCH1.
 */
#include "store/records/ids.h"

#include "store/layout/tables.h"

namespace chronoly {

Task<std::optional<Record>> reserveScheduleRecord(RecordStore& store, Record prepared) {
    Table& schedule = store.schedule();
    for (;;) {
        // Each attempt asks again for a free ID, since another station may add under the same one
        // between the lookup and the add.
        for (int attempt = 0; attempt < 3; ++attempt) {
            const std::optional<std::int32_t> id = co_await store.nextFreeId(schedule, sch::KeyId);
            if (!id) co_return std::nullopt;
            Record reserved = prepared;
            reserved.setNumber(sch::Id, *id);
            if (schedule.add(reserved)) co_return reserved;
        }
        const int answer = co_await store.showWarning(25);
        if (answer != button::kRetry) co_return std::nullopt;
    }
}

Task<bool> addHistoryRecord(RecordStore& store, const Record& task) {
    Table& history = store.history();
    const std::optional<std::int32_t> id = co_await store.nextFreeId(history, his::KeyId);
    if (!id) co_return false;
    Record copy = history.newRecord();
    copy.copyByName(task);
    copy.setNumber(his::Id, *id);
    copy.setFlag(his::Completed, true);
    co_return history.add(copy);
}

std::int32_t nextScheduleHistoryId(Table& schedule1) {
    Record probe = schedule1.newRecord();
    std::int32_t id = 1;
    // Reads the last record in KEYID order: a last ID of 41 starts the search at 42.
    if (schedule1.positionByKey(sch::KeyId) && schedule1.previous(probe)) {
        id = static_cast<std::int32_t>(probe.number(sch::Id) + 1);
    }
    // Look each candidate up rather than ask the duplicate check, which
    // would not count the record this declaration read last.
    Record found = schedule1.newRecord();
    for (;;) {
        probe.clear();
        probe.setNumber(sch::Id, id);
        // Positioning at the ID and reading on gives the next record from there; a missing or
        // different record means the ID is free, so with 42 taken and 43 not, it returns 43.
        if (!schedule1.positionAtKeyValue(sch::KeyId, probe) || !schedule1.next(found) ||
            found.number(sch::Id) != id) {
            return id;
        }
        ++id;
    }
}

}  // namespace chronoly
