#include "todo/todo_list.h"

#include <gtest/gtest.h>

#include "lists/keyed_view.h"
#include "store/records/form_save.h"
#include "support/todo_store.h"

namespace chronoly {
namespace {

using testing_support::ToDoStore;

// Gives the texts of at most 100 items in the order of the given key; a false from first fails the
// calling test.
std::vector<std::string> listed(ToDoStore& s, int key) {
    KeyedView view(s.todo(), {key});
    EXPECT_TRUE(view.first(100));
    std::vector<std::string> out;
    for (const Record& r : view.rows()) out.push_back(r.text(tdo::Todo));
    return out;
}

TEST(ToDoItem, ANewItemIsPriorityFiveNotDoneAndThePriorityRunsFromOneToTen) {
    const Record item = newToDoItem();
    EXPECT_EQ(item.number(tdo::Priority), 5);
    EXPECT_FALSE(item.flag(tdo::Done));
    EXPECT_EQ(item.text(tdo::Todo), "");
    // 1 and 10 are the inclusive bounds; 0, 11, -1 and 99 fall outside.
    const std::pair<long long, bool> cases[] = {{0, false},  {1, true},   {5, true},  {10, true},
                                                {11, false}, {-1, false}, {99, false}};
    for (const auto& [priority, good] : cases) {
        // Names the priority in any failure from this loop.
        SCOPED_TRACE(priority);
        EXPECT_EQ(priorityInRange(priority), good);
    }
}

TEST(ToDoItem, AnOutOfRangePriorityShowsTheRangeWarning) {
    ToDoStore s;
    runToCompletion(showPriorityWarning(s.store));
    ASSERT_EQ(s.prompter.shown.size(), 1u);
    EXPECT_EQ(s.prompter.shown[0].caption, "Range Error");
    EXPECT_EQ(s.prompter.shown[0].text, "The value of tDo:Priority must be between 1 and 10.");
}

TEST(ToDoOrders, EachTabHasItsOrderAndAllEmptyItemsAreListedToo) {
    ToDoStore s;
    s.add("Write report", 2);
    s.add("buy milk", 2);
    s.add("Archive", 1, true);
    s.add("", 0);  // every field empty: the keys keep it all the same
    s.add("Call Anna", 7);
    const auto& tabs = toDoTabs();
    EXPECT_EQ(tabs[0].caption, "&Done");
    // Undone items come first by priority (0, 2, 2, 7) and done ones after; the two priority-2
    // items keep the same order as on the other tabs.
    EXPECT_EQ(listed(s, tabs[0].key),
              (std::vector<std::string>{"", "buy milk", "Write report", "Call Anna", "Archive"}));
    EXPECT_EQ(tabs[1].caption, "&Priority");
    // Ordered by priority 0, 1, 2, 2, 7; between equal priorities the text decides, with "buy
    // milk" before "Write report" regardless of case.
    EXPECT_EQ(listed(s, tabs[1].key),
              (std::vector<std::string>{"", "Archive", "buy milk", "Write report", "Call Anna"}));
    EXPECT_EQ(tabs[2].caption, "&To Do");
    EXPECT_EQ(listed(s, tabs[2].key),
              (std::vector<std::string>{"", "Archive", "buy milk", "Call Anna", "Write report"}));
}

TEST(ToDoToggle, MovesTheItemBetweenTheNotDoneAndTheDoneGroup) {
    ToDoStore s;
    const std::string first = s.add("First", 1);
    s.add("Second", 2);
    // Both undone, so priority 1 comes before 2; once done, First moves after Second, and toggling
    // again puts it back.
    EXPECT_EQ(listed(s, tdo::KeyDone), (std::vector<std::string>{"First", "Second"}));
    ASSERT_TRUE(toggleDone(s.todo(), first));
    EXPECT_EQ(listed(s, tdo::KeyDone), (std::vector<std::string>{"Second", "First"}));
    ASSERT_TRUE(toggleDone(s.todo(), first));
    EXPECT_EQ(listed(s, tdo::KeyDone), (std::vector<std::string>{"First", "Second"}));
    // A toggle that cannot write says nothing.
    EXPECT_FALSE(toggleDone(s.todo(), "no such position"));
    // No message appears for the failed toggle either.
    EXPECT_TRUE(s.prompter.shown.empty());
}

TEST(ToDoForm, DeletingAnItemAsksNothing) {
    ToDoStore s;
    const std::string position = s.add("Gone soon");
    Record item = s.todo().newRecord();
    // Reads the stored item back into a record from the table, so the form deletes the same one.
    ASSERT_TRUE(s.todo().reget(position, item));
    FormSave save(s.store, todoFormKind(s.store), FormRequest::Delete, item);
    const FormOutcome outcome = runToCompletion(save.confirm(item)).value();
    EXPECT_EQ(outcome.response, FormResponse::Completed);
    EXPECT_TRUE(s.prompter.shown.empty());
    // The table is empty afterwards, so the delete was written.
    EXPECT_EQ(s.todo().recordCount(), 0u);
}

TEST(ToDoColumns, IconPriorityAndText) {
    const ListColumns columns = toDoColumns();
    ASSERT_EQ(columns.size(), 3u);
    Record item = newToDoItem();
    item.setText(tdo::Todo, "Water the plants");
    EXPECT_EQ(columns[0].heading, "");
    EXPECT_EQ(columns[0].icon(item), kNotDoneIcon);
    item.setFlag(tdo::Done, true);
    EXPECT_EQ(columns[0].icon(item), kDoneIcon);
    EXPECT_EQ(columns[1].heading, "Priority");
    // Priority 5 is shown with a leading space.
    EXPECT_EQ(columns[1].text(item), " 5");
    EXPECT_EQ(columns[1].align, ColumnAlign::Centre);
    EXPECT_EQ(columns[2].heading, "To Do");
    EXPECT_EQ(columns[2].text(item), "Water the plants");
}

}  // namespace
}  // namespace chronoly
