/*
 * Tests of the housekeeping commands that clear disabled or completed tasks, the to-do list, saved
 * window placements in an INI file, and the script queue. Each command is a coroutine run with
 * runToCompletion that first asks a Yes/No question through a ScriptedPrompter. The prompter's
 * answers supply the reply, and its shown list records every message in order. Store tests use an
 * in-memory file system whose injected read or write failures bring out the error messages; INI
 * tests use a real temporary file. housekeepingQuestion and housekeepingNotice build the exact
 * messages expected.
 */
#include "engine/housekeeping.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <utility>

#include "runtime/date_time.h"
#include "runtime/ini_file.h"
#include "store/file/memory_file_system.h"
#include "store/layout/tables.h"
#include "support/scripted_prompter.h"

namespace chronoly {
namespace {

using testing_support::ScriptedPrompter;

// The confirmation each command asks first: an exclamation icon, Yes and No, with No as the
// default.
Message housekeepingQuestion(std::string text) {
    return Message{"Housekeeping", std::move(text), MessageIcon::Exclamation,
                   button::kYes | button::kNo, button::kNo};
}

// The closing notice has no icon and a single OK button.
Message housekeepingNotice(std::string text) {
    return Message{"Housekeeping", std::move(text), MessageIcon::None, button::kOk, button::kOk};
}

class HousekeepingTest : public testing::Test {
protected:
    // Both tables are opened for every test, and a failed open stops the test before any command
    // runs.
    void SetUp() override {
        ASSERT_TRUE(runToCompletion(store.useTable(store.schedule()))->opened);
        ASSERT_TRUE(runToCompletion(store.useTable(store.todo()))->opened);
    }

    void addTask(int id, bool disabled, bool completed) {
        Record r(scheduleTable());
        r.setNumber(sch::Id, id);
        r.setText(sch::Description, "Task " + std::to_string(id));
        r.setText(sch::ScheduleType, "Once");
        // The date is the id-th of January 2026, so the ids used here, up to 14, give valid dates.
        r.setNumber(sch::Date, dayCountOf(2026, 1, id));
        r.setFlag(sch::Disabled, disabled);
        r.setFlag(sch::Completed, completed);
        ASSERT_TRUE(store.schedule().add(r));
    }
    // An enabled task (1), a disabled one (2), a history record (3: disabled
    // and completed) and an enabled completed one (4), each twice.
    void addMixedTasks() {
        for (int base : {0, 10}) {
            addTask(base + 1, false, false);
            addTask(base + 2, true, false);
            addTask(base + 3, true, true);
            addTask(base + 4, false, true);
        }
    }
    void removeAllTasks() {
        Record r(scheduleTable());
        // Records are read in Id order and each one read is erased; a failed erase stops the test.
        store.schedule().positionByKey(sch::KeyId);
        while (store.schedule().next(r)) ASSERT_TRUE(store.schedule().erase());
    }
    std::set<std::int64_t> taskIds() {
        std::set<std::int64_t> ids;
        Record r(scheduleTable());
        store.schedule().positionByKey(sch::KeyId);
        while (store.schedule().next(r)) ids.insert(r.number(sch::Id));
        return ids;
    }
    void addToDoItems(int count) {
        for (int i = 0; i < count; ++i) {
            Record r(todoTable());
            r.setText(tdo::Todo, "Item " + std::to_string(i));
            r.setNumber(tdo::Priority, i);
            ASSERT_TRUE(store.todo().add(r));
        }
    }
    std::uint32_t toDoCount() { return store.todo().recordCount(); }

    MemoryFileSystem fs;
    RecordFileRegistry registry{fs};
    // The store has its own prompter, so prompter.shown holds only what the commands under test
    // show.
    ScriptedPrompter storePrompter;
    RecordStore store{storePrompter, registry};
    ScriptedPrompter prompter;
};

TEST_F(HousekeepingTest, RemovalsAskFirstAndRemoveOnlyWhatTheyNameOnYes) {
    struct Case {
        const char* name;
        std::function<Task<void>(RecordStore&, Prompter&)> command;
        int answer;
        std::set<std::int64_t> remaining;
        std::vector<Message> shown;
    };
    // The remaining ids follow from the flags. Clearing disabled tasks removes 2, 3, 12 and 13,
    // clearing completed ones removes 3, 4, 13 and 14, and a No keeps all eight.
    const std::set<std::int64_t> all = {1, 2, 3, 4, 11, 12, 13, 14};
    const Case cases[] = {
        {"disabled tasks and history go, enabled tasks stay",
         clearDisabledTasks,
         button::kYes,
         {1, 4, 11, 14},
         {housekeepingQuestion("Remove disabled tasks?"),
          housekeepingNotice("Disabled tasks removed.")}},
        {"disabled tasks, answered No",
         clearDisabledTasks,
         button::kNo,
         all,
         {housekeepingQuestion("Remove disabled tasks?")}},
        {"completed tasks and history go",
         clearCompletedTasks,
         button::kYes,
         {1, 2, 11, 12},
         {housekeepingQuestion("Remove completed tasks?"),
          housekeepingNotice("Completed tasks removed.")}},
        {"completed tasks, answered No",
         clearCompletedTasks,
         button::kNo,
         all,
         {housekeepingQuestion("Remove completed tasks?")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case rebuilds the same eight tasks and clears the shown messages, so no case
        // depends on the one before.
        removeAllTasks();
        addMixedTasks();
        prompter.shown.clear();
        // One answer is given for the one question each command asks.
        prompter.answers = {c.answer};
        ASSERT_TRUE(runToCompletion(c.command(store, prompter)));
        EXPECT_EQ(taskIds(), c.remaining);
        EXPECT_EQ(prompter.shown, c.shown);
    }
}

TEST_F(HousekeepingTest, ClearingTheToDoListRemovesEveryItemOnYes) {
    addToDoItems(5);
    prompter.answers = {button::kNo};
    ASSERT_TRUE(runToCompletion(clearToDoList(store, prompter)));
    EXPECT_EQ(toDoCount(), 5u);
    EXPECT_EQ(prompter.shown, std::vector<Message>{housekeepingQuestion("Clear To Do list?")});

    prompter.shown.clear();
    prompter.answers = {button::kYes};
    ASSERT_TRUE(runToCompletion(clearToDoList(store, prompter)));
    EXPECT_EQ(toDoCount(), 0u);
    const std::vector<Message> expected = {housekeepingQuestion("Clear To Do list?"),
                                           housekeepingNotice("To Do list removed.")};
    EXPECT_EQ(prompter.shown, expected);
}

// A failed delete is reported and the scan goes on; a failed read ends it.
// Either way the closing notice follows.
TEST_F(HousekeepingTest, FailuresAreReportedAndTheClosingNoticeStillFollows) {
    struct Case {
        const char* name;
        std::function<Task<void>(RecordStore&, Prompter&)> command;
        bool readsFail;  // else writes fail
        int failures;
        const char* caption;
        const char* phrase;
        const char* done;
    };
    // failures counts the error messages. Each failed delete gives one: four for the disabled
    // tasks, four for the completed ones and three for the to-do items. A failed read gives one
    // and ends the scan.
    const Case cases[] = {
        {"deletes of disabled tasks", clearDisabledTasks, false, 4, "Cannot Remove History",
         " error while removing history", "Disabled tasks removed."},
        {"reading the schedule", clearDisabledTasks, true, 1, "Cannot Remove History",
         " error while removing history", "Disabled tasks removed."},
        {"deletes of completed tasks", clearCompletedTasks, false, 4, "Cannot Remove History",
         " error while removing history", "Completed tasks removed."},
        {"deletes of to-do items", clearToDoList, false, 3, "Cannot Remove To Do List",
         " error while removing To Do entry", "To Do list removed."},
        {"reading the to-do list", clearToDoList, true, 1, "Cannot Remove To Do List",
         " error while removing To Do entry", "To Do list removed."},
    };
    // The data is added only once, since no case removes anything. The checks after the loop
    // confirm that all eight tasks and three items remain.
    addMixedTasks();
    addToDoItems(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.shown.clear();
        prompter.answers = {button::kYes};
        if (c.readsFail) {
            fs.failReadsWith(EIO);
        } else {
            // The failure point is set at the file system's current count of mutating operations,
            // so the command's deletes are the operations that fail.
            fs.failFrom(fs.mutatingOperations());
        }
        ASSERT_TRUE(runToCompletion(c.command(store, prompter)));
        // Both kinds of failure are switched off again before the next case.
        fs.failReadsWith(0);
        fs.clearFailure();

        // The messages are the question, one error per failure and the closing notice. For
        // example, the to-do deletes give 1 + 3 + 1 = 5 messages.
        ASSERT_EQ(prompter.shown.size(), static_cast<std::size_t>(c.failures) + 2);
        for (int i = 1; i <= c.failures; ++i) {
            const Message& m = prompter.shown[static_cast<std::size_t>(i)];
            EXPECT_EQ(m.caption, c.caption);
            const std::string phrase = c.phrase;
            // Each error message is the failure's own text followed by the fixed phrase, so it
            // must be longer than the phrase.
            ASSERT_GT(m.text.size(), phrase.size()) << "the error's own text comes first";
            EXPECT_EQ(m.text.substr(m.text.size() - phrase.size()), phrase);
        }
        EXPECT_EQ(prompter.shown.back(), housekeepingNotice(c.done));
    }
    EXPECT_EQ(taskIds().size(), 8u);
    EXPECT_EQ(toDoCount(), 3u);
}

class HousekeepingIniTest : public testing::Test {
protected:
    void SetUp() override {
        // The file is in the test temp directory under a name holding the process id. It is
        // removed before and after each test, so each test starts without it.
        path_ = (std::filesystem::path(::testing::TempDir()) /
                 ("housekeeping-" + std::to_string(::getpid()) + ".ini"))
                    .string();
        std::filesystem::remove(path_);
    }
    void TearDown() override { std::filesystem::remove(path_); }
    // Binary mode keeps the text byte for byte, with no line-ending conversion, as the exact
    // comparisons need.
    void write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
    std::string contents() {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string path_;
};

TEST_F(HousekeepingIniTest, ResetAnsweredNoChangesNothing) {
    const std::string before = "[Main]\nXPosit=100\nYPosit=50\n";
    write(before);
    ScriptedPrompter prompter;
    prompter.answers = {button::kNo};
    ASSERT_TRUE(runToCompletion(resetSavedWindowSettings(prompter, path_)));
    // Answered No, the file is left byte for byte as it was written.
    EXPECT_EQ(contents(), before);
    EXPECT_EQ(prompter.shown,
              std::vector<Message>{housekeepingQuestion("Reset saved window settings?")});
}

TEST_F(HousekeepingIniTest, ResetWritesEveryPlacementKeyEmptyInOrder) {
    ScriptedPrompter prompter;
    prompter.answers = {button::kYes};
    ASSERT_TRUE(runToCompletion(resetSavedWindowSettings(prompter, path_)));
    // Written into an empty file, the sections and keys appear in the order
    // they were written. The lists are spelled out here, not taken from the
    // code under test, so that a renamed or missing window is noticed.
    const char* const sections[] = {
        "BrowseSchedule",    "Main",           "Calendar",         "ViewToDo",
        "UpdateTodo",        "Setup",          "AddProgramWizard", "AddMessageWizard",
        "BrowseTodo",        "UpdateSchedule", "UpdateScripting",  "ViewScriptKeys",
        "AddScripting",      "ShowMessage",    "SystemInfo",       "AddTaskWizard",
        "SpecialEventWizard"};
    const std::string keys =
        "Maximize=\nXPosit=\nYPosit=\nWidth=\nHeight=\n?Browse:1=\n?Browse:2=\nWindowScaled=\n";
    // Each section is its bracketed name followed by the eight keys with empty values. Sections
    // are separated by a blank line, with none before the first.
    std::string expected;
    for (const char* section : sections) {
        if (!expected.empty()) expected += "\n";
        expected += "[" + std::string(section) + "]\n" + keys;
    }
    EXPECT_EQ(contents(), expected);
    EXPECT_EQ(prompter.shown.size(), 1u) << "no message follows a reset";
}

TEST_F(HousekeepingIniTest, ResetLeavesOtherSectionsAlone) {
    // Sections outside the reset keep their values, while the Main keys become empty and the other
    // placement sections are added.
    write(
        "[Settings]\nStartUpActive=1\n[BrowseCategories]\nXPosit=5\n[Main]\nXPosit=100\nYPosit="
        "50\n");
    ScriptedPrompter prompter;
    prompter.answers = {button::kYes};
    ASSERT_TRUE(runToCompletion(resetSavedWindowSettings(prompter, path_)));
    EXPECT_EQ(readIniString(path_, "Settings", "StartUpActive", "?"), "1");
    EXPECT_EQ(readIniString(path_, "BrowseCategories", "XPosit", "?"), "5");
    EXPECT_EQ(readIniString(path_, "Main", "XPosit", "?"), "");
    // A key present with an empty value reads as the number 0.
    EXPECT_EQ(readIniNumber(path_, "Main", "YPosit"), 0);
    // The "?" default tells a missing key apart from a key that is present with an empty value.
    EXPECT_EQ(readIniString(path_, "SpecialEventWizard", "WindowScaled", "?"), "");
}

TEST(HousekeepingScriptQueue, EmptiesTheQueueOnYesAndConfirmsEvenWithoutOne) {
    struct Case {
        const char* name;
        int answer;
        bool withQueue;
        int cleared;
        std::size_t shown;
    };
    // Without a queue, the clear function stays empty and is never called, yet a Yes still gets
    // the closing notice. A No shows only the question.
    const Case cases[] = {
        {"Yes empties the queue", button::kYes, true, 1, 2},
        {"No leaves it", button::kNo, true, 0, 1},
        {"Yes without a queue yet", button::kYes, false, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompter prompter;
        prompter.answers = {c.answer};
        int cleared = 0;
        std::function<void()> clear;
        // The clear function only counts its calls, so cleared shows whether the queue was
        // emptied.
        if (c.withQueue) clear = [&cleared] { ++cleared; };
        ASSERT_TRUE(runToCompletion(clearScriptQueue(prompter, clear)));
        EXPECT_EQ(cleared, c.cleared);
        ASSERT_EQ(prompter.shown.size(), c.shown);
        EXPECT_EQ(prompter.shown.front(), housekeepingQuestion("Remove active scripts?"));
        if (c.shown == 2) {
            EXPECT_EQ(prompter.shown.back(),
                      housekeepingNotice("All active scripts have been removed"));
        }
    }
}

}  // namespace
}  // namespace chronoly
