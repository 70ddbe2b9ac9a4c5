// The to-do list and its item form as the user works them.
#include "app/desktop/todo/view_todo_window.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTableView>
#include <QTest>

#include "app/desktop/desktop_test_support.h"
#include "app/desktop/todo/update_todo_form.h"
#include "app/desktop/widgets/paged_list.h"
#include "store/layout/tables.h"
#include "todo/todo_list.h"

namespace chronoly {
namespace {

using namespace testing_support;

// Does not settle by itself, so every caller settles before looking. Returns the first visible
// top-level widget with that object name, or null.
template <typename W>
W* shown(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name && w->isVisible()) return qobject_cast<W*>(w);
    }
    return nullptr;
}

class ViewToDoTest : public WindowTest {
protected:
    // Each test starts with the to-do table open in the store and fails at once if it could not be
    // opened.
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(runToCompletion(store.useTable(store.todo()))->opened);
    }
    // The table is released only after the base teardown has run.
    void TearDown() override {
        WindowTest::TearDown();
        store.releaseTable(store.todo());
    }
    // Writes the item straight into the store's table, bypassing the window; items are not done
    // unless asked.
    void add(const std::string& text, int priority, bool done = false) {
        Record item(todoTable());
        item.setText(tdo::Todo, text);
        item.setNumber(tdo::Priority, priority);
        item.setFlag(tdo::Done, done);
        ASSERT_TRUE(store.todo().add(item));
    }
    // Lists only the rows the paged view holds at the moment, in display order, not the whole
    // table.
    std::vector<std::string> rows(PagedList& list) {
        std::vector<std::string> out;
        for (const Record& r : list.view().rows()) out.push_back(r.text(tdo::Todo));
        return out;
    }
    // Gives an empty string when no record is current.
    std::string current(PagedList& list) {
        const Record* r = list.currentRecord();
        return r ? r->text(tdo::Todo) : std::string();
    }
};

// Toggling Alpha, the current item, moves it after Beta and Gamma in the tab shown first, and it
// stays current. Tab 2 orders the same items Alpha, Beta, Gamma. Closing the window writes the
// column layout to the ini file.
TEST_F(ViewToDoTest, TogglingMovesTheItemToItsGroupAndKeepsItSelected) {
    add("Alpha", 1);
    add("Beta", 2);
    add("Gamma", 3);
    QCoro::Task<void> running = runViewToDo(store);
    settle();
    auto* window = shown<ViewToDoWindow>("VIEWTODO$QUICKWINDOW");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "To Do List");
    PagedList& list = window->list();
    EXPECT_EQ(rows(list), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(current(list), "Alpha");

    window->findChild<QPushButton*>("toggleButton")->click();
    settle();
    EXPECT_EQ(rows(list), (std::vector<std::string>{"Beta", "Gamma", "Alpha"}));
    EXPECT_EQ(current(list), "Alpha");

    // Another tab, another order.
    window->tabs().setCurrentIndex(2);
    settle();
    EXPECT_EQ(rows(list), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    window->findChild<QPushButton*>("closeButton")->click();
    settle();
    // The column layout is kept for the next time.
    EXPECT_NE(ini().find("?Browse:1="), std::string::npos) << ini();
}

// The Delete key removes the current item with no prompt recorded by storePrompter, leaving the
// table empty.
TEST_F(ViewToDoTest, DeleteRemovesTheItemWithoutAQuestion) {
    add("Only", 4);
    QCoro::Task<void> running = runViewToDo(store);
    settle();
    auto* window = shown<ViewToDoWindow>("VIEWTODO$QUICKWINDOW");
    ASSERT_NE(window, nullptr);
    QTest::keyClick(window->list().grid(), Qt::Key_Delete);
    settle();
    EXPECT_TRUE(window->list().isEmpty());
    EXPECT_TRUE(storePrompter.shown.empty());
    EXPECT_EQ(store.todo().recordCount(), 0u);
}

// Insert on an empty list opens the adding form at priority 5. OK with priority 11 shows the range
// message, keeps the form open and adds nothing. Priority 10 is accepted, added, listed and made
// current.
TEST_F(ViewToDoTest, InsertOpensTheFormAtPriorityFiveAndRefusesPriorityEleven) {
    QCoro::Task<void> running = runViewToDo(store);
    settle();
    auto* window = shown<ViewToDoWindow>("VIEWTODO$QUICKWINDOW");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->list().isEmpty());
    QTest::keyClick(window->list().grid(), Qt::Key_Insert);
    settle();
    auto* form = shown<UpdateTodoForm>("UPDATETODO$QUICKWINDOW");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), "Adding To Do Item");
    EXPECT_EQ(form->priority()->value(), 5);

    form->findChild<QLineEdit*>("todoEntry")->setText("Phone the garage");
    form->priority()->setValue(11);
    form->findChild<QPushButton*>("okButton")->click();
    settle();
    ASSERT_EQ(storePrompter.shown.size(), 1u);
    EXPECT_EQ(storePrompter.shown[0].text, "The value of tDo:Priority must be between 1 and 10.");
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(store.todo().recordCount(), 0u);

    form->priority()->setValue(10);
    form->findChild<QPushButton*>("okButton")->click();
    settle();
    EXPECT_EQ(store.todo().recordCount(), 1u);
    EXPECT_EQ(rows(window->list()), (std::vector<std::string>{"Phone the garage"}));
    EXPECT_EQ(window->list().currentRecord()->number(tdo::Priority), 10);
}

// With 300 items the view holds exactly one page of rows. End and Home jump to the last and first
// item and move the scroll bar to 100 and 0. Pressing Down page + 2 times from Item 1000 reaches a
// row past the first page.
TEST_F(ViewToDoTest, ALongListIsReadAPageAtATime) {
    for (int i = 0; i < 300; ++i) add("Item " + std::to_string(1000 + i), 5);
    QCoro::Task<void> running = runViewToDo(store);
    settle();
    auto* window = shown<ViewToDoWindow>("VIEWTODO$QUICKWINDOW");
    ASSERT_NE(window, nullptr);
    PagedList& list = window->list();
    const int page = list.pageRows();
    EXPECT_EQ(static_cast<int>(list.view().rows().size()), page);
    EXPECT_LT(page, 300);
    QTest::keyClick(list.grid(), Qt::Key_End);
    EXPECT_EQ(current(list), "Item 1299");
    EXPECT_EQ(list.scrollBar()->value(), 100);
    QTest::keyClick(list.grid(), Qt::Key_Home);
    EXPECT_EQ(current(list), "Item 1000");
    EXPECT_EQ(list.scrollBar()->value(), 0);
    for (int i = 0; i < page + 2; ++i) QTest::keyClick(list.grid(), Qt::Key_Down);
    EXPECT_EQ(current(list), "Item " + std::to_string(1000 + page + 2));
}

}  // namespace
}  // namespace chronoly
