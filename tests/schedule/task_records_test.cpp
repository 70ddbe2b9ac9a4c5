/*
 * Checks how the record store primes a new schedule task, how a form save or cancel settles it,
 * how a special event copied from a due task behaves under the scheduler, and how categories and
 * skip marks are handled. The fixture opens the task tables in SetUp over an in-memory file system
 * and releases them in TearDown. Each test drives store operations through runToCompletion and
 * then reads schedule records back by Id with the stored helper, so every check is made against
 * what was actually written.
 */
#include "schedule/task_records.h"

#include <gtest/gtest.h>

#include "../engine/fake_services.h"
#include "engine/scheduler.h"
#include "schedule/insert_defaults.h"
#include "store/file/memory_file_system.h"
#include "store/layout/tables.h"
#include "store/records/form_save.h"
#include "support/scripted_prompter.h"

namespace chronoly {
namespace {

using namespace testing_support;

// A fixed day keeps every test independent of the real clock. 2026-12-12 is a Saturday, so the
// weekly task below is due on it.
const DayCount kToday = dayCountOf(2026, 12, 12);
// Builds a time of day from hours and minutes, with every smaller part zero.
TimeValue at(int h, int m) { return timeValueOf(h, m, 0, 0); }

class TaskRecordsTest : public testing::Test {
protected:
    // Every test needs the schedule and category tables open, so a failure to open them stops the
    // test here.
    void SetUp() override { ASSERT_TRUE(*runToCompletion(useTaskTables(store))); }
    void TearDown() override { releaseTaskTables(store); }

    // Runs primeNewTask to completion and returns the record it hands back for editing, or nullopt
    // when priming fails.
    std::optional<Record> prime(const Record& incoming) {
        return *runToCompletion(primeNewTask(store, incoming));
    }
    // Finds the schedule record with this Id by positioning on the Id key and reading one record.
    // The Id comparison rejects whatever record the read lands on when the Id is absent, so a
    // missing task yields nullopt.
    std::optional<Record> stored(std::int64_t id) {
        Record probe(scheduleTable());
        probe.setNumber(sch::Id, id);
        Record found(scheduleTable());
        Table& schedule = store.schedule();
        if (schedule.positionAtKeyValue(sch::KeyId, probe) && schedule.next(found) &&
            found.number(sch::Id) == id) {
            return found;
        }
        return std::nullopt;
    }
    // Adds a category row directly through the table, and the test fails if the add is refused.
    void addCategory(const char* name) {
        Record category(categoriesTable());
        category.setText(cat::Category, name);
        ASSERT_TRUE(store.categories().add(category));
    }
    // A message task due each Saturday at 10:00, dated kToday. The scheduler test clocks in at
    // 10:01 so that this task is due.
    Record weekly(std::int32_t id) {
        Record task(scheduleTable());
        task.setNumber(sch::Id, id);
        task.setText(sch::TaskType, "Display Message");
        task.setText(sch::Description, "Weekly");
        task.setText(sch::ScheduleType, "Day of Week");
        task.setFlag(sch::Saturday, true);
        task.setNumber(sch::Date, kToday);
        task.setNumber(sch::Time, at(10, 0));
        task.setMemo("Water the plants");
        return task;
    }

    // Members are built in declaration order, and each takes a reference to the one before it: the
    // registry uses fs, and the store uses the prompter and the registry. Reordering these lines
    // would hand the store an unconstructed object.
    MemoryFileSystem fs;
    RecordFileRegistry registry{fs};
    ScriptedPrompter prompter;
    RecordStore store{prompter, registry};
};

// Priming writes a placeholder row with Disabled and AdvanceWarned set, yet hands back an editable
// copy with both flags clear. Id 1 shows that the first task in an empty table is numbered 1.
TEST_F(TaskRecordsTest, ThePlaceholderIsStoredDisabledAndTheEditedTaskIsNot) {
    Record incoming(scheduleTable());
    incoming.setText(sch::Description, "Draft");
    const std::optional<Record> task = prime(incoming);
    ASSERT_TRUE(task);
    EXPECT_EQ(task->number(sch::Id), 1);
    EXPECT_FALSE(task->flag(sch::Disabled));
    EXPECT_FALSE(task->flag(sch::AdvanceWarned));
    const std::optional<Record> placeholder = stored(1);
    ASSERT_TRUE(placeholder);
    EXPECT_TRUE(placeholder->flag(sch::Disabled));
    EXPECT_TRUE(placeholder->flag(sch::AdvanceWarned));
    EXPECT_EQ(placeholder->text(sch::Description), "Draft");

    // The edited task is written over the placeholder as the user left it.
    Record edited = *task;
    // Confirming an insert form overwrites the placeholder row with the edited copy, clearing the
    // two flags that priming set. The expected outcome is {true, Completed}.
    FormSave save(store, scheduleFormKind(store, 1), FormRequest::Insert, edited);
    EXPECT_EQ(*runToCompletion(save.confirm(edited)), (FormOutcome{true, FormResponse::Completed}));
    EXPECT_FALSE(stored(1)->flag(sch::Disabled));
    EXPECT_FALSE(stored(1)->flag(sch::AdvanceWarned));
}

// Cancelling the insert removes the placeholder row, leaving an empty table, so the next prime
// hands out Id 1 again.
TEST_F(TaskRecordsTest, ACancelledInsertLeavesNothingAndItsIdIsReused) {
    const std::optional<Record> task = prime(Record(scheduleTable()));
    ASSERT_TRUE(task);
    Record edited = *task;
    FormSave save(store, scheduleFormKind(store, 0), FormRequest::Insert, edited);
    runToCompletion(save.cancel(edited));
    EXPECT_EQ(store.schedule().recordCount(), 0u);
    EXPECT_EQ(prime(Record(scheduleTable()))->number(sch::Id), 1);
}

TEST_F(TaskRecordsTest, ThePlaceholderOfASpecialEventIsNeverPerformed) {
    // The weekly source gets Id 1, so the primed event that follows takes the next Id.
    ASSERT_TRUE(store.schedule().add(*std::make_unique<Record>(weekly(1))));
    // The wizard copies the task while it is due.
    std::optional<Record> event = prime(*stored(1));
    // The primed copy is turned into a one-off event. It stays in the table as an unconfirmed,
    // disabled placeholder while the scheduler runs.
    ASSERT_TRUE(event);
    makeSpecialEvent(*event, *stored(1));

    // The scheduler works with the history and schedule1 tables as well, so the test opens them
    // here and releases them at its end.
    ASSERT_TRUE(runToCompletion(store.useTable(store.history()))->opened);
    ASSERT_TRUE(runToCompletion(store.useTable(store.schedule1()))->opened);
    SettableClock clock{Moment{kToday, at(10, 1)}};
    EventLog log;
    FakeFrame frame{log};
    FakeSound sound{log};
    FakeMessageWindows messages{log};
    FakeLauncher launcher{log};
    // The final nullptr fills the last service slot. Every other service is a fake that records
    // into the shared log.
    Scheduler scheduler{{store, clock, prompter, frame, sound, messages, launcher, nullptr}};
    scheduler.settings.active = true;
    // Four timer passes at 10:01 give the scheduler several chances to act. Exactly one message
    // must appear, from the source task; the placeholder event must never produce one.
    for (int pass = 0; pass < 4; ++pass) runToCompletion(scheduler.timerEvent());
    EXPECT_EQ(messages.count, 1);
    std::vector<std::int64_t> history;
    Record r(scheduleTable());
    store.schedule().positionByKey(sch::KeyId);
    // Scans every schedule row by Id and collects those marked Completed. Only the source task may
    // be among them.
    while (store.schedule().next(r)) {
        if (r.flag(sch::Completed)) history.push_back(r.number(sch::Id));
    }
    EXPECT_EQ(history.size(), 1u);
    // The event placeholder must still carry Disabled after the passes, because it was never
    // confirmed.
    EXPECT_TRUE(stored(event->number(sch::Id))->flag(sch::Disabled));
    store.releaseTable(store.schedule1());
    store.releaseTable(store.history());
}

TEST_F(TaskRecordsTest, CategoriesAreSortedAndTheTasksIsSelected) {
    struct Case {
        const char* name;
        std::vector<std::string> names;
        std::string category;
        CategoryChoice choice;
        std::string categoryAfter;
    };
    // chooseCategory sorts the names and selects the index of the first entry equal to the task's
    // category. A blank category selects -1. An unknown category also selects -1 but keeps its
    // text, unless the name list is empty, in which case the category text is blanked.
    const Case cases[] = {
        {"found", {"Work", "Home", "Bills"}, "Home", {{"Bills", "Home", "Work"}, 1}, "Home"},
        {"first equal", {"B", "A", "A"}, "A", {{"A", "A", "B"}, 0}, "A"},
        {"blank selects none", {"B", "A"}, "", {{"A", "B"}, -1}, ""},
        {"unknown selects none", {"A"}, "Gone", {{"A"}, -1}, "Gone"},
        {"empty table blanks it", {}, "Gone", {{}, -1}, ""},
    };
    for (const Case& c : cases) {
        Record task(scheduleTable());
        task.setText(sch::Category, c.category);
        EXPECT_EQ(chooseCategory(c.names, task), c.choice) << c.name;
        EXPECT_EQ(task.text(sch::Category), c.categoryAfter) << c.name;
    }
}

TEST_F(TaskRecordsTest, TheDefaultCategoryIsAddedOnce) {
    // A fresh table lists no categories.
    EXPECT_EQ(*runToCompletion(readCategoryNames(store)), std::vector<std::string>{});
    // Calling ensureCategory twice must leave a single "General" row. The sorted read puts it
    // before "Work", and no prompt may be shown.
    ensureCategory(store, kDefaultCategory);
    ensureCategory(store, kDefaultCategory);
    addCategory("Work");
    EXPECT_EQ(*runToCompletion(readCategoryNames(store)),
              (std::vector<std::string>{"General", "Work"}));
    EXPECT_TRUE(prompter.shown.empty());
}

// The source keeps Id 1, and the event is saved as Id 2. Moving the mark sets SkipNextTime on the
// source and clears it on the event, while each keeps its own schedule type.
TEST_F(TaskRecordsTest, TheSkipMarkMovesFromTheEventToItsSource) {
    Record source = weekly(1);
    ASSERT_TRUE(store.schedule().add(source));
    std::optional<Record> event = prime(source);
    ASSERT_TRUE(event);
    makeSpecialEvent(*event, source);
    event->setFlag(sch::SkipNextTime, true);
    FormSave save(store, scheduleFormKind(store, 1), FormRequest::Insert, *event);
    runToCompletion(save.confirm(*event));
    runToCompletion(moveSkipMarkToSource(store, *event, 1));
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_TRUE(stored(1)->flag(sch::SkipNextTime));
    EXPECT_EQ(stored(1)->text(sch::ScheduleType), "Day of Week");
    EXPECT_FALSE(stored(2)->flag(sch::SkipNextTime));
    EXPECT_EQ(stored(2)->text(sch::ScheduleType), "Once");
}

// The event is the only row, with Id 1, and source Id 5 does not exist. A single prompt with an
// empty caption reports the failure; rfind at 0 tests that the text starts with the given prefix.
// The table still holds one row, and the saved event ends with its skip mark clear.
TEST_F(TaskRecordsTest, AMissingSourceIsToldAndNothingElseIsWritten) {
    std::optional<Record> event = prime(weekly(0));
    ASSERT_TRUE(event);
    event->setFlag(sch::SkipNextTime, true);
    FormSave save(store, scheduleFormKind(store, 1), FormRequest::Insert, *event);
    runToCompletion(save.confirm(*event));
    runToCompletion(moveSkipMarkToSource(store, *event, 5));
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].caption, "");
    EXPECT_EQ(prompter.shown[0].text.rfind("Could not set SKIP status  ID #5Error:", 0), 0u);
    EXPECT_EQ(store.schedule().recordCount(), 1u);
    EXPECT_FALSE(stored(1)->flag(sch::SkipNextTime));
}

}  // namespace
}  // namespace chronoly
