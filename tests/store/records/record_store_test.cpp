/*
 * Tests RecordStore's handling of tables and ids. It covers first-run creation, open counts, a
 * declaration that does not match the file, keys marked for rebuild, locks held by another process
 * with waits the user can end, and failed creation. It also covers next free ids, reserved task
 * ids with retries, history records, and field lookup by name across tables. WaitingFileSystem
 * wraps the memory file system so a test can act while the store sleeps waiting for a lock. A
 * second registry over the bare memory system plays another process.
 */
#include "store/records/record_store.h"

#include <gtest/gtest.h>

#include <functional>

#include "store/file/memory_file_system.h"
#include "store/layout/tables.h"
#include "store/records/field_directory.h"
#include "store/records/ids.h"
#include "support/scripted_prompter.h"

namespace chronoly {
namespace {

using testing_support::ScriptedPrompter;

// The memory file system, with a hook that runs while someone waits for a
// lock: the moment to let another process's lock go.
class WaitingFileSystem final : public FileSystem {
public:
    // Every call is passed to the wrapped memory file system; only sleepFor adds anything.
    explicit WaitingFileSystem(MemoryFileSystem& fs) : fs_(fs) {}
    IoStatus open(const std::string& path, OpenMode mode,
                  std::unique_ptr<RandomAccessFile>* file) override {
        return fs_.open(path, mode, file);
    }
    bool exists(const std::string& path) override { return fs_.exists(path); }
    std::string canonicalPath(const std::string& path) override { return fs_.canonicalPath(path); }
    IoStatus syncFolderOf(const std::string& path) override { return fs_.syncFolderOf(path); }
    std::chrono::steady_clock::time_point now() override { return fs_.now(); }
    // The total is updated before the hook runs, so the hook sees the running sum of all sleeps so
    // far. The hook may be empty. The sleep still reaches the memory file system afterwards.
    void sleepFor(std::chrono::microseconds d) override {
        waited += d;
        if (whileWaiting) whileWaiting(waited);
        fs_.sleepFor(d);
    }
    std::function<void(std::chrono::microseconds)> whileWaiting;
    std::chrono::microseconds waited{0};

private:
    MemoryFileSystem& fs_;
};

class RecordStoreTest : public testing::Test {
protected:
    OpenOutcome open(Table& table) { return *runToCompletion(store.openTableChecked(table)); }

    Record task(int id) {
        Record r(scheduleTable());
        r.setNumber(sch::Id, id);
        r.setText(sch::Description, "Task " + std::to_string(id));
        return r;
    }

    // The other process creates the table and holds the file locked.
    void lockElsewhere(TableHandle& holder) {
        // The holder creates the table and then opens a transaction over it. The transaction keeps
        // the file locked until rollbackTransaction.
        ASSERT_TRUE(holder.create().ok());
        ASSERT_TRUE(holder.open().ok());
        TableHandle* held[] = {&holder};
        ASSERT_TRUE(otherProcess.beginTransaction(held, std::chrono::seconds(1)).ok());
    }

    MemoryFileSystem memory;
    WaitingFileSystem fs{memory};
    RecordFileRegistry registry{fs};
    // otherProcess uses the memory system directly, so its own sleeps never run the hook.
    RecordFileRegistry otherProcess{memory};
    ScriptedPrompter prompter;
    RecordStore store{prompter, registry};
};

TEST_F(RecordStoreTest, FirstStartCreatesEveryTableWithoutAWord) {
    for (Table* t : {&store.history(), &store.schedule1(), &store.scripting(), &store.schedule(),
                     &store.categories(), &store.todo(), &store.tagFile()}) {
        const OpenOutcome outcome = *runToCompletion(store.useTable(*t));
        EXPECT_TRUE(outcome.opened) << t->name();
    }
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_TRUE(memory.exists("SM.KDB"));
    EXPECT_TRUE(memory.exists("TagFile_.KDB"));
    EXPECT_EQ(store.schedule().openCount(), 1);
    // A second user only counts; the last one closes.
    ASSERT_TRUE(runToCompletion(store.useTable(store.todo()))->opened);
    EXPECT_EQ(store.todo().openCount(), 2);
    store.releaseTable(store.todo());
    EXPECT_TRUE(store.todo().driver().isOpen());
    store.releaseTable(store.todo());
    EXPECT_FALSE(store.todo().driver().isOpen());
}

TEST_F(RecordStoreTest, ADeclarationThatDoesNotMatchEndsWithInvalidFile) {
    TableLayout other = TableLayoutBuilder("SM\\!ToDo", "TDO").field("X", FieldType::Long).build();
    TableHandle creator(other, registry);
    ASSERT_TRUE(creator.create().ok());
    const OpenOutcome outcome = open(store.todo());
    EXPECT_FALSE(outcome.opened);
    EXPECT_EQ(outcome.haltText, "Invalid File!");
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].caption, "Invalid File");
    EXPECT_EQ(prompter.shown[0].text,
              "Error: (Invalid Record Declaration (47)) accessing SM\\!ToDo.  Press OK to end this "
              "application.");
}

class DamagedKeysTest : public RecordStoreTest {
protected:
    // Writes one record, then replaces the table information inside a committed change. The new
    // information keeps nextRecord 2 and recordCount 1 but sets kKeysNeedRebuild, which the next
    // open finds.
    void SetUp() override {
        TableHandle t(todoTable(), registry);
        ASSERT_TRUE(t.create().ok());
        ASSERT_TRUE(t.open().ok());
        Record item(todoTable());
        item.setText(tdo::Todo, "Keep me");
        ASSERT_TRUE(t.add(item).ok());
        // Mark the keys stale, as a file whose keys need rebuilding reads.
        RecordFile& file = *t.file();
        ASSERT_TRUE(file.beginChange(std::chrono::seconds(1)).ok());
        TableInfo info;
        info.nextRecord = 2;
        info.recordCount = 1;
        info.flags = TableInfo::kKeysNeedRebuild;
        ASSERT_TRUE(file.tree().put(tableInfoKey(t.tableNumber()), info.encode()).ok());
        ASSERT_TRUE(file.commit().ok());
    }
};

TEST_F(DamagedKeysTest, YesRebuildsTheKeysAndOpens) {
    prompter.answers = {button::kYes};
    // Answering Yes rebuilds the keys, and the record can then be read through KeyTodo.
    EXPECT_TRUE(open(store.todo()).opened);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text,
              "SM\\!ToDo key file is invalid.  Do you want to rebuild the key?");
    Record item(todoTable());
    ASSERT_TRUE(store.todo().positionByKey(tdo::KeyTodo));
    ASSERT_TRUE(store.todo().next(item));
    EXPECT_EQ(item.text(tdo::Todo), "Keep me");
}

TEST_F(DamagedKeysTest, NoEndsWithInvalidKey) {
    prompter.answers = {button::kNo};
    // Answering No leaves the table closed and ends with the Invalid Key halt text.
    const OpenOutcome outcome = open(store.todo());
    EXPECT_FALSE(outcome.opened);
    EXPECT_EQ(outcome.haltText, "Invalid Key!");
}

TEST_F(RecordStoreTest, ALockedFileIsRecoveredOnceItsHolderGoes) {
    TableHandle holder(todoTable(), otherProcess);
    ASSERT_NO_FATAL_FAILURE(lockElsewhere(holder));
    // The holder lets go only after the first open has given up.
    fs.whileWaiting = [&](std::chrono::microseconds waited) {
        if (waited > std::chrono::seconds(3) && otherProcess.inTransaction()) {
            otherProcess.rollbackTransaction();
        }
    };
    EXPECT_TRUE(open(store.todo()).opened);
    EXPECT_TRUE(prompter.shown.empty());
}

// Another program holds the file past the open's own waits: the user is
// told that the program waits, looks again and again, and the program goes
// on once the file is free, with no warning.
TEST_F(RecordStoreTest, AFileHeldLockedIsWaitedForAndSaidSo) {
    TableHandle holder(todoTable(), otherProcess);
    ASSERT_NO_FATAL_FAILURE(lockElsewhere(holder));
    int looks = 0;
    // onPause runs at each look while the wait is shown, and returning true keeps waiting. The
    // fifth look releases the lock, so exactly one wait message appears and waiting is cleared at
    // the end.
    prompter.onPause = [&] {
        EXPECT_TRUE(prompter.waiting);
        if (++looks == 5) otherProcess.rollbackTransaction();
        return true;
    };
    EXPECT_TRUE(open(store.todo()).opened);
    EXPECT_EQ(looks, 5);
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(prompter.waits,
              (std::vector<std::string>{"Waiting for SM.KDB, which another program holds locked; "
                                        "going on as soon as it is free"}));
    EXPECT_FALSE(prompter.waiting);
}

// The user stops waiting: the file could not be opened, as any open that
// fails ends.
TEST_F(RecordStoreTest, AFileThatStaysLockedEndsWithDiskErrorOnceTheUserStopsWaiting) {
    TableHandle holder(todoTable(), otherProcess);
    ASSERT_NO_FATAL_FAILURE(lockElsewhere(holder));
    int looks = 0;
    // onPause returns false on the third look, which ends the wait. The open fails with a single
    // prompt quoting error 32. The final rollback releases the lock that the holder still keeps.
    prompter.onPause = [&] { return ++looks < 3; };
    const OpenOutcome outcome = open(store.todo());
    EXPECT_EQ(outcome.haltText, "Disk Error");
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text,
              "File (SM\\!ToDo) could not be opened.  Error: File Is Already Locked (32).");
    EXPECT_EQ(prompter.waits.size(), 1u);
    EXPECT_FALSE(prompter.waiting);
    otherProcess.rollbackTransaction();
}

TEST_F(RecordStoreTest, AFileThatCannotBeCreatedEndsWithFileCreationError) {
    memory.failFrom(0);
    const OpenOutcome outcome = open(store.todo());
    EXPECT_EQ(outcome.haltText, "File Creation Error!");
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].caption, "File Creation Error");
    EXPECT_NE(prompter.shown[0].text.find("creating SM\\!ToDo."), std::string::npos);
}

TEST_F(RecordStoreTest, NextFreeIdFollowsTheHighestAndNeverFillsGaps) {
    ASSERT_TRUE(open(store.schedule()).opened);
    // An empty table gives 1. With 1, 2 and 7 stored, the next id is 7 + 1 = 8, and the gap from 3
    // to 6 is not reused. Once the table is closed, the coroutine still completes but yields a
    // false value and shows Record Retrieval Error.
    EXPECT_EQ(*runToCompletion(store.nextFreeId(store.schedule(), sch::KeyId)), 1);
    for (int id : {1, 2, 7}) {
        Record r = task(id);
        ASSERT_TRUE(store.schedule().add(r));
    }
    EXPECT_EQ(*runToCompletion(store.nextFreeId(store.schedule(), sch::KeyId)), 8);
    store.schedule().close();
    const auto failed = runToCompletion(store.nextFreeId(store.schedule(), sch::KeyId));
    ASSERT_TRUE(failed);
    EXPECT_FALSE(*failed);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].caption, "Record Retrieval Error");
}

TEST_F(RecordStoreTest, ANewTaskReservesItsIdAndRetriesThreeTimesPerAnswer) {
    ASSERT_TRUE(open(store.schedule()).opened);
    Record prepared = task(0);
    prepared.setMemo("Prepared text");
    // The reserved record copies the prepared one, memo included, and receives the next id, 1.
    auto reserved = *runToCompletion(reserveScheduleRecord(store, prepared));
    ASSERT_TRUE(reserved);
    EXPECT_EQ(reserved->number(sch::Id), 1);
    EXPECT_EQ(reserved->memo(), "Prepared text");
    EXPECT_TRUE(reserved->origin());

    // Every add fails from now on: three tries, the question, three more.
    memory.failFrom(memory.mutatingOperations());
    // Each answer follows three failed adds, which gives two prompts. Cancel ends with an empty
    // result.
    prompter.answers = {button::kRetry, button::kCancel};
    auto gaveUp = *runToCompletion(reserveScheduleRecord(store, prepared));
    EXPECT_FALSE(gaveUp);
    ASSERT_EQ(prompter.shown.size(), 2u);
    EXPECT_EQ(prompter.shown[0].caption, "Auto Increment Error");
    EXPECT_EQ(prompter.shown[1].caption, "Auto Increment Error");
}

TEST_F(RecordStoreTest, HistoryRecordsCopyFieldsByNameWithTheirOwnId) {
    ASSERT_TRUE(open(store.history()).opened);
    Record t = task(42);
    t.setFlag(sch::AdvanceWarned, true);
    t.setFlag(sch::Warn, false);
    t.setFlag(sch::UserSkip, true);
    t.setMemo("Remember");
    // History assigns its own ids, 1 and 2, rather than using the task's 42, and previous() from
    // the KeyId position reads the last one. Completed reads 1 although the task never set it.
    // Only the first 8 characters of the memo are compared.
    ASSERT_TRUE(*runToCompletion(addHistoryRecord(store, t)));
    ASSERT_TRUE(*runToCompletion(addHistoryRecord(store, t)));
    Record h(historyTable());
    ASSERT_TRUE(store.history().positionByKey(his::KeyId));
    ASSERT_TRUE(store.history().previous(h));
    EXPECT_EQ(h.number(his::Id), 2);
    EXPECT_EQ(h.text(his::Description), "Task 42");
    EXPECT_EQ(h.number(his::Warn), 0);
    EXPECT_EQ(h.number(his::UserSkip), 1);
    EXPECT_EQ(h.number(his::Completed), 1);
    EXPECT_EQ(h.memo().substr(0, 8), "Remember");
}

TEST_F(RecordStoreTest, TheSchedulersHistoryIdStepsPastTakenIds) {
    ASSERT_TRUE(open(store.schedule1()).opened);
    Table& sch1 = store.schedule1();
    // An empty table gives 1. With ids 3 and 9 stored, the next id is 9 + 1 = 10.
    EXPECT_EQ(nextScheduleHistoryId(sch1), 1);
    for (int id : {3, 9}) {
        Record r(schedule1Table());
        r.setNumber(sch::Id, id);
        ASSERT_TRUE(sch1.add(r));
    }
    EXPECT_EQ(nextScheduleHistoryId(sch1), 10);
}

TEST(FieldDirectory, FieldsAndMemosByNameWithoutRegardToCase) {
    struct Case {
        const char* name;
        const TableLayout* table;
        int field;
        int memo;
    };
    const Case cases[] = {
        {"SCH:DATE", &scheduleTable(), sch::Date, -1},
        {"sch:Category", &scheduleTable(), sch::Category, -1},
        {"SCH1:DATE", &schedule1Table(), sch::Date, -1},
        {"SCH:Message", &scheduleTable(), -1, 0},
        {"SCH1:Message", &schedule1Table(), -1, 0},
        {"HIS:Message", &historyTable(), -1, 0},
        {"tdo:priority", &todoTable(), tdo::Priority, -1},
        {"TF_:VAL", &tagFileTable(), tf::Val, -1},
    };
    for (const Case& c : cases) {
        // Looks a prefixed name up across all tables, ignoring case. It returns the table together
        // with either a field index or a memo index, with -1 in the other. An unknown name gives
        // an empty result.
        const auto ref = findFieldByName(c.name);
        ASSERT_TRUE(ref) << c.name;
        EXPECT_EQ(ref->table, c.table) << c.name;
        EXPECT_EQ(ref->field, c.field) << c.name;
        EXPECT_EQ(ref->memo, c.memo) << c.name;
    }
    EXPECT_FALSE(findFieldByName("SCH:NOSUCHFIELD"));
}

}  // namespace
}  // namespace chronoly
