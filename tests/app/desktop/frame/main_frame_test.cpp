/*
 * Builds MainFrame from MainFrameParts over the fixture's store, settable clock, message windows,
 * launcher and a prompter. The tests drive it through actions found by object name, direct timer
 * ticks and the INI file. The frame is made lazily, once per test or per loop case after a reset,
 * and opened by running its `open` coroutine to completion. The checks cover the menus, start-up
 * settings, the tables held, placement, scheduler passes, the tray, help, print setup and window
 * arrangement. Tasks that run are recorded in the event log as "run <id> <command> in []".
 * Separate tests cover the sound player and command-line parsing.
 */
#include "app/desktop/frame/main_frame.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTabBar>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <deque>

#include "app/desktop/desktop_arguments.h"
#include "app/desktop/desktop_test_support.h"
#include "app/desktop/engine/setup_window.h"
#include "app/desktop/frame/help_window.h"
#include "engine/fake_services.h"
#include "runtime/ini_file.h"
#include "runtime/picture.h"
#include "script/fake_script_engine.h"
#include "store/layout/tables.h"

namespace chronoly {
namespace {

using namespace testing_support;

// The clock starts at noon on this day, so tasks at 11:00 or 11:30 are already due and a task at
// 13:00 is not.
const DayCount kToday = dayCountOf(2026, 12, 12);
TimeValue at(int h, int m, int s = 0) { return timeValueOf(h, m, s, 0); }

// Keeps each question open until the test answers it, as a user would.
class HeldPrompter final : public Prompter {
public:
    // Records the message and queues its callback without calling it, so the code that asked stays
    // waiting until `answer` is called.
    void show(const Message& message, std::function<void(int)> answered) override {
        shown.push_back(message);
        pending.push_back(std::move(answered));
    }
    // Answers the oldest question first. Call it only while a question is pending, because the
    // deque's front is read unchecked.
    void answer(int button) {
        auto answered = std::move(pending.front());
        pending.pop_front();
        answered(button);
    }
    std::vector<Message> shown;
    std::deque<std::function<void(int)>> pending;
};

class MainFrameTest : public WindowTest {
protected:
    void TearDown() override {
        // The frame and its windows are destroyed before the base fixture's teardown runs.
        frame_.reset();
        WindowTest::TearDown();
    }

    MainFrame& frame(Prompter* prompter = nullptr, QString helpFile = CHRONOLY_HELP_FILE,
                     ScriptExecutor* executor = nullptr) {
        // Only the first call builds the frame, and the arguments of later calls are ignored. A
        // test that needs another prompter, help file or executor must call `frame` before
        // `openFrame`.
        if (!frame_) {
            frame_ = std::make_unique<MainFrame>(MainFrameParts{
                store, clock, messages, launcher, nullptr, prompter ? prompter : &framePrompter,
                std::move(helpFile), executor});
        }
        return *frame_;
    }
    // Opens the frame; the store's questions are answered at once.
    MainFrame& openFrame(Prompter* prompter = nullptr) {
        MainFrame& f = frame(prompter);
        // An empty outer optional means the start-up is still waiting. A value in the inner
        // optional is halt text. A good start is an outer value holding nullopt.
        const auto halt = runToCompletion(f.open());
        EXPECT_TRUE(halt.has_value()) << "the start-up waits for something";
        if (halt) {
            EXPECT_EQ(*halt, std::nullopt);
        }
        settle();
        return f;
    }
    // A daily "Run Program" task with command backup.sh. Its description "Backup <id>" shows up in
    // captions, and its id shows up in the event log.
    Record task(int id, DayCount date, TimeValue time) {
        Record r(schedule1Table());
        r.setNumber(sch::Id, id);
        r.setText(sch::TaskType, "Run Program");
        r.setText(sch::Description, "Backup " + std::to_string(id));
        r.setText(sch::ScheduleType, "Custom");
        r.setNumber(sch::Every, 1);
        r.setText(sch::EveryType, "day(s)");
        r.setNumber(sch::Date, date);
        r.setNumber(sch::Time, time);
        r.setText(sch::Command, "backup.sh");
        return r;
    }
    // The ASSERT returns only from this helper when the add fails.
    void add(Record r) { ASSERT_TRUE(store.schedule1().add(r)); }
    // One timer event, and what it set off.
    void tick() {
        // Calls the timer's handler directly, so a test need not wait the 2.5 s interval.
        frame_->tick();
        settle();
    }
    template <typename T = QAction>
    T* child(const char* name) {
        // A missing child fails the test with its name and is returned as null.
        T* found = frame_->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    SettableClock clock{Moment{kToday, at(12, 0)}};
    EventLog log;
    FakeMessageWindows messages{log};
    FakeLauncher launcher{log};
    ScriptedPrompter framePrompter;
    std::unique_ptr<MainFrame> frame_;
};

// --- the menu and the toolbar ------------------------------------------

struct MenuRow {
    std::string path;  // the menus leading to the item
    std::string text;
    std::string status;
    bool enabled;
    friend bool operator==(const MenuRow&, const MenuRow&) = default;
    // Prints a row in readable form for the failure messages of EXPECT_EQ on vectors of rows.
    friend std::ostream& operator<<(std::ostream& out, const MenuRow& r) {
        return out << r.path << " > \"" << r.text << "\" (\"" << r.status << "\") "
                   << (r.enabled ? "enabled" : "disabled");
    }
};

// Descends into each submenu, extending the path with "/" and the item's text, ampersands
// included. Separators are skipped, so they appear in no row.
void collect(const QList<QAction*>& actions, const std::string& path, std::vector<MenuRow>& rows) {
    for (QAction* a : actions) {
        if (a->isSeparator()) continue;
        rows.push_back(
            {path, a->text().toStdString(), a->statusTip().toStdString(), a->isEnabled()});
        if (a->menu()) collect(a->menu()->actions(), path + "/" + a->text().toStdString(), rows);
    }
}

// Without an executor, "&Scripting Status" is the only disabled item. MainFrameWithScriptsTest
// shows it enabled.
TEST_F(MainFrameTest, TheMenuHasEveryItemWithItsStatusTextAndOnlyWhatWorksIsAvailable) {
    MainFrame& f = openFrame();
    std::vector<MenuRow> rows;
    collect(f.menuBar()->actions(), "", rows);
    // The windows behind the unavailable items come with later work.
    const std::vector<MenuRow> expected = {
        {"", "&File", "", true},
        {"/&File", "&Setup", "Set preferences", true},
        {"/&File", "&Print Setup ...", "Setup printer", true},
        {"/&File", "E&xit", "Exit this application", true},
        {"", "&Schedule", "", true},
        {"/&Schedule", "&View Schedule", "Browse Schedule", true},
        {"/&Schedule", "&Wizards", "Quickly make schedule additions and changes", true},
        {"/&Schedule/&Wizards", "Add &Message", "Add a message to be displayed", true},
        {"/&Schedule/&Wizards", "Add &Program", "Add a program to the schedule", true},
        {"/&Schedule/&Wizards", "Generic &Add ", "Add a message, program, both or neither", true},
        {"/&Schedule", "&To Do List", "To Do List", true},
        {"/&Schedule", "&Categories", "Browse Categories", true},
        {"", "&Reports", "Report data", true},
        {"/&Reports", "&Schedule", "", true},
        {"/&Reports/&Schedule", "&Date", "Print ordered by Date", true},
        {"/&Reports/&Schedule", "&Category", "Print ordered by Category", true},
        {"/&Reports/&Schedule", "&Brief Schedule", "", true},
        {"/&Reports", "&Categories", "Print ordered by Category", true},
        {"/&Reports", "&To Do", "Print To Do List", true},
        {"", "&Window", "Create and Arrange windows", true},
        {"/&Window", "T&ile", "Make all open windows visible", true},
        {"/&Window", "&Cascade", "Stack all open windows", true},
        {"/&Window", "&Arrange Icons", "Align all window icons", true},
        {"/&Window", "&Scripting Status", "", false},
        {"", "&Help", "Windows Help", true},
        {"/&Help", "&Contents", "View the contents of the help file", true},
        {"/&Help", "&Search for Help On...", "Search for help on a subject", true},
        {"/&Help", "&How to Use Help", "How to use Windows Help", true},
    };
    EXPECT_EQ(rows, expected);

    auto* toolbar = f.findChild<QToolBar*>("toolBar");
    ASSERT_NE(toolbar, nullptr);
    EXPECT_TRUE(toolbar->isVisibleTo(&f));
    std::vector<MenuRow> buttons;
    collect(toolbar->actions(), "toolbar", buttons);
    const std::vector<MenuRow> expectedButtons = {
        {"toolbar", "Add Program", "Add a program to the schedule", true},
        {"toolbar", "Add Message", "Add a message to be displayed", true},
        {"toolbar", "Schedule", "Browse Schedule", true},
        {"toolbar", "To Do", "To Do List", true},
    };
    EXPECT_EQ(buttons, expectedButtons);
}

TEST_F(MainFrameTest, TheWizardsOpenAsWindowsOfTheirOwnAndCloseWithTheFrame) {
    MainFrame& f = openFrame();
    // The generic wizard and the message wizard are opened from the menu and the toolbar in turn.
    child("genericAddAction")->trigger();
    child("addMessageButton")->trigger();
    settle();
    std::vector<std::string> open;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w != &f) open.push_back(w->objectName().toStdString());
    }
    // Sorted so the comparison does not depend on the order of the top-level widgets.
    std::sort(open.begin(), open.end());
    // The schedule browser came at start-up, a first run's default.
    EXPECT_EQ(open, (std::vector<std::string>{"BROWSESCHEDULE$QUICKWINDOW", "addMessageWizard",
                                              "addTaskWizard"}));
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w != &f) {
            EXPECT_EQ(w->windowModality(), Qt::NonModal);
        }
    }
    EXPECT_TRUE(f.isEnabled());
    // Each open wizard holds a placeholder record, so two wizards make a count of 2.
    EXPECT_EQ(store.schedule().recordCount(), 2u) << "each holds its new task's placeholder";
    f.closeDown();
    settle();
    // closeDown released the schedule, so the test opens it itself to see that the placeholders
    // are gone.
    runToCompletion(store.useTable(store.schedule()));
    EXPECT_EQ(store.schedule().recordCount(), 0u);
    store.releaseTable(store.schedule());
}

// --- start-up and settings ---------------------------------------------

TEST_F(MainFrameTest, TheScheduleBrowserOpensAtStartUpAsTheSettingsSay) {
    struct Case {
        std::string ini;
        int browsers;
        std::string firstTab;
    };
    // StartUpSchedule=1 is the stored opposite of showing the schedule, so no browser opens. An
    // empty INI opens one browser on its first tab, and FullSchedule=1 starts it on "All by Date".
    const Case cases[] = {
        {"[Settings]\nStartUpSchedule=1\n", 0, ""},
        {"", 1, "day"},
        {"[Settings]\nFullSchedule=1\n", 1, "All by Date"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        writeIni(c.ini);
        MainFrame& f = openFrame();
        settle();
        std::vector<QTabBar*> tabs;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->objectName() == "BROWSESCHEDULE$QUICKWINDOW") {
                tabs.push_back(w->findChild<QTabBar*>("scheduleTabs"));
            }
        }
        ASSERT_EQ(static_cast<int>(tabs.size()), c.browsers);
        if (c.browsers == 1) {
            const QString shown = tabs[0]->tabText(tabs[0]->currentIndex());
            // The day tab is checked by position only; the other tabs are also checked by their
            // text.
            EXPECT_EQ(tabs[0]->currentIndex() == 0, c.firstTab == "day") << shown.toStdString();
            if (c.firstTab != "day") {
                EXPECT_EQ(shown.toStdString(), c.firstTab);
            }
        }
        // The menu's "&View Schedule" opens one more beside it.
        child("viewScheduleAction")->trigger();
        settle();
        int open = 0;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->objectName() == "BROWSESCHEDULE$QUICKWINDOW") ++open;
        }
        EXPECT_EQ(open, c.browsers + 1);
        f.closeDown();
        // Every window is closed and the frame reset, so the next case builds a fresh frame from
        // its own INI.
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        settle();
        frame_.reset();
    }
}

TEST_F(MainFrameTest, StartUpFollowsTheSettings) {
    struct Case {
        std::string ini;
        bool active, noTray, removeUncompleted, toolbar, minimised;
        std::int32_t expires;
        std::string captionAfterPass;
    };
    // StartUpActive=1 is stored inverted, so the second case starts inactive and its caption gains
    // "(Inactive)" after the first pass. With an empty INI the history expiry is 0.
    const Case cases[] = {
        // A first run: active, not minimised, history never purged.
        {"", true, false, false, true, false, 0, "Chronoly"},
        {"[Settings]\nStartUpActive=1\n", false, false, false, true, false, 0,
         "Chronoly (Inactive)"},
        {"[Settings]\nHistoryExpires=30\nRemoveUncompleted=1\nNoTray=1\nHideToolbar=1\n", true,
         true, true, false, false, 30, "Chronoly"},
        // No tray on this platform: an ordinary minimised window.
        {"[Settings]\nStartUpMinimized=1\n", true, false, false, true, true, 0, "Chronoly"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        writeIni(c.ini);
        MainFrame& f = openFrame();
        // Before any pass the caption is plain, whatever the case.
        EXPECT_EQ(f.windowTitle(), "Chronoly");
        EXPECT_EQ(f.scheduler().settings.active, c.active);
        EXPECT_EQ(f.scheduler().settings.noTray, c.noTray);
        EXPECT_EQ(f.scheduler().settings.historyExpires, c.expires);
        EXPECT_EQ(f.scheduler().settings.removeUncompleted, c.removeUncompleted);
        EXPECT_EQ(f.tray().noTray(), c.noTray);
        EXPECT_EQ(f.findChild<QToolBar*>("toolBar")->isVisibleTo(&f), c.toolbar);
        EXPECT_EQ(f.isMinimized(), c.minimised);
        EXPECT_TRUE(f.isVisible());
        EXPECT_FALSE(f.tray().inTray());
        auto* timer = f.findChild<QTimer*>("schedulerTimer");
        ASSERT_NE(timer, nullptr);
        EXPECT_TRUE(timer->isActive());
        // Passes are due every 2500 ms.
        EXPECT_EQ(timer->interval(), 2500);
        tick();
        EXPECT_EQ(f.windowTitle().toStdString(), c.captionAfterPass);
        f.closeDown();
        frame_.reset();
    }
}

TEST_F(MainFrameTest, TheSchedulerTablesAreInUseFromStartUpToCloseDown) {
    MainFrame& f = openFrame();
    EXPECT_TRUE(f.isOpen());
    EXPECT_EQ(store.history().openCount(), 1);
    EXPECT_EQ(store.schedule1().openCount(), 1);
    EXPECT_EQ(store.scripting().openCount(), 1);
    // The tag file is made on the first run, though the frame does not use
    // it: only the "View Schedule" it opened at start-up holds it, for its
    // "Selected" tab.
    EXPECT_EQ(store.tagFile().openCount(), 1);
    EXPECT_TRUE(fs.exists("TagFile_.KDB"));
    EXPECT_TRUE(fs.exists("SM.KDB"));
    EXPECT_TRUE(storePrompter.shown.empty()) << "missing files are made without a word";

    QSignalSpy closed(&f, &MainFrame::closedDown);
    child("exitAction")->trigger();
    settle();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(f.isClosedDown());
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(store.history().openCount(), 0);
    EXPECT_EQ(store.schedule1().openCount(), 0);
    EXPECT_EQ(store.scripting().openCount(), 0);
    EXPECT_FALSE(f.findChild<QTimer*>("schedulerTimer")->isActive());
    // A second closeDown and a close after the frame has closed down emit nothing more; the spy's
    // count stays 1.
    f.closeDown();
    f.close();
    EXPECT_EQ(closed.count(), 1) << "the close-down happens once";
}

TEST_F(MainFrameTest, ATableThatCannotBeOpenedEndsTheStartUpWithTheHaltText) {
    // Four kilobytes of a single repeated byte are not a readable table, so opening SM.KDB fails.
    fs.setFileContents("SM.KDB", std::vector<std::uint8_t>(4096, 0x5a));
    MainFrame& f = frame();
    const auto halt = runToCompletion(f.open());
    ASSERT_TRUE(halt.has_value());
    // The start-up finished, and it finished with halt text.
    ASSERT_TRUE(halt->has_value());
    EXPECT_FALSE((*halt)->empty());
    EXPECT_FALSE(storePrompter.shown.empty()) << "the user is told why first";
    EXPECT_FALSE(f.isOpen());
    EXPECT_FALSE(f.isVisible());
    for (Table* t : {&store.history(), &store.schedule1(), &store.scripting(), &store.tagFile()}) {
        EXPECT_EQ(t->openCount(), 0) << t->name();
    }
    settle();
    // A failed start-up leaves the INI empty.
    EXPECT_EQ(ini(), "") << "nothing is saved";
}

// --- placement -----------------------------------------------------------

TEST_F(MainFrameTest, PlacementIsRestoredFromMainAndSavedThereAtCloseDown) {
    writeIni("[Main]\nXPosit=40\nYPosit=50\nWidth=500\nHeight=300\nMaximize=No\n");
    MainFrame& f = openFrame();
    EXPECT_EQ(f.geometry(), QRect(40, 50, 500, 300));
    f.setGeometry(60, 70, 640, 420);
    f.closeDown();
    EXPECT_EQ(readIniNumber("RX40.INI", "Main", "XPosit"), 60);
    EXPECT_EQ(readIniNumber("RX40.INI", "Main", "YPosit"), 70);
    EXPECT_EQ(readIniNumber("RX40.INI", "Main", "Width"), 640);
    EXPECT_EQ(readIniNumber("RX40.INI", "Main", "Height"), 420);
    // The frame was not maximised, so "No" is stored.
    EXPECT_EQ(readIniString("RX40.INI", "Main", "Maximize", "?"), "No");
}

TEST_F(MainFrameTest, AFrameClosedWhileMinimisedKeepsThePlacementSavedBefore) {
    const std::string before = "[Main]\nXPosit=40\nYPosit=50\nWidth=500\nHeight=300\nMaximize=No\n";
    writeIni(before);
    MainFrame& f = openFrame();
    f.showMinimized();
    settle();
    f.closeDown();
    // Closing while minimised rewrites no placement, so the INI matches the text written before,
    // byte for byte.
    EXPECT_EQ(ini(), before);
}

// --- the timer's passes --------------------------------------------------

TEST_F(MainFrameTest, APassPerformsTheDueTaskAndAPassWaitingForAnAnswerHoldsBackTheNext) {
    HeldPrompter questions;
    openFrame(&questions);
    Record asking = task(1, kToday, at(11, 0));
    // UserSkip makes the due task ask for confirmation through the held prompter, which leaves the
    // pass waiting.
    asking.setFlag(sch::UserSkip, true);
    add(asking);
    add(task(2, kToday, at(11, 30)));

    tick();
    ASSERT_EQ(questions.shown.size(), 1u);
    EXPECT_EQ(questions.shown[0].caption, "Confirm Task");
    EXPECT_TRUE(frame_->passRunning());
    // Further ticks while the pass waits start no pass and show no second question.
    tick();
    tick();
    EXPECT_EQ(questions.shown.size(), 1u) << "no second pass while the first waits";
    EXPECT_TRUE(log.events.empty());

    questions.answer(button::kYes);
    settle();
    EXPECT_FALSE(frame_->passRunning());
    // The resumed pass runs task 1 only; task 2, due at 11:30, runs on the next tick.
    EXPECT_EQ(log.events, std::vector<std::string>{"run 1 backup.sh in []"});
    tick();
    EXPECT_EQ(log.events.back(), "run 2 backup.sh in []");
}

TEST_F(MainFrameTest, NoPassRunsWhileHeld) {
    MainFrame& f = openFrame();
    add(task(1, kToday, at(11, 0)));
    // Holding passes keeps a due task waiting; releasing the hold lets the next tick run it.
    f.holdPasses(true);
    tick();
    EXPECT_TRUE(log.events.empty());
    f.holdPasses(false);
    tick();
    EXPECT_EQ(log.events, std::vector<std::string>{"run 1 backup.sh in []"});
}

TEST_F(MainFrameTest, SetupHoldsThePassesAndItsChangesCountFromTheNextPass) {
    MainFrame& f = openFrame();
    child("setupAction")->trigger();
    settle();
    auto* setup = f.findChild<SetupWindow*>();
    ASSERT_NE(setup, nullptr);
    EXPECT_TRUE(setup->isVisible());
    EXPECT_EQ(setup->windowModality(), Qt::WindowModal);
    // An open Setup window holds the passes, so the task added next does not run on the tick.
    EXPECT_TRUE(f.passesHeld());
    add(task(1, kToday, at(11, 0)));
    tick();
    EXPECT_TRUE(log.events.empty());

    Settings changed = f.settings();
    changed.startUpActive = false;
    // The change is applied as Setup would apply it on a box click, before the close.
    f.applySettings(changed);
    setup->close();  // the close box keeps the change for this run
    settle();
    EXPECT_FALSE(f.passesHeld());
    tick();
    EXPECT_EQ(f.windowTitle(), "Chronoly (Inactive)");
    // The next pass sees the scheduler inactive: it updates the caption and runs the due task 1
    // not at all.
    EXPECT_TRUE(log.events.empty());
}

// --- minimising and the tray ---------------------------------------------

TEST_F(MainFrameTest, WithoutATrayTheFrameMinimisesAsAnOrdinaryWindowAndADueTaskRestoresIt) {
    // With no tray, minimising gives a plain minimised window that stays visible.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()) << "the offscreen platform has no tray";
    MainFrame& f = openFrame();
    add(task(1, kToday, at(13, 0)));
    f.showMinimized();
    settle();
    EXPECT_TRUE(f.isMinimized());
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(f.tray().inTray());

    // Minimised, the caption names the next task.
    tick();
    // The caption joins the next task's description with its date and time in the @d3 and @t3
    // pictures.
    const std::string when = formatDate(*Picture::fromToken("@d3"), kToday) + " " +
                             formatTime(*Picture::fromToken("@t3"), at(13, 0));
    EXPECT_EQ(f.windowTitle().toStdString(), "Chronoly - Backup 1 " + when);
    EXPECT_EQ(f.tray().tip(), "Chronoly - Backup 1 " + when);

    // At 13:01 the task is due, so the tick restores the window and runs the task.
    clock.set(kToday, at(13, 1));
    tick();
    EXPECT_FALSE(f.isMinimized());
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(log.events, std::vector<std::string>{"run 1 backup.sh in []"});
}

TEST_F(MainFrameTest, TheTrayMenuRestoresAndCloses) {
    MainFrame& f = openFrame();
    QMenu& menu = f.trayPort().menu();
    QStringList texts;
    for (QAction* a : menu.actions()) texts << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(texts.join('|'), "&Restore|-|&Close");
    // The tip text is set even with no tray available.
    EXPECT_EQ(f.tray().tip(), "Double-click here to restore");

    QSignalSpy closed(&f, &MainFrame::closedDown);
    // "&Close" in the tray menu closes the frame down, releasing its tables.
    menu.findChild<QAction*>("trayCloseAction")->trigger();
    settle();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(store.schedule1().openCount(), 0);
}

// --- help, printer, windows ----------------------------------------------

TEST_F(MainFrameTest, HelpShowsItsContentsFindsWordsAndExplainsItself) {
    MainFrame& f = openFrame();
    child("helpContentsAction")->trigger();
    settle();
    HelpWindow* help = f.helpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    const QString text = help->browser().toPlainText();
    // Each topic name must appear somewhere in the shown help text.
    for (const char* topic : {"Contents", "The main window", "Tasks", "Schedule types", "The tray",
                              "Setup", "How to use help"}) {
        EXPECT_TRUE(text.contains(topic)) << topic;
    }

    child("helpSearchAction")->trigger();
    settle();
    EXPECT_EQ(QApplication::focusWidget(),
              static_cast<QWidget*>(help->findChild<QLineEdit*>("helpFindBox")));
    // A found phrase is selected; the case may differ, hence the lower-casing.
    EXPECT_TRUE(help->find("notification area"));
    EXPECT_EQ(help->browser().textCursor().selectedText().toLower(), "notification area");
    EXPECT_FALSE(help->find("xylophone-quartz"));
    // A failed search sets a non-empty status text.
    EXPECT_FALSE(help->findChild<QLabel*>("helpFindStatus")->text().isEmpty());

    child("helpHowToUseAction")->trigger();
    settle();
    // "How to Use Help" reuses the help window already open.
    EXPECT_EQ(f.helpWindow(), help) << "one help window";
}

TEST_F(MainFrameTest, AMissingHelpFileIsReportedInAMessage) {
    // Made first with a path that does not exist, so `openFrame` keeps this help file.
    frame(nullptr, "/nonexistent/RX40.HLP");
    openFrame();
    child("helpContentsAction")->trigger();
    settle();
    // No help window is made; the frame prompter shows one message naming the file instead.
    EXPECT_EQ(frame_->helpWindow(), nullptr);
    ASSERT_EQ(framePrompter.shown.size(), 1u);
    EXPECT_EQ(framePrompter.shown[0].text, "Cannot open the help file /nonexistent/RX40.HLP.");
}

TEST_F(MainFrameTest, PrintSetupOpensTheDialogOverTheFrameWithoutWaitingForIt) {
    MainFrame& f = openFrame();
    child("printSetupAction")->trigger();
    settle();
    auto* dialog = f.findChild<QDialog*>("printSetupDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    // It only chooses the printer: its accepting button prints nothing.
    QStringList buttons;
    for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
        if (b->isVisible()) buttons << b->text();
    }
    EXPECT_TRUE(buttons.contains("OK")) << buttons.join(", ").toStdString();
    // The dialog offers only OK, with no print button.
    EXPECT_FALSE(buttons.contains("&Print")) << buttons.join(", ").toStdString();
    // The frame goes on: the timer still runs passes.
    add(task(1, kToday, at(11, 0)));
    // The pass runs the due task while the dialog is open, so the frame does not wait on it.
    tick();
    EXPECT_EQ(log.events.size(), 1u);
    dialog->reject();
    settle();
    // Rejecting deletes the dialog, so no child of that name is left.
    EXPECT_EQ(f.findChild<QDialog*>("printSetupDialog"), nullptr) << "deleted once answered";
}

TEST_F(MainFrameTest, TileAndCascadeArrangeTheOtherOpenWindows) {
    MainFrame& f = openFrame();
    std::vector<std::unique_ptr<QWidget>> windows;
    for (int i = 0; i < 3; ++i) {
        // Three plain windows of 200 by 150 for the frame to arrange.
        windows.push_back(std::make_unique<QWidget>());
        windows.back()->resize(200, 150);
        windows.back()->show();
    }
    settle();
    const QRect frameBefore = f.geometry();
    const QRect area = f.screen()->availableGeometry();

    child("tileAction")->trigger();
    settle();
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const QRect r = windows[i]->frameGeometry();
        // Tiling keeps each window inside the screen's available area, and no two windows overlap.
        EXPECT_TRUE(area.contains(r)) << i;
        for (std::size_t j = i + 1; j < windows.size(); ++j) {
            EXPECT_FALSE(r.intersects(windows[j]->frameGeometry())) << i << " " << j;
        }
    }
    child("cascadeAction")->trigger();
    settle();
    std::vector<QPoint> corners;
    for (const auto& w : windows) {
        corners.push_back(w->pos());
        // Cascading gives every window the first window's size.
        EXPECT_EQ(w->size(), windows[0]->size());
    }
    // Sorted by x, so a cascade must have each corner lower as well as further right than the one
    // before it.
    std::sort(corners.begin(), corners.end(), [](QPoint a, QPoint b) { return a.x() < b.x(); });
    for (std::size_t i = 1; i < corners.size(); ++i) {
        EXPECT_GT(corners[i].x(), corners[i - 1].x());
        EXPECT_GT(corners[i].y(), corners[i - 1].y()) << "each one step down and right";
    }
    EXPECT_EQ(f.geometry(), frameBefore) << "the frame itself stays";
}

// --- the program's services and arguments --------------------------------

TEST(MainFrameServices, ASoundThatCannotPlayIsIgnoredSilently) {
    // Makes sure the application object exists, since this test has no fixture.
    app();
    QtSoundPlayer sound;
    const auto before = QApplication::topLevelWidgets().size();
    sound.play("/nonexistent/bell.wav");
    sound.play("");
    settle();
    // Neither a missing file nor an empty path plays or opens a window.
    EXPECT_EQ(sound.playing(), 0);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), before);
}

TEST(MainFrameArguments, DirectoriesAndTheScreenshotOption) {
    struct Case {
        std::vector<std::string> args;
        bool user;
        std::vector<std::string> directories;
        std::string screenshot;
        bool help;
        std::string error;
    };
    // "-C" may repeat, and its directories are kept in order. "--screenshot" and "-C" each need a
    // value. "--user" and "--help" are flags. Any other argument is an error.
    const Case cases[] = {
        {{}, false, {}, "", false, ""},
        {{"-C", "/data"}, false, {"/data"}, "", false, ""},
        {{"-C", "/data", "-C", "sub"}, false, {"/data", "sub"}, "", false, ""},
        {{"--screenshot", "a.png", "-C", "d"}, false, {"d"}, "a.png", false, ""},
        {{"--user", "-C", "plans"}, true, {"plans"}, "", false, ""},
        {{"--help"}, false, {}, "", true, ""},
        {{"-C"}, false, {}, "", false, "option -C needs a value"},
        {{"--screenshot"}, false, {}, "", false, "option --screenshot needs a value"},
        {{"-x"}, false, {}, "", false, "unknown argument -x"},
    };
    for (const Case& c : cases) {
        const DesktopArguments parsed = parseDesktopArguments(c.args);
        EXPECT_EQ(parsed.error, c.error);
        // Once an error is reported, the other fields are not checked.
        if (!c.error.empty()) continue;
        EXPECT_EQ(parsed.user, c.user);
        EXPECT_EQ(parsed.directories, c.directories);
        EXPECT_EQ(parsed.screenshot, c.screenshot);
        EXPECT_EQ(parsed.help, c.help);
    }
}

}  // namespace
}  // namespace chronoly

namespace chronoly {
namespace {

// With the script engine behind it, the frame offers its status window and
// keeps it to one.
class MainFrameWithScriptsTest : public MainFrameTest {
protected:
    // Built on the fixture's store and clock. `executor` is declared after `engine`, so the engine
    // exists when the reference binds.
    testing::FakeScriptEngine engine{store, clock};
    ScriptExecutor& executor = engine.executor;
};

TEST_F(MainFrameWithScriptsTest, ScriptingStatusOpensOneStatusWindowThatClosesWithTheFrame) {
    // The executor is passed to `frame` first so `openFrame` builds the frame with it, which
    // enables "Scripting Status".
    frame(nullptr, CHRONOLY_HELP_FILE, &executor);
    MainFrame& f = openFrame();
    QAction* status = child("scriptingStatusAction");
    ASSERT_TRUE(status->isEnabled());
    status->trigger();
    // A second trigger shows the existing window rather than opening another.
    status->trigger();
    settle();
    QList<QWidget*> open;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowTitle() == "Scripting Status") open.push_back(w);
    }
    ASSERT_EQ(open.size(), 1);
    // QPointer turns null if closeDown deletes the window, so both deleting and hiding pass.
    QPointer<QWidget> window = open.front();
    f.closeDown();
    settle();
    EXPECT_TRUE(window.isNull() || !window->isVisible());
}

TEST_F(MainFrameWithScriptsTest, SetupsClearScriptQueueEmptiesTheEnginesQueue) {
    frame(nullptr, CHRONOLY_HELP_FILE, &executor);
    MainFrame& f = openFrame();
    ScriptQueueEntry entry{Record(scriptingTable()), kToday, at(12, 0), 33};
    // Two queued entries give the clear command something to remove.
    executor.queue().append({entry, entry});
    child("setupAction")->trigger();
    settle();
    auto* setup = f.findChild<SetupWindow*>();
    ASSERT_NE(setup, nullptr);
    auto* clear = setup->findChild<QPushButton*>("clearScripts");
    ASSERT_NE(clear, nullptr);
    clear->click();
    settle();
    answer(openBox(), QMessageBox::Yes);
    // The "Yes" is followed by the notice, answered with Ok; the engine's queue then has no steps.
    answer(openBox(), QMessageBox::Ok);
    EXPECT_FALSE(executor.hasSteps());
    setup->close();
    settle();
}

}  // namespace
}  // namespace chronoly

namespace chronoly {
namespace {

// Returns the first visible top-level window with this object name, or null.
QWidget* visibleWindow(const char* objectName) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == objectName && w->isVisible()) return w;
    }
    return nullptr;
}

TEST_F(MainFrameTest, TheToDoListOpensAtStartUpWhenAskedAndFromTheToolbar) {
    // StartUpToDo=1 opens the To Do list together with the frame.
    writeIni("[Settings]\nStartUpToDo=1\n");
    openFrame();
    QWidget* first = visibleWindow("VIEWTODO$QUICKWINDOW");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->windowTitle(), "To Do List");
    first->close();
    settle();
    EXPECT_EQ(visibleWindow("VIEWTODO$QUICKWINDOW"), nullptr);
    // After closing the list, the toolbar button opens it again.
    child("toDoButton")->trigger();
    settle();
    EXPECT_NE(visibleWindow("VIEWTODO$QUICKWINDOW"), nullptr);
}

TEST_F(MainFrameTest, AReportItemReadsTheScheduleAndOpensThePreview) {
    openFrame();
    // The task is dated three days after today, giving the report a row to read.
    add(task(1, kToday + 3, at(9, 0)));
    child("reportByDateAction")->trigger();
    QWidget* preview = nullptr;
    // The preview appears only after the report work is done, so the test settles up to 200 times
    // until it shows.
    for (int i = 0; i < 200 && !preview; ++i) {
        settle();
        preview = visibleWindow("REPORTPREVIEW$PREVIEW:WINDOW");
    }
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->windowTitle(), "Report Preview");
    // Leaving without printing prints nothing.
    preview->findChild<QAction*>("exitAction")->trigger();
    settle();
    EXPECT_EQ(visibleWindow("REPORTPREVIEW$PREVIEW:WINDOW"), nullptr);
    // Leaving the preview leaves no progress window behind.
    EXPECT_EQ(visibleWindow("PROGRESSWINDOW"), nullptr);
}

}  // namespace
}  // namespace chronoly
