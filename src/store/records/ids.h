#pragma once
// How new records get their IDs: a new task reserves its record at once
// (so that its ID is taken before the user fills the form in), a History
// record takes the next free ID once, and the scheduler's own history
// records in the Schedule table step past any ID already taken.

#include <cstdint>
#include <optional>

#include "runtime/task.h"
#include "store/layout/record.h"
#include "store/records/record_store.h"

namespace chronoly {

// Adds `prepared` under the next free SCH:ID, trying three times and then
// asking (warning 25) whether to try three times more. The record as added
// (with its ID and origin), or nullopt when the user gave up or the table
// could not be read.
Task<std::optional<Record>> reserveScheduleRecord(RecordStore& store, Record prepared);

// Adds a History copy of `task`, field by field by name, with the next free
// HIS:ID and HIS:COMPLETED set; no retry. False after a failure (the error
// state tells which).
Task<bool> addHistoryRecord(RecordStore& store, const Record& task);

// The ID for a history record the scheduler keeps in the Schedule table:
// the last ID in SCH1:KEYID order plus one (1 when that read fails), then
// one more while that ID is taken.
std::int32_t nextScheduleHistoryId(Table& schedule1);

}  // namespace chronoly
