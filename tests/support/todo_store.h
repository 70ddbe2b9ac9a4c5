#pragma once
// A record store on an in-memory file system with the ToDo table open,
// and items added to it, for the tests of the lists, the to-do list and
// the reports.

#include <string>

#include "store/file/memory_file_system.h"
#include "store/layout/tables.h"
#include "store/records/record_store.h"
#include "support/scripted_prompter.h"

namespace chronoly::testing_support {

struct ToDoStore {
    MemoryFileSystem fs;
    RecordFileRegistry registry{fs};
    ScriptedPrompter prompter;
    RecordStore store{prompter, registry};

    ToDoStore() { runToCompletion(store.useTable(store.todo())); }

    Table& todo() { return store.todo(); }

    // Adds an item and gives where it is stored.
    std::string add(const std::string& text, int priority = 5, bool done = false) {
        Record item(todoTable());
        item.setText(tdo::Todo, text);
        item.setNumber(tdo::Priority, priority);
        item.setFlag(tdo::Done, done);
        todo().add(item);
        return TableHandle::positionOf(item);
    }
};

}  // namespace chronoly::testing_support
