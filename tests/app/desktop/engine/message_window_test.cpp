/*
 * Tests MessageWindowManager on a record store in memory. Each open makes a non-modal window
 * showing its text without trailing blanks and holds one use of the schedule table until the
 * window closes. Windows cascade from one another, keep their placement in RX40.INI, and can add
 * their text to the to-do list. The fixture reads to-do items back by taking the table, reading
 * every record and releasing it, so each open count ends where it started.
 */
#include "app/desktop/engine/message_window.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <string>
#include <vector>

#include "app/desktop/desktop_test_support.h"
#include "runtime/ini_file.h"
#include "store/layout/tables.h"

namespace chronoly {
namespace {

using namespace testing_support;

class MessageWindowTest : public WindowTest {
protected:
    struct Item {
        std::string text;
        std::int64_t priority;
        std::int64_t done;
        friend bool operator==(const Item&, const Item&) = default;
    };
    // Takes the to-do table, reads all its records and releases it again; it gives an empty list
    // when the table cannot be opened.
    std::vector<Item> toDoItems() {
        std::vector<Item> items;
        if (!runToCompletion(store.useTable(store.todo()))->opened) return items;
        Record r(todoTable());
        // The loop reads records from the position set by key -1 until next returns false.
        store.todo().positionByKey(-1);
        while (store.todo().next(r)) {
            items.push_back({r.text(tdo::Todo), r.number(tdo::Priority), r.number(tdo::Done)});
        }
        store.releaseTable(store.todo());
        return items;
    }
    static QString shownText(MessageWindow* w) {
        return w->findChild<QPlainTextEdit*>("messageText")->toPlainText();
    }
    static void press(MessageWindow* w, const char* name) {
        w->findChild<QPushButton*>(name)->click();
        settle();
    }
};

TEST_F(MessageWindowTest, EachWindowShowsItsOwnTextAndIsCountedWhileOpen) {
    MessageWindowManager windows(store);
    std::string text = "Backup the photos";
    windows.open(text);
    text = "Call the dentist";  // what the next task brings does not reach the first window
    windows.open(text);
    settle();

    ASSERT_EQ(windows.windows().size(), 2u);
    MessageWindow* first = windows.windows()[0];
    MessageWindow* second = windows.windows()[1];
    EXPECT_EQ(shownText(first), "Backup the photos");
    EXPECT_EQ(shownText(second), "Call the dentist");
    for (MessageWindow* w : {first, second}) {
        EXPECT_EQ(w->windowTitle(), "Message");
        EXPECT_FALSE(w->isModal());
        auto* box = w->findChild<QPlainTextEdit*>("messageText");
        EXPECT_TRUE(box->isReadOnly());
        EXPECT_EQ(box->toolTip(), "Message to display");
        EXPECT_EQ(w->findChild<QPushButton*>("closeButton")->text(), "Cl&ose");
        EXPECT_EQ(w->findChild<QPushButton*>("addToDoButton")->text(), "&Add to To Do List");
    }
    EXPECT_EQ(windows.openCount(), 2);
    // Each open window holds one use of the schedule table, so the two counts move together.
    EXPECT_EQ(store.schedule().openCount(), 2);

    press(first, "closeButton");
    EXPECT_EQ(windows.openCount(), 1);
    EXPECT_EQ(store.schedule().openCount(), 1);
    ASSERT_EQ(windows.windows().size(), 1u);
    EXPECT_EQ(shownText(windows.windows()[0]), "Call the dentist");

    windows.windows()[0]->close();  // the close box counts the same
    settle();
    EXPECT_EQ(windows.openCount(), 0);
    EXPECT_EQ(store.schedule().openCount(), 0);
    // After the last window closes, the schedule table's driver is closed as well.
    EXPECT_FALSE(store.schedule().driver().isOpen());
}

TEST_F(MessageWindowTest, EachAddMakesAnItemOfTheFirstFortyCharacters) {
    struct Case {
        const char* name;
        std::string message;
        int presses;
        std::string item;
    };
    std::string hundred;
    // A hundred letters cycling a to z; the expected item is substr(0, 40), its first forty.
    for (int i = 0; i < 100; ++i) hundred += static_cast<char>('a' + i % 26);
    const Case cases[] = {
        {"pressed twice: two items", "Water the plants", 2, "Water the plants"},
        {"a hundred characters: the first forty", hundred, 1, hundred.substr(0, 40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every to-do record is erased before each case, so the items compared come only from this
        // case.
        runToCompletion(store.useTable(store.todo()));
        Record r(todoTable());
        store.todo().positionByKey(-1);
        while (store.todo().next(r)) store.todo().erase();
        store.releaseTable(store.todo());

        MessageWindowManager windows(store);
        windows.open(c.message);
        settle();
        MessageWindow* w = windows.windows().front();
        for (int i = 0; i < c.presses; ++i) press(w, "addToDoButton");
        EXPECT_TRUE(w->isVisible()) << "the window stays open";
        EXPECT_EQ(store.todo().openCount(), 0) << "the to-do list is held only while adding";
        // Each item is made with priority 5 and done 0, once for each press.
        EXPECT_EQ(toDoItems(),
                  std::vector<Item>(static_cast<std::size_t>(c.presses), Item{c.item, 5, 0}));
    }
}

TEST_F(MessageWindowTest, AFailedAddIsNotReportedAndTheWindowStays) {
    // The to-do list is open elsewhere, so only the add itself fails.
    ASSERT_TRUE(runToCompletion(store.useTable(store.todo()))->opened);
    MessageWindowManager windows(store);
    windows.open("Lost");
    settle();
    // From this point each write to the memory file system fails, so the add fails while reads
    // still work.
    fs.failFrom(fs.mutatingOperations());
    press(windows.windows().front(), "addToDoButton");
    // Neither the windows' message boxes nor the store's prompter showed anything.
    EXPECT_TRUE(MessageBoxPrompter::openBoxes().isEmpty());
    EXPECT_TRUE(storePrompter.shown.empty());
    EXPECT_TRUE(windows.windows().front()->isVisible());
    // The count is still 1, the use taken above, so the failed add kept no use of its own.
    EXPECT_EQ(store.todo().openCount(), 1);
    fs.clearFailure();
    store.releaseTable(store.todo());
}

TEST_F(MessageWindowTest, PaddedTextsShowWithoutTheirBlanksInWindowsSideBySide) {
    MessageWindowManager windows(store);
    for (std::string text : {"Backup the photos", "Call the dentist", "Water the plants"}) {
        text.resize(1024, ' ');  // as the scheduler hands texts over
        windows.open(text);
    }
    settle();
    ASSERT_EQ(windows.windows().size(), 3u);
    MessageWindow* first = windows.windows()[0];
    EXPECT_EQ(shownText(first), "Backup the photos");
    auto* box = first->findChild<QPlainTextEdit*>("messageText");
    box->selectAll();
    box->copy();
    // The copied text is the trimmed one, as shown.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Backup the photos");
    // Each window opens kCascadeStep right and down from the one before it.
    const QPoint step(MessageWindowManager::kCascadeStep, MessageWindowManager::kCascadeStep);
    const QPoint at = first->geometry().topLeft();
    EXPECT_EQ(windows.windows()[1]->geometry().topLeft(), at + step);
    EXPECT_EQ(windows.windows()[2]->geometry().topLeft(), at + step + step);
    // The stored text keeps its padding: the item is its first 40 bytes.
    press(first, "addToDoButton");
    ASSERT_EQ(toDoItems().size(), 1u);
    // Only 17 of the 40 bytes are text. The expected item has none of the other 23, which are
    // blanks.
    EXPECT_EQ(toDoItems()[0].text, "Backup the photos");
    for (MessageWindow* w : windows.windows()) w->close();
    settle();
}

TEST_F(MessageWindowTest, PlacementIsRestoredAndSavedInItsSection) {
    // The ShowMessage section gives the window's position and size.
    writeIni("[ShowMessage]\nXPosit=120\nYPosit=80\nWidth=500\nHeight=300\n");
    MessageWindowManager windows(store);
    windows.open("Placed");
    settle();
    MessageWindow* w = windows.windows().front();
    EXPECT_EQ(w->geometry(), QRect(120, 80, 500, 300));
    w->setGeometry(60, 70, 450, 280);
    w->close();
    settle();
    // Closing the window writes its new geometry back to that section.
    EXPECT_EQ(readIniNumber("RX40.INI", "ShowMessage", "XPosit"), 60);
    EXPECT_EQ(readIniNumber("RX40.INI", "ShowMessage", "Width"), 450);
}

TEST_F(MessageWindowTest, WindowsStillOpenAtTheEndAreReleasedTheSameWay) {
    {
        MessageWindowManager windows(store);
        windows.open("One");
        windows.open("Two");
        settle();
        EXPECT_EQ(store.schedule().openCount(), 2);
    }
    // Destroying the manager closes its windows and releases each use they held.
    EXPECT_EQ(store.schedule().openCount(), 0);
    int remaining = 0;
    // Counts top-level widgets named messageWindow to show none is left.
    for (QWidget* w : QApplication::topLevelWidgets())
        remaining += w->objectName() == "messageWindow";
    EXPECT_EQ(remaining, 0);
}

}  // namespace
}  // namespace chronoly
