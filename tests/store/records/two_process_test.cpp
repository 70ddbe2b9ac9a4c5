// The cases where another copy of the program works on the same file, with
// a real second process.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "store/layout/tables.h"
#include "store/records/integrity.h"
#include "support/child_process.h"
#include "support/scripted_prompter.h"

namespace chronoly {
namespace {

using testing_support::ChildProcess;
using testing_support::ScriptedPrompter;

class TwoProcessTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "chronoly-two-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        // The record store opens its files in the working directory.
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        // Restored in TearDown so that later tests do not run inside a deleted directory.
        previous_ = cwd;
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        ASSERT_TRUE(runToCompletion(store_.useTable(store_.todo()))->opened);
        item_.setText(tdo::Todo, "Paint the fence");
        item_.setNumber(tdo::Priority, 5);
        ASSERT_TRUE(store_.todo().add(item_));
    }
    void TearDown() override {
        // The table is released before leaving the directory and deleting it.
        store_.releaseTable(store_.todo());
        ASSERT_EQ(chdir(previous_.c_str()), 0);
        std::filesystem::remove_all(dir_);
    }
    // Puts the worker program's path first, since ChildProcess executes argv[0].
    std::vector<std::string> worker(std::vector<std::string> args) {
        args.insert(args.begin(), RECORD_FILE_WORKER);
        return args;
    }

    std::string dir_, previous_;
    // Declared before store_ so that it and prompter_ exist when store_ takes them.
    RecordFileRegistry registry_{realFileSystem()};
    ScriptedPrompter prompter_;
    RecordStore store_{prompter_, registry_};
    Record item_{todoTable()};
};

TEST_F(TwoProcessTest, AToDoItemChangedElsewhereIsShownThenSavedAgain) {
    ChildProcess other(worker({"todo-change", dir_, "Paint the gate", "2"}));
    // The worker prints "changed" once its edit of the shared record is done; waiting for its exit
    // as well means the edit is finished before this process saves.
    ASSERT_EQ(other.readLine(std::chrono::seconds(20)).value_or(""), "changed");
    other.wait();

    item_.setNumber(tdo::Priority, 9);
    // The save fails with 2, shows the warning once, and reloads item_ with the other process's
    // values, as the next checks confirm.
    EXPECT_EQ(*runToCompletion(changeToDoRecord(store_, item_)), 2);
    ASSERT_EQ(prompter_.shown.size(), 1u);
    EXPECT_EQ(prompter_.shown[0].text, "This record was changed by another station.");
    EXPECT_EQ(item_.text(tdo::Todo), "Paint the gate");
    EXPECT_EQ(item_.number(tdo::Priority), 2);
    item_.setNumber(tdo::Priority, 9);
    // After the reload, saving the same change again succeeds.
    EXPECT_EQ(*runToCompletion(changeToDoRecord(store_, item_)), 0);
}

TEST_F(TwoProcessTest, ALockHeldLongerThanTwoSecondsCancelsTheDelete) {
    ChildProcess holder(worker({"hold-lock", dir_}));
    // "locked" means the worker now holds the file lock, so the delete below must contend for it.
    ASSERT_EQ(holder.readLine(std::chrono::seconds(20)).value_or(""), "locked");
    const auto started = std::chrono::steady_clock::now();
    // The delete keeps trying for at least two seconds, then gives up with 1 and a framing warning
    // built from the lock error.
    EXPECT_EQ(*runToCompletion(removeToDoRecord(store_, item_)), 1);
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    ASSERT_EQ(prompter_.shown.size(), 1u);
    EXPECT_EQ(prompter_.shown[0].text,
              "Error: (File Is Already Locked (32)) attempting to frame the Delete transaction on "
              "Todo.  Delete transaction cancelled.");
    // Once the holder is killed, its lock no longer blocks the delete, which then succeeds.
    holder.signal(SIGKILL);
    holder.wait();
    EXPECT_EQ(*runToCompletion(removeToDoRecord(store_, item_)), 0);
}

}  // namespace
}  // namespace chronoly
