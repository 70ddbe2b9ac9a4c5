#pragma once
// What the task windows do with the record store around the form save
// protocol: the tables they hold, the placeholder a new task reserves, the
// category list, the default category, and the skip mark the special event
// puts on the task it copies.
//
// A placeholder is a real record of the Schedule table while its window is
// open, so it is stored disabled and already warned of: the scheduler's
// keys put it behind every enabled task and every pending warning, and it
// is never performed nor warned of, even when it copies a task that is due
// (a special event) or a crash leaves it behind. Its date is kept, so the
// daily history purge does not take it for an old record. The window edits
// the task as the user sees it and writes it over the placeholder.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/task.h"
#include "store/layout/record.h"
#include "store/records/record_store.h"

namespace chronoly {

// Categories and Schedule, each counted as one more user. False when one
// could not be opened (the user has been told); nothing is held then.
Task<bool> useTaskTables(RecordStore& store);
void releaseTaskTables(RecordStore& store);

// Reserves the next free SCH:ID for `incoming` (three attempts, then
// warning 25 asks whether to go on). The record to edit: `incoming` with
// the new ID and the placeholder's origin; nullopt when the user gave up or
// the table could not be read.
Task<std::optional<Record>> primeNewTask(RecordStore& store, const Record& incoming);

// The names of all categories in key order; nullopt after warning 35
// naming "Categories" when they could not be read.
Task<std::optional<std::vector<std::string>>> readCategoryNames(RecordStore& store);

struct CategoryChoice {
    // Sorted ascending, as the drop list shows them.
    std::vector<std::string> names;
    // The first entry equal to the task's category; -1 for none.
    int selected = -1;
    friend bool operator==(const CategoryChoice&, const CategoryChoice&) = default;
};

// Sorts `names` and selects the task's category; with no categories at all
// the task's category becomes blank.
CategoryChoice chooseCategory(std::vector<std::string> names, Record& task);

// Adds the category `name` when Categories has none of that name. A failed
// add is not reported: the task keeps the name anyway.
void ensureCategory(RecordStore& store, std::string_view name);

// After the special event `event` was saved with its skip mark: the mark
// moves to the task `sourceId` it copies, so that task skips its next
// regular occurrence and the special event does not. Failures are told
// with their message and end the marking; the saved special event stays.
Task<void> moveSkipMarkToSource(RecordStore& store, Record& event, std::int32_t sourceId);

}  // namespace chronoly
