/*
 * Exercises FormSave, which finishes an insert, change or delete form. It writes or removes the
 * record through the FormKind's operations, reports problems through the store's prompter, and
 * returns a FormOutcome saying whether the form closes and with which response. Coroutines are
 * driven with runToCompletion. ScriptedPrompter supplies the user's answers in order and records
 * each message shown.
 */
#include "store/records/form_save.h"

#include <gtest/gtest.h>

#include "store/file/memory_file_system.h"
#include "store/layout/tables.h"
#include "store/records/ids.h"
#include "support/scripted_prompter.h"

namespace chronoly {
namespace {

using testing_support::ScriptedPrompter;

class FormSaveTest : public testing::Test {
protected:
    // Opens the four tables these tests use. useTable creates each one on first use in the memory
    // file system.
    void SetUp() override {
        for (Table* t :
             {&store.schedule(), &store.categories(), &store.todo(), &store.scripting()}) {
            ASSERT_TRUE(runToCompletion(store.useTable(*t))->opened);
        }
    }
    FormOutcome confirm(FormSave& form, Record& r) { return *runToCompletion(form.confirm(r)); }
    std::uint32_t count(Table& t) { return t.recordCount(); }

    MemoryFileSystem fs;
    RecordFileRegistry registry{fs};
    // A second registry over the same file system plays another process whose writes this store
    // must notice.
    RecordFileRegistry otherProcess{fs};
    ScriptedPrompter prompter;
    RecordStore store{prompter, registry};
    // A FormOutcome is written as whether the form closes and then its response. A form that stays
    // open reports Cancelled.
    const FormOutcome closedCompleted{true, FormResponse::Completed};
    const FormOutcome closedCancelled{true, FormResponse::Cancelled};
    const FormOutcome stays{false, FormResponse::Cancelled};
};

TEST_F(FormSaveTest, InsertAddsOnConfirmingAndNamesTheClashingKey) {
    Record work(categoriesTable());
    work.setText(cat::Category, "Work");
    FormSave form(store, categoryFormKind(store, ""), FormRequest::Insert, work);
    EXPECT_EQ(confirm(form, work), closedCompleted);
    Record again(categoriesTable());
    again.setText(cat::Category, "WORK");
    FormSave second(store, categoryFormKind(store, ""), FormRequest::Insert, again);
    // The second name differs from the first only in case, yet it still clashes on the category
    // key. The form stays open, one warning names the key, and the table still holds a single
    // record.
    EXPECT_EQ(confirm(second, again), stays);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text,
              "Adding this record creates a duplicate entry for the key:Category");
    EXPECT_EQ(count(store.categories()), 1u);
}

TEST_F(FormSaveTest, AReservedInsertIsCompletedByAWriteOrDeletedOnCancel) {
    Record prepared(scheduleTable());
    prepared.setText(sch::Description, "Draft");
    // Reserving adds a record at once, as the count of 2 after the second reservation shows.
    // Confirming the insert therefore completes the reserved record with the final text instead of
    // adding another. Cancelling deletes the reserved record, bringing the count back to 1.
    auto reserved = *runToCompletion(reserveScheduleRecord(store, prepared));
    ASSERT_TRUE(reserved);
    FormSave form(store, scheduleFormKind(store, 1), FormRequest::Insert, *reserved);
    reserved->setText(sch::Description, "Final");
    EXPECT_EQ(confirm(form, *reserved), closedCompleted);
    Record stored(scheduleTable());
    store.schedule().positionByKey(sch::KeyId);
    ASSERT_TRUE(store.schedule().next(stored));
    EXPECT_EQ(stored.text(sch::Description), "Final");

    auto abandoned = *runToCompletion(reserveScheduleRecord(store, prepared));
    ASSERT_TRUE(abandoned);
    EXPECT_EQ(count(store.schedule()), 2u);
    FormSave cancelled(store, scheduleFormKind(store, 2), FormRequest::Insert, *abandoned);
    EXPECT_EQ(*runToCompletion(cancelled.cancel(*abandoned)), closedCancelled);
    EXPECT_EQ(count(store.schedule()), 1u);
}

TEST_F(FormSaveTest, AnUnchangedRecordClosesWithoutWriting) {
    Record item(todoTable());
    item.setText(tdo::Todo, "Same");
    ASSERT_TRUE(store.todo().add(item));
    FormSave form(store, todoFormKind(store), FormRequest::Change, item);
    // The record still equals the version the form was built with, so confirming closes with
    // Cancelled and writes nothing. After the priority changes, the same form completes.
    EXPECT_EQ(confirm(form, item), closedCancelled);
    item.setNumber(tdo::Priority, 4);
    EXPECT_EQ(confirm(form, item), closedCompleted);
}

TEST_F(FormSaveTest, AFailedChangeAsksWhetherToTryAgain) {
    Record item(todoTable());
    item.setText(tdo::Todo, "Retry me");
    ASSERT_TRUE(store.todo().add(item));
    // onEntry is the version the form starts from. item then carries the user's edit.
    const Record onEntry = item;
    item.setNumber(tdo::Priority, 7);
    struct Case {
        std::deque<int> answers;
        FormOutcome outcome;
        int attempts;
    };
    const Case cases[] = {
        // Each change fails with the lock error (warning 34) and then asks (warning 16).
        {{button::kOk, button::kNo}, closedCancelled, 1},
        {{button::kOk, button::kCancel}, stays, 1},
        {{button::kOk, button::kYes, button::kOk, button::kNo}, closedCancelled, 2},
    };
    for (const Case& c : cases) {
        int attempts = 0;
        FormKind kind = todoFormKind(store);
        // The replacement change counts each attempt, shows warning 34 and returns 1, a failure.
        // The form then asks whether to try again: Yes repeats the change, No closes with
        // Cancelled, and Cancel keeps the form open.
        kind.change = [&](Record&) -> Task<int> {
            ++attempts;
            co_await store.showWarning(34, "Update", "Todo");
            co_return 1;
        };
        FormSave form(store, kind, FormRequest::Change, onEntry);
        // Answers are used in order, one OK for each warning 34 and then the reply to the
        // question. Clearing shown makes back() this case's last message.
        prompter.answers = c.answers;
        prompter.shown.clear();
        EXPECT_EQ(confirm(form, item), c.outcome);
        EXPECT_EQ(attempts, c.attempts);
        EXPECT_EQ(prompter.shown.back().caption, "Record Update Error");
    }
}

TEST_F(FormSaveTest, AChangeByAnotherProcessKeepsTheFormOpenWithTheirVersion) {
    Record mine(todoTable());
    mine.setText(tdo::Todo, "Paint the fence");
    mine.setNumber(tdo::Priority, 5);
    ASSERT_TRUE(store.todo().add(mine));
    const Record onEntry = mine;

    TableHandle theirs(todoTable(), otherProcess);
    ASSERT_TRUE(theirs.open().ok());
    Record their(todoTable());
    ASSERT_TRUE(theirs.positionByKey(tdo::KeyTodo).ok());
    ASSERT_TRUE(theirs.next(their).ok());
    their.setText(tdo::Todo, "Paint the gate");
    // The other process reads the first record by KeyTodo and writes it back with new text, so the
    // stored record no longer matches onEntry.
    ASSERT_TRUE(theirs.put(their).ok());

    FormSave form(store, todoFormKind(store), FormRequest::Change, onEntry);
    mine.setNumber(tdo::Priority, 9);
    // The form finds the stored record changed since onEntry and shows a single message. It loads
    // their version into mine, with the priority back at 5, and stays open. Confirming again from
    // that version succeeds.
    EXPECT_EQ(confirm(form, mine), stays);
    ASSERT_EQ(prompter.shown.size(), 1u);  // told once, not asked to save again
    EXPECT_EQ(prompter.shown[0].caption, "Update Operation Error");
    EXPECT_EQ(mine.text(tdo::Todo), "Paint the gate");
    EXPECT_EQ(mine.number(tdo::Priority), 5);
    // Saving again from their version goes through.
    mine.setNumber(tdo::Priority, 9);
    EXPECT_EQ(confirm(form, mine), closedCompleted);
}

TEST_F(FormSaveTest, DeletingAsksFirstExceptForToDoItems) {
    Record work(categoriesTable());
    work.setText(cat::Category, "Work");
    ASSERT_TRUE(store.categories().add(work));
    FormSave form(store, categoryFormKind(store, "Work"), FormRequest::Delete, work);
    // Deleting a category asks first. Cancel closes the form with Cancelled and keeps the record;
    // OK deletes it. Deleting a to-do item shows no prompt at all.
    prompter.answers = {button::kCancel};
    EXPECT_EQ(confirm(form, work), closedCancelled);
    EXPECT_EQ(prompter.shown.back().caption, "Confirm Delete");
    EXPECT_EQ(count(store.categories()), 1u);
    prompter.answers = {button::kOk};
    EXPECT_EQ(confirm(form, work), closedCompleted);
    EXPECT_EQ(count(store.categories()), 0u);

    Record item(todoTable());
    ASSERT_TRUE(store.todo().add(item));
    prompter.shown.clear();
    FormSave todo(store, todoFormKind(store), FormRequest::Delete, item);
    EXPECT_EQ(confirm(todo, item), closedCompleted);
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(FormSaveTest, AFailedDeleteOffersToTryAgain) {
    Record item(todoTable());
    ASSERT_TRUE(store.todo().add(item));
    int attempts = 0;
    FormKind kind = todoFormKind(store);
    // The replacement remove fails on its first two calls and succeeds on the third, and each Yes
    // answer retries. In the second round the count starts again at 0, so the first call fails and
    // the No answer closes the form with Cancelled.
    kind.remove = [&](const Record&) -> Task<int> { co_return ++attempts < 3 ? 1 : 0; };
    FormSave form(store, kind, FormRequest::Delete, item);
    prompter.answers = {button::kYes, button::kYes};
    EXPECT_EQ(confirm(form, item), closedCompleted);
    EXPECT_EQ(attempts, 3);
    prompter.answers = {button::kNo};
    attempts = 0;
    EXPECT_EQ(confirm(form, item), closedCancelled);
}

}  // namespace
}  // namespace chronoly
