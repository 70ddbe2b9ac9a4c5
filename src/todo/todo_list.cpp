/*
 * Supplies the to-do list's fixed parts: three tabs with their key orders, three columns whose
 * first shows an icon chosen from the done flag, a new item, the priority range check and its
 * warning, and a done toggle that rereads the stored item before writing it back.
 */
#include "todo/todo_list.h"

#include "store/layout/tables.h"

namespace chronoly {

const std::array<ToDoTab, 3>& toDoTabs() {
    static const std::array<ToDoTab, 3> tabs = {{
        {"&Done", tdo::KeyDone},
        {"&Priority", tdo::KeyPriority},
        {"&To Do", tdo::KeyTodo},
    }};
    return tabs;
}

ListColumns toDoColumns() {
    ListColumn icon{"", 3, ColumnAlign::Centre, [](const Record&) { return std::string(); },
                    {}, {}};
    icon.icon = [](const Record& r) { return r.flag(tdo::Done) ? kDoneIcon : kNotDoneIcon; };
    return {icon, fieldColumn("Priority", tdo::Priority, "@n2", 8, ColumnAlign::Centre),
            fieldColumn("To Do", tdo::Todo, "@s40", 40)};
}

Record newToDoItem() {
    Record item(todoTable());
    item.setNumber(tdo::Priority, kNewItemPriority);
    item.setFlag(tdo::Done, false);
    return item;
}

bool priorityInRange(long long priority) {
    return priority >= kLowestPriority && priority <= kHighestPriority;
}

Task<int> showPriorityWarning(RecordStore& store) {
    return store.showWarning(10, "tDo:Priority", "1 and 10");
}

bool toggleDone(Table& todo, const std::string& position) {
    Record item = todo.newRecord();
    if (!todo.reget(position, item)) return false;
    // Subtraction from 1 turns 0 into 1 and 1 into 0.
    item.setNumber(tdo::Done, 1 - item.number(tdo::Done));
    return todo.put(item);
}

}  // namespace chronoly
