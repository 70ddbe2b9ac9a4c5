/*
 * Tests of turning a message into a to-do record. messageToDoItem keeps the first forty bytes of
 * the text without splitting a multi-byte character, at priority 5 and not done. addMessageToToDo
 * adds such an item through the RecordStore and answers true or false without showing a message.
 * The table's open count shows that adding leaves the table as open or closed as it found it.
 */
#include "engine/message_todo.h"

#include <gtest/gtest.h>

#include <string>

#include "store/file/memory_file_system.h"
#include "store/layout/tables.h"
#include "support/scripted_prompter.h"

namespace chronoly {
namespace {

TEST(MessageToDoItem, HoldsTheFirstFortyCharactersAtPriorityFiveNotDone) {
    const std::string forty = "0123456789012345678901234567890123456789";
    const std::string e = "\xc3\xa9";  // é, two bytes
    struct Case {
        const char* name;
        std::string message;
        std::string todo;
    };
    // The limit counts bytes. 39 bytes plus a two-byte character would make 41, so the character
    // is dropped; 38 plus two makes exactly forty, so it is kept.
    const Case cases[] = {
        {"short", "Call the bank", "Call the bank"},
        {"exactly forty", forty, forty},
        {"a hundred characters", forty + forty + forty.substr(0, 20), forty},
        {"a two-byte character across the end is left out", forty.substr(0, 39) + e + "xyz",
         forty.substr(0, 39)},
        {"a two-byte character that fits is kept", forty.substr(0, 38) + e + "xyz",
         forty.substr(0, 38) + e},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Record item = messageToDoItem(c.message);
        EXPECT_EQ(item.text(tdo::Todo), c.todo);
        EXPECT_EQ(item.number(tdo::Priority), 5);
        EXPECT_EQ(item.number(tdo::Done), 0);
    }
}

TEST(AddMessageToToDo, AddsAnItemAndLeavesTheTableAsItWas) {
    MemoryFileSystem fs;
    RecordFileRegistry registry{fs};
    testing_support::ScriptedPrompter prompter;
    RecordStore store{prompter, registry};

    // With the table closed, each add opens the table and closes it again, so afterwards nothing
    // holds it open.
    EXPECT_EQ(runToCompletion(addMessageToToDo(store, "Water the plants")), true);
    EXPECT_EQ(runToCompletion(addMessageToToDo(store, "Water the plants")), true);
    EXPECT_EQ(store.todo().openCount(), 0);
    EXPECT_FALSE(store.todo().driver().isOpen());

    ASSERT_TRUE(runToCompletion(store.useTable(store.todo()))->opened);
    EXPECT_EQ(store.todo().recordCount(), 2u);
    // Another user keeps it open; adding only counts one more meanwhile.
    EXPECT_EQ(runToCompletion(addMessageToToDo(store, "Third")), true);
    EXPECT_EQ(store.todo().openCount(), 1);
    EXPECT_EQ(store.todo().recordCount(), 3u);
}

TEST(AddMessageToToDo, AFailedAddIsAnAnswerNotAMessage) {
    MemoryFileSystem fs;
    RecordFileRegistry registry{fs};
    testing_support::ScriptedPrompter prompter;
    RecordStore store{prompter, registry};
    ASSERT_TRUE(runToCompletion(store.useTable(store.todo()))->opened);
    // With writes failing, the add answers false, shows nothing, and leaves the table open for its
    // one user.
    fs.failFrom(fs.mutatingOperations());
    EXPECT_EQ(runToCompletion(addMessageToToDo(store, "Lost")), false);
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(store.todo().openCount(), 1);
}

}  // namespace
}  // namespace chronoly
