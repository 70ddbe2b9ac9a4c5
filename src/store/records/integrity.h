#pragma once
// The guarded deletes and changes through which the record forms change the
// Schedule, Categories, ToDo and Scripting tables. Each runs in one
// transaction with a 2-second lock wait and keeps the links whole: a task's
// script steps go with it, and a category in use can be neither deleted nor
// renamed. Each returns
//   0  done,
//   1  failed, the user has been told, nothing changed,
//   2  (changes only) another process changed the record; the user has been
//      told and the record now holds that process's version.
// The record passed is the one the form holds, read from its table (its
// origin names the stored record).

#include <string>

#include "runtime/task.h"
#include "store/layout/record.h"
#include "store/records/record_store.h"

namespace chronoly {

Task<int> removeScheduleRecord(RecordStore& store, const Record& task);
Task<int> removeCategoryRecord(RecordStore& store, const Record& category);
Task<int> removeToDoRecord(RecordStore& store, const Record& item);
Task<int> removeScriptingRecord(RecordStore& store, const Record& step);

// `savedId` is the task's SCH:ID when the form opened.
Task<int> changeScheduleRecord(RecordStore& store, Record& task, std::int32_t savedId);
// `savedCategory` is the CAT:CATEGORY when the form opened. A refused
// rename puts it back into `category`.
Task<int> changeCategoryRecord(RecordStore& store, Record& category,
                               const std::string& savedCategory);
Task<int> changeToDoRecord(RecordStore& store, Record& item);
Task<int> changeScriptingRecord(RecordStore& store, Record& step);

}  // namespace chronoly
