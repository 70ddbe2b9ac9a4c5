/*
 * Runs the Setup window through runSetup as a coroutine, finds the visible top-level widget named
 * "setupWindow", and drives its option boxes, history entry and buttons. The fixture shares one
 * Settings, the store and a FakeLoginStart with each opened window. The tests check several rules:
 * box changes reach `settings` at once, OK writes the INI and the log-in entry, Cancel reloads the
 * settings from the INI, and the close box keeps them in memory unwritten. Every housekeeping
 * command asks Yes/No before acting. `open` must come before any helper that touches `window`.
 */
#include "app/desktop/engine/setup_window.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <set>

#include "app/desktop/desktop_test_support.h"
#include "app/desktop/widgets/number_entry.h"
#include "runtime/ini_file.h"
#include "store/layout/tables.h"

namespace chronoly {
namespace {

using namespace testing_support;

// The autostart entry as Setup sees it, with a failure to order.
class FakeLoginStart final : public LoginStart {
public:
    bool enabled() const override { return on; }
    // Every call counts in `writes`, even a failing one. `on` follows `wanted` only when `failure`
    // is empty, and the failure text is returned to the caller. Example: with a failure set and
    // `on` false, setEnabled(true) leaves `on` false and makes `writes` 1.
    std::string setEnabled(bool wanted) override {
        ++writes;
        if (failure.empty()) on = wanted;
        return failure;
    }
    bool on = false;
    int writes = 0;
    std::string failure;
};

// `*closed` is set only after runSetup returns, so tests read `closed` as "the Setup window has
// finished".
QCoro::Task<void> setupInto(bool* closed, RecordStore* store, Settings* settings,
                            std::function<void()> clear, LoginStart* loginStart) {
    co_await runSetup(nullptr, *store, *settings, std::move(clear), loginStart);
    *closed = true;
}

class SetupWindowTest : public WindowTest {
protected:
    // The coroutine is kept in `running_` so it stays alive while the window is open. `settle`
    // lets it run far enough to show the window. The ASSERT inside this helper returns only from
    // `open`, not from the calling test.
    void open() {
        closed = false;
        running_ = setupInto(
            &closed, &store, &settings, [this] { ++queueCleared; }, &loginStart);
        settle();
        // Cleared before the search so a failed search leaves null rather than the pointer from an
        // earlier `open` in the same test.
        window = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == "setupWindow" && w->isVisible())
                window = qobject_cast<SetupWindow*>(w);
        }
        ASSERT_NE(window, nullptr);
    }
    QCheckBox* check(const char* name) { return window->findChild<QCheckBox*>(name); }
    // The settle after the click lets the slots and any resumed coroutine run before the test
    // checks their effects.
    void press(const char* name) {
        window->findChild<QPushButton*>(name)->click();
        settle();
    }
    // The schedule table is held only around the add: useTable is run to completion first and the
    // table is released after. The id also serves as the day of March 2026, so id 3 is dated 3
    // March.
    void addTask(int id, bool disabled, bool completed) {
        runToCompletion(store.useTable(store.schedule()));
        Record r(scheduleTable());
        r.setNumber(sch::Id, id);
        r.setNumber(sch::Date, dayCountOf(2026, 3, id));
        r.setFlag(sch::Disabled, disabled);
        r.setFlag(sch::Completed, completed);
        store.schedule().add(r);
        store.releaseTable(store.schedule());
    }
    // Reads the ids in KeyId order. The set drops that order, so callers compare contents only.
    std::set<std::int64_t> taskIds() {
        std::set<std::int64_t> ids;
        runToCompletion(store.useTable(store.schedule()));
        Record r(scheduleTable());
        store.schedule().positionByKey(sch::KeyId);
        while (store.schedule().next(r)) ids.insert(r.number(sch::Id));
        store.releaseTable(store.schedule());
        return ids;
    }

    Settings settings;
    SetupWindow* window = nullptr;
    bool closed = false;
    int queueCleared = 0;
    FakeLoginStart loginStart;

private:
    // Holds the Setup coroutine so it is not destroyed while the window is still running.
    QCoro::Task<void> running_;
};

TEST_F(SetupWindowTest, TheOptionsShowTheSettingsInForce) {
    settings.startUpSchedule = false;
    settings.startUpToDo = true;
    settings.noTray = true;
    settings.historyExpires = 30;
    // The settings are set before `open` so the window starts from them. Options not set here show
    // Settings' defaults, such as an active scheduler.
    open();
    EXPECT_EQ(window->windowTitle(), "Chronoly Setup");
    EXPECT_EQ(window->windowModality(), Qt::WindowModal);
    struct Case {
        const char* name;
        const char* text;
        bool checked;
    };
    const Case cases[] = {
        {"startUpSchedule", "Show Schedule at start up", false},
        {"startUpToDo", "Show To Do List at start up", true},
        {"startUpMinimized", "Minimize at start up", false},
        {"startUpActive", "Scheduler active", true},
        {"fullSchedule", "Show full schedule initially", false},
        {"noTray", "Do not place in tray when minimized", true},
        {"removeUncompleted", "Also Remove Uncompleted Tasks", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QCheckBox* box = check(c.name);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), c.text);
        EXPECT_EQ(box->isChecked(), c.checked);
        // Every option box, including "noTray" and "removeUncompleted", must sit directly in the
        // group titled "Options".
        EXPECT_EQ(qobject_cast<QGroupBox*>(box->parentWidget())->title(), "Options");
    }
    auto* history = window->findChild<NumberEntry*>("historyExpires");
    EXPECT_EQ(history->text(), "30");
    EXPECT_EQ(history->toolTip(), "History expires in how many days");
    // Closes the window so the Setup coroutine ends inside the test.
    press("cancelButton");
}

TEST_F(SetupWindowTest, OkWritesTheNineSettingsInOrder) {
    open();
    // The click clears the in-memory flag at once, with no need to press OK.
    check("startUpActive")->click();
    EXPECT_FALSE(settings.startUpActive) << "in force at once, before OK";
    check("fullSchedule")->click();
    auto* history = window->findChild<NumberEntry*>("historyExpires");
    history->selectAll();
    // The history entry is replaced by typing after selecting all, so 45 is the whole value.
    QTest::keyClicks(history, "45");
    // Enter completes the entry and presses "&OK", the default button.
    QTest::keyClick(history, Qt::Key_Return);
    settle();
    EXPECT_EQ(settings.historyExpires, 45);
    ASSERT_TRUE(closed);
    // The scheduler-active flag and "Show Schedule" are stored as their
    // opposite.
    EXPECT_NE(ini().find("[Settings]\nHistoryExpires=45\nRemoveUncompleted=0\nStartUpSchedule=0\n"
                         "StartUpToDo=0\nStartUpActive=1\nStartUpMinimized=0\nFullSchedule=1\n"
                         "HideToolbar=0\nNoTray=0\n"),
              std::string::npos)
        << ini();
    // After OK the in-memory flag stays false, while the INI holds StartUpActive=1 for it.
    EXPECT_FALSE(settings.startUpActive);
}

TEST_F(SetupWindowTest, CancelReadsTheSettingsBackAndTheCloseBoxKeepsThemUnwritten) {
    const std::string stored = "[Settings]\nHistoryExpires=7\nStartUpActive=1\nNoTray=1\n";
    struct Case {
        const char* name;
        bool cancel;
    };
    // Both ways start from the same stored INI, which is rewritten and reloaded each time round,
    // so the second case does not see the first case's writes.
    for (const Case& c : {Case{"Cancel", true}, Case{"close box", false}}) {
        SCOPED_TRACE(c.name);
        writeIni(stored);
        settings = loadSettings("RX40.INI");
        open();
        check("noTray")->click();
        check("startUpActive")->click();
        check("removeUncompleted")->click();
        auto* history = window->findChild<NumberEntry*>("historyExpires");
        history->selectAll();
        QTest::keyClicks(history, "99");
        EXPECT_TRUE(history->complete());
        // The expected settings follow from the stored text. NoTray=1 becomes false after the
        // click. StartUpActive=1 means inactive in memory, so the click turns it true.
        // removeUncompleted flips from its default, and the history becomes 99.
        Settings changed = loadSettings("RX40.INI");
        changed.noTray = false;
        changed.startUpActive = true;
        changed.removeUncompleted = true;
        changed.historyExpires = 99;
        EXPECT_EQ(settings, changed);
        if (c.cancel) {
            press("cancelButton");
        } else {
            window->close();
            settle();
        }
        ASSERT_TRUE(closed);
        // Cancel reads the INI back into `settings`; the close box leaves the changed values in
        // force for this run.
        EXPECT_EQ(settings, c.cancel ? loadSettings("RX40.INI") : changed);
        // Only the stored prefix is compared, so text appended after it, such as the window's
        // placement, does not fail the check.
        EXPECT_EQ(ini().substr(0, stored.size()), stored) << "nothing of the options is written";
    }
}

TEST_F(SetupWindowTest, AHistoryEntryTheSettingCannotHoldIsRefused) {
    settings.historyExpires = 12;
    open();
    auto* history = window->findChild<NumberEntry*>("historyExpires");
    QSignalSpy beeps(history, &NumberEntry::refused);
    // Each string is either not a whole number or, like 99999999999, beyond what the 32-bit
    // historyExpires can hold. Enter refuses it, leaving both the setting and the window as they
    // were.
    for (const char* typed : {"abc", "99999999999", "1-2", "1x2", "0a-45"}) {
        SCOPED_TRACE(typed);
        history->selectAll();
        QTest::keyClicks(history, typed);
        QTest::keyClick(history, Qt::Key_Return);
        settle();
        EXPECT_EQ(settings.historyExpires, 12);
        EXPECT_FALSE(closed) << "Enter on a refused value presses no button";
    }
    // One `refused` signal for each of the five strings.
    EXPECT_EQ(beeps.count(), 5);
    // Past the picture's thirteen places a key is refused as it is typed.
    history->selectAll();
    // These thirteen characters fill the entry; the fourteenth key is refused and not added.
    QTest::keyClicks(history, "-123456789012");
    EXPECT_EQ(beeps.count(), 5);
    QTest::keyClick(history, Qt::Key_3);
    EXPECT_EQ(beeps.count(), 6);
    EXPECT_EQ(history->text(), "-123456789012");
    // "&OK" stores no refused value and leaves the window open over it,
    // whether the value was typed or set by assistive technology.
    press("okButton");
    EXPECT_FALSE(closed);
    EXPECT_EQ(beeps.count(), 7);
    // setText skips the typing checks, yet OK still refuses the value and puts focus back on the
    // entry.
    history->setText("1x2");
    press("okButton");
    EXPECT_FALSE(closed);
    EXPECT_EQ(beeps.count(), 8);
    EXPECT_EQ(window->focusWidget(), history);
    EXPECT_EQ(ini().find("HistoryExpires"), std::string::npos);
    history->selectAll();
    // A negative number within range is taken: OK closes the window and both memory and the INI
    // hold -3.
    QTest::keyClicks(history, "-3");
    press("okButton");
    ASSERT_TRUE(closed);
    EXPECT_EQ(settings.historyExpires, -3);
    EXPECT_EQ(readIniNumber("RX40.INI", "Settings", "HistoryExpires"), -3);
}

TEST_F(SetupWindowTest, TheHistoryEntryIsNamedByItsLabel) {
    open();
    auto* history = window->findChild<NumberEntry*>("historyExpires");
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(history);
    ASSERT_NE(accessible, nullptr);
    // The accessible name comes from the label placed with the entry.
    EXPECT_EQ(accessible->text(QAccessible::Name), "Removed Completed Tasks After:");
    window->close();
    settle();
}

TEST_F(SetupWindowTest, HoldsItsTablesAndPlacementWhileOpen) {
    // The placement is read from the [Setup] section, then moved to (20, 30) before closing, so
    // the saved XPosit must be 20.
    writeIni("[Setup]\nXPosit=110\nYPosit=70\n");
    open();
    EXPECT_EQ(store.schedule().openCount(), 1);
    EXPECT_EQ(store.todo().openCount(), 1);
    EXPECT_EQ(window->geometry().topLeft(), QPoint(110, 70));
    window->setGeometry(QRect(QPoint(20, 30), window->size()));
    window->close();
    settle();
    ASSERT_TRUE(closed);
    EXPECT_EQ(store.schedule().openCount(), 0);
    EXPECT_EQ(store.todo().openCount(), 0);
    EXPECT_EQ(readIniNumber("RX40.INI", "Setup", "XPosit"), 20);
}

TEST_F(SetupWindowTest, EachHousekeepingCommandAsksFirstAndNoLeavesEverything) {
    // The three tasks cover one enabled, one disabled and one completed task, so any wrongful
    // removal shows in taskIds.
    addTask(1, false, false);
    addTask(2, true, false);
    addTask(3, false, true);
    writeIni("[Main]\nXPosit=100\n");
    open();
    // Taken after `open`, so anything the window reads or writes on opening is not counted against
    // the commands.
    const std::string before = ini();
    struct Case {
        const char* button;
        const char* text;
        const char* question;
    };
    const Case cases[] = {
        {"clearDisabled", "Clear all disabled tasks", "Remove disabled tasks?"},
        {"clearCompleted", "Clear all completed tasks", "Remove completed tasks?"},
        {"clearToDo", "Clear To Do list", "Clear To Do list?"},
        {"resetWindows", "Reset saved window settings", "Reset saved window settings?"},
        {"clearScripts", "Clear current script queue", "Remove active scripts?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        auto* button = window->findChild<QPushButton*>(c.button);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), c.text);
        EXPECT_EQ(qobject_cast<QGroupBox*>(button->parentWidget())->title(), "Housekeeping");
        press(c.button);
        QMessageBox* box = openBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), "Housekeeping");
        EXPECT_EQ(box->text(), c.question);
        EXPECT_EQ(box->icon(), QMessageBox::Warning);
        // Each question is a warning with Yes and No, and No is the default, so pressing Enter
        // declines.
        EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
        answer(box, QMessageBox::No);
        EXPECT_TRUE(MessageBoxPrompter::openBoxes().isEmpty());
    }
    // After No was answered five times, the tasks, the INI and the script queue callback are all
    // untouched.
    EXPECT_EQ(taskIds(), (std::set<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(ini(), before);
    EXPECT_EQ(queueCleared, 0);
    window->close();
    settle();
}

TEST_F(SetupWindowTest, CommandsAnsweredYesActAndConfirm) {
    addTask(1, false, false);
    addTask(2, true, false);
    // Task 3 is both disabled and completed. Clearing disabled tasks removes it along with task 2,
    // which leaves only task 1.
    addTask(3, true, true);  // a history record
    writeIni("[Main]\nXPosit=100\n[BrowseCategories]\nXPosit=5\n");
    open();

    press("clearDisabled");
    answer(openBox(), QMessageBox::Yes);
    QMessageBox* notice = openBox();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(), "Disabled tasks removed.");
    EXPECT_EQ(notice->windowTitle(), "Housekeeping");
    answer(notice, QMessageBox::Ok);
    EXPECT_EQ(taskIds(), (std::set<std::int64_t>{1}));

    press("resetWindows");
    answer(openBox(), QMessageBox::Yes);
    EXPECT_TRUE(MessageBoxPrompter::openBoxes().isEmpty()) << "no message follows a reset";
    // The [Main] placement reads back empty rather than the "?" fallback, while another section's
    // placement keeps its 5.
    EXPECT_EQ(readIniString("RX40.INI", "Main", "XPosit", "?"), "");
    EXPECT_EQ(readIniString("RX40.INI", "BrowseCategories", "XPosit", "?"), "5");

    press("clearScripts");
    answer(openBox(), QMessageBox::Yes);
    notice = openBox();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(), "All active scripts have been removed");
    answer(notice, QMessageBox::Ok);
    // "Yes" on clearing scripts calls the clear callback passed to runSetup exactly once.
    EXPECT_EQ(queueCleared, 1);

    window->close();
    settle();
    EXPECT_TRUE(closed);
}

// The log-in box shows the entry as it is; only OK writes it, and only when
// it changed; a write that failed is told before the window closes.
TEST_F(SetupWindowTest, OkWritesTheLogInEntryCancelAndTheCloseBoxLeaveIt) {
    struct Case {
        const char* name;
        bool on;
        const char* closeWith;  // a button, or empty for the close box
        bool expectOn;
        int expectWrites;
    };
    const Case cases[] = {
        {"turned on", false, "okButton", true, 1},
        {"turned off", true, "okButton", false, 1},
        {"cancelled", false, "cancelButton", false, 0},
        {"closed", false, "", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh object each time round, so `writes` counts only this case's calls.
        loginStart = FakeLoginStart();
        loginStart.on = c.on;
        open();
        QCheckBox* box = check("startAtLogin");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), "Start Chronoly when I log in");
        EXPECT_EQ(box->isChecked(), c.on);
        box->click();
        EXPECT_EQ(loginStart.writes, 0) << "nothing is written before OK";
        // An empty `closeWith` means the close box is used instead of a button.
        if (*c.closeWith) {
            press(c.closeWith);
        } else {
            window->close();
            settle();
        }
        EXPECT_TRUE(closed);
        EXPECT_EQ(loginStart.on, c.expectOn);
        EXPECT_EQ(loginStart.writes, c.expectWrites);
    }

    // The box is opened and confirmed unchanged, so setEnabled is never called.
    loginStart = FakeLoginStart();
    open();
    press("okButton");
    EXPECT_EQ(loginStart.writes, 0) << "an unchanged box writes nothing";

    // With a failure set, OK shows the failure in a notice whose text ends with a period. The
    // window stays open until that notice is answered.
    loginStart.failure = "cannot create /home/ann/.config/autostart: Permission denied";
    open();
    check("startAtLogin")->click();
    press("okButton");
    QMessageBox* notice = openBox();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->windowTitle(), "Start Chronoly when I log in");
    EXPECT_EQ(notice->text(),
              "The log-in entry could not be changed: cannot create "
              "/home/ann/.config/autostart: Permission denied.");
    EXPECT_FALSE(closed);
    answer(notice, QMessageBox::Ok);
    EXPECT_TRUE(closed);
}

TEST_F(SetupWindowTest, TheWindowStaysWhileItsQuestionIsOpen) {
    open();
    press("clearToDo");
    QMessageBox* question = openBox();
    // Closing is refused while the housekeeping question is open; it works once the question is
    // answered.
    window->close();
    settle();
    EXPECT_FALSE(closed);
    answer(question, QMessageBox::No);
    window->close();
    settle();
    EXPECT_TRUE(closed);
}

}  // namespace
}  // namespace chronoly
