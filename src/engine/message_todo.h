#pragma once
// A message window's "&Add to To Do List": the message becomes a to-do item
// of priority 5, not done, holding the message's first 40 characters.

#include <string>
#include <string_view>

#include "runtime/task.h"
#include "store/layout/record.h"
#include "store/records/record_store.h"

namespace chronoly {

inline constexpr int kMessageToDoPriority = 5;

// As many whole characters of `message` as the item's text holds (40 when
// they are ASCII): a UTF-8 character is never cut in two.
Record messageToDoItem(std::string_view message);

// Adds the item, holding the ToDo table open only meanwhile. False when it
// could not; the caller reports nothing, the window simply stays as it is.
Task<bool> addMessageToToDo(RecordStore& store, std::string message);

}  // namespace chronoly
