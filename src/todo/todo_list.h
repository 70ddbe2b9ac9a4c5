#pragma once
// The to-do list's rules: its tabs and their orders, the list's columns,
// a new item, the priority's range, and toggling an item's done mark. The
// windows in app/desktop/todo/ show these and add nothing of their own.

#include <array>
#include <string>
#include <string_view>

#include "lists/list_columns.h"
#include "runtime/prompter.h"
#include "store/layout/record.h"
#include "store/records/record_store.h"

namespace chronoly {

inline constexpr const char* kViewToDoSection = "ViewToDo";
inline constexpr const char* kUpdateTodoSection = "UpdateTodo";
inline constexpr const char* kColumnLayoutKey = "?Browse:1";
inline constexpr const char* kToDoPopupMenu = "&Add|&Change|&Delete|-|&Toggle Done|Cancel";

inline constexpr int kLowestPriority = 1;
inline constexpr int kHighestPriority = 10;
inline constexpr int kNewItemPriority = 5;

// Icon numbers of the list's first column.
inline constexpr int kDoneIcon = 1;
inline constexpr int kNotDoneIcon = 2;

struct ToDoTab {
    std::string_view caption;
    int key;
};
// "&Done" (the first and the default), "&Priority", "&To Do".
const std::array<ToDoTab, 3>& toDoTabs();

// The icon column, "Priority" (@n2, centred) and "To Do" (@s40).
ListColumns toDoColumns();

// A cleared item of priority 5, not done: what "&Insert" starts from.
Record newToDoItem();

bool priorityInRange(long long priority);
// Warning 10 for a priority out of range: "The value of tDo:Priority must
// be between 1 and 10." under "Range Error".
Task<int> showPriorityWarning(RecordStore& store);

// Reads the item stored at `position` again, flips its done mark and
// writes it back with a plain put: no transaction, no message. False when
// it could not; the list read afterwards shows what is stored.
bool toggleDone(Table& todo, const std::string& position);

}  // namespace chronoly
