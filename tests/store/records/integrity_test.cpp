/*
 * Checks the record operations that run inside transactions and keep the tables consistent.
 * Deleting or renumbering a task carries its scripting steps with it, and a category that a task
 * names exactly can be neither deleted nor renamed. A change by another process, a lock held
 * elsewhere and a failed commit are each reported, and after a failed commit every table is left
 * as it was. Each operation returns 0 on success and a nonzero code otherwise, and the messages
 * shown are captured by ScriptedPrompter.
 */
#include "store/records/integrity.h"

#include <gtest/gtest.h>

#include "store/file/memory_file_system.h"
#include "store/layout/tables.h"
#include "support/scripted_prompter.h"

namespace chronoly {
namespace {

using testing_support::ScriptedPrompter;

class IntegrityTest : public testing::Test {
protected:
    void SetUp() override {
        for (Table* t :
             {&store.schedule(), &store.categories(), &store.todo(), &store.scripting()}) {
            ASSERT_TRUE(runToCompletion(store.useTable(*t))->opened);
        }
    }

    // The helpers add records straight to the tables, using EXPECT so that a failed add still lets
    // the test go on.
    Record addTask(int id, const std::string& category) {
        Record r(scheduleTable());
        r.setNumber(sch::Id, id);
        r.setText(sch::Category, category);
        r.setText(sch::Description, "Task " + std::to_string(id));
        EXPECT_TRUE(store.schedule().add(r));
        return r;
    }
    void addStep(int task, int sequence) {
        Record s(scriptingTable());
        s.setNumber(scr::Id, task);
        s.setNumber(scr::Sequence, sequence);
        EXPECT_TRUE(store.scripting().add(s));
    }
    Record addCategory(const std::string& name) {
        Record c(categoriesTable());
        c.setText(cat::Category, name);
        EXPECT_TRUE(store.categories().add(c));
        return c;
    }
    // Lists (task id, sequence) pairs in SCR:KEYID order, which sorts by id and then by sequence.
    std::vector<std::pair<std::int64_t, std::int64_t>> steps() {
        std::vector<std::pair<std::int64_t, std::int64_t>> out;
        Record s(scriptingTable());
        store.scripting().positionByKey(scr::KeyId);
        while (store.scripting().next(s))
            out.push_back({s.number(scr::Id), s.number(scr::Sequence)});
        return out;
    }
    std::vector<std::string> categories() {
        std::vector<std::string> out;
        Record c(categoriesTable());
        store.categories().positionByKey(cat::KeyCategory);
        while (store.categories().next(c)) out.push_back(c.text(cat::Category));
        return out;
    }
    int run(Task<int> task) { return *runToCompletion(std::move(task)); }

    MemoryFileSystem fs;
    RecordFileRegistry registry{fs};
    RecordFileRegistry otherProcess{fs};
    ScriptedPrompter prompter;
    RecordStore store{prompter, registry};
};

TEST_F(IntegrityTest, DeletingATaskTakesItsStepsAndOnlyThose) {
    Record lonely = addTask(1, "");
    Record scripted = addTask(2, "");
    addTask(3, "");
    for (int seq : {1, 2, 3}) addStep(2, seq);
    for (int seq : {1, 2}) addStep(3, seq);
    // Task 1 has no steps, so deleting it leaves all five. Deleting task 2 removes its three steps
    // and leaves task 3's two. No message appears, and SM.KDB holds data, which shows the writes
    // reached the file system.
    EXPECT_EQ(run(removeScheduleRecord(store, lonely)), 0);
    EXPECT_EQ(steps().size(), 5u);
    EXPECT_EQ(run(removeScheduleRecord(store, scripted)), 0);
    EXPECT_EQ(steps(), (std::vector<std::pair<std::int64_t, std::int64_t>>{{3, 1}, {3, 2}}));
    EXPECT_EQ(store.schedule().recordCount(), 1u);
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_FALSE(fs.fileContents("SM.KDB").empty());
}

TEST_F(IntegrityTest, ACategoryInUseCannotBeDeletedUntilNoTaskNamesIt) {
    Record work = addCategory("Work");
    Record task = addTask(1, "Work");
    // Any task naming the category blocks the delete. The call returns 1, shows one integrity
    // message naming Schedule, and keeps the category.
    EXPECT_EQ(run(removeCategoryRecord(store, work)), 1);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].caption, "Referential Integrity Delete Error");
    EXPECT_EQ(prompter.shown[0].text,
              "This record is referenced from the file Schedule.  This record cannot be deleted "
              "while these references exist.");
    EXPECT_EQ(categories(), std::vector<std::string>{"Work"});

    // Once the task names Home instead, nothing refers to Work any more, and the delete succeeds.
    task.setText(sch::Category, "Home");
    ASSERT_TRUE(store.schedule().put(task));
    EXPECT_EQ(run(removeCategoryRecord(store, work)), 0);
    EXPECT_TRUE(categories().empty());
    // The Schedule table was only borrowed.
    EXPECT_EQ(store.schedule().openCount(), 1);
}

TEST_F(IntegrityTest, OnlyAnExactNameCountsAsInUse) {
    Record work = addCategory("Work");
    addTask(1, "work");
    // A task named "work" differs only in case, so it does not block deleting "Work".
    EXPECT_EQ(run(removeCategoryRecord(store, work)), 0);
    // Names differing in case sort together; one exact use among them blocks.
    Record home = addCategory("Home");
    addTask(2, "HOME");
    addTask(3, "home");
    addTask(4, "Home");
    // Tasks 2 and 3 alone would not block the delete. The exact name on task 4 does.
    EXPECT_EQ(run(removeCategoryRecord(store, home)), 1);
}

TEST_F(IntegrityTest, RenamingACategoryInUseIsRefusedAndTheNameRestored) {
    Record work = addCategory("Work");
    addTask(1, "Work");
    work.setText(cat::Category, "Office");
    // The old name is passed alongside the edited record. The rename is refused with 1, the
    // record's text goes back to "Work", and the table is unchanged. An unused category renames
    // freely, listed in key order with Leisure before Work, and the task still names Work.
    EXPECT_EQ(run(changeCategoryRecord(store, work, "Work")), 1);
    EXPECT_EQ(work.text(cat::Category), "Work");
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].caption, "Referential Integrity Update Error");
    EXPECT_EQ(categories(), std::vector<std::string>{"Work"});

    Record spare = addCategory("Spare");
    spare.setText(cat::Category, "Leisure");
    EXPECT_EQ(run(changeCategoryRecord(store, spare, "Spare")), 0);
    EXPECT_EQ(categories(), (std::vector<std::string>{"Leisure", "Work"}));
    Record t(scheduleTable());
    store.schedule().positionByKey(sch::KeyId);
    ASSERT_TRUE(store.schedule().next(t));
    EXPECT_EQ(t.text(sch::Category), "Work");
}

TEST_F(IntegrityTest, AChangeByAnotherProcessIsShownAndTheNextSaveSucceeds) {
    Record mine(todoTable());
    mine.setText(tdo::Todo, "Paint the fence");
    mine.setNumber(tdo::Priority, 5);
    ASSERT_TRUE(store.todo().add(mine));

    TableHandle theirs(todoTable(), otherProcess);
    ASSERT_TRUE(theirs.open().ok());
    Record their(todoTable());
    theirs.positionByKey(tdo::KeyTodo);
    ASSERT_TRUE(theirs.next(their).ok());
    their.setText(tdo::Todo, "Paint the gate");
    their.setNumber(tdo::Priority, 2);
    ASSERT_TRUE(theirs.put(their).ok());

    mine.setNumber(tdo::Priority, 9);
    // Code 2 marks a record changed by another station, as distinct from 1. After the message,
    // mine holds their text and priority, and the next change made from that version succeeds.
    EXPECT_EQ(run(changeToDoRecord(store, mine)), 2);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, "This record was changed by another station.");
    EXPECT_EQ(mine.text(tdo::Todo), "Paint the gate");
    EXPECT_EQ(mine.number(tdo::Priority), 2);
    mine.setNumber(tdo::Priority, 9);
    EXPECT_EQ(run(changeToDoRecord(store, mine)), 0);
}

TEST_F(IntegrityTest, ALockHeldElsewhereCancelsTheTransaction) {
    Record item(todoTable());
    item.setText(tdo::Todo, "Locked out");
    ASSERT_TRUE(store.todo().add(item));
    TableHandle holder(todoTable(), otherProcess);
    ASSERT_TRUE(holder.open().ok());
    TableHandle* held[] = {&holder};
    ASSERT_TRUE(otherProcess.beginTransaction(held, std::chrono::seconds(1)).ok());
    EXPECT_EQ(run(removeToDoRecord(store, item)), 1);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text,
              "Error: (File Is Already Locked (32)) attempting to frame the Delete transaction on "
              "Todo.  Delete transaction cancelled.");
    item.setNumber(tdo::Priority, 3);
    EXPECT_EQ(run(changeToDoRecord(store, item)), 1);
    EXPECT_EQ(prompter.shown.back().text,
              "Error: (File Is Already Locked (32)) attempting to frame the Update transaction on "
              "Todo.  Update transaction cancelled.");
    // Rolling back releases the lock, so the delete succeeds, and this store's registry is left
    // with no open transaction.
    otherProcess.rollbackTransaction();
    EXPECT_EQ(run(removeToDoRecord(store, item)), 0);
    EXPECT_FALSE(store.registry().inTransaction());
}

TEST_F(IntegrityTest, ANewTaskIdCarriesTheStepsAlong) {
    Record t = addTask(5, "");
    addStep(5, 1);
    addStep(5, 2);
    addStep(6, 1);
    t.setNumber(sch::Id, 8);
    // The old id 5 is passed along, so task 5's steps are renumbered to 8 while task 6's step is
    // untouched. In key order this gives (6,1), (8,1), (8,2).
    EXPECT_EQ(run(changeScheduleRecord(store, t, 5)), 0);
    EXPECT_EQ(steps(),
              (std::vector<std::pair<std::int64_t, std::int64_t>>{{6, 1}, {8, 1}, {8, 2}}));
}

TEST_F(IntegrityTest, AFailedDeleteOfAStepLeavesEverythingAsItWas) {
    Record t = addTask(1, "");
    for (int seq : {1, 2, 3}) addStep(1, seq);
    // Commits fail from here: the transaction's writes must all go.
    fs.failFrom(fs.mutatingOperations());
    // The delete returns 1 with a Delete Operation Error. Once failures are cleared, all three
    // steps and the task are still there, and no transaction is left open.
    EXPECT_EQ(run(removeScheduleRecord(store, t)), 1);
    EXPECT_EQ(prompter.shown.back().caption, "Delete Operation Error");
    fs.clearFailure();
    EXPECT_EQ(steps().size(), 3u);
    EXPECT_EQ(store.schedule().recordCount(), 1u);
    EXPECT_FALSE(store.registry().inTransaction());
}

}  // namespace
}  // namespace chronoly
