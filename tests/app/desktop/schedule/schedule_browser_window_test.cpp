// The schedule browsers and the category lists as the user works them.
#include "app/desktop/schedule/schedule_browser_window.h"

#include <QMenu>
#include <QPointer>
#include <QTabBar>
#include <QTableView>

#include "app/desktop/schedule/category_list_window.h"
#include "app/desktop/schedule/category_schedule_window.h"
#include "app/desktop/schedule/task_window_test_support.h"
#include "app/desktop/schedule/update_categories_form.h"
#include "app/desktop/widgets/paged_list.h"
#include "engine/fake_services.h"
#include "runtime/picture.h"

namespace chronoly {
namespace {

using namespace testing_support;

// Fixture for the browse windows: on top of TaskWindowTest it keeps the history table in use for
// every test, because Run Now appends history rows, and it routes the fake message windows and the
// launcher into one event log that tests can count.
class BrowserTest : public TaskWindowTest {
protected:
    void SetUp() override {
        TaskWindowTest::SetUp();
        // Asserted here so a test never runs against a history table that failed to open; later
        // steps read it through store.history().
        ASSERT_TRUE(runToCompletion(store.useTable(store.history()))->opened);
    }
    void TearDown() override {
        TaskWindowTest::TearDown();
        // Pairs with the useTable call in SetUp and runs after the base teardown has finished with
        // the windows.
        store.releaseTable(store.history());
    }
    // The browser receives the fixture's store parts together with the fake message windows and
    // launcher, so its alarms, messages and launches all land in log; the last two members are
    // left default.
    BrowserParts browserParts() { return {parts(), messages, launcher, {}, {}}; }
    // The coroutine is kept in running_ so the browse goes on after this returns; settle lets the
    // window appear, and the result is null if no window with that object name is shown.
    ScheduleBrowserWindow* openBrowser(bool full) {
        running_ = runBrowseSchedule(browserParts(), full);
        settle();
        return shownWindow<ScheduleBrowserWindow>("BROWSESCHEDULE$QUICKWINDOW");
    }
    // Returns the Id of each row in the list's current view, in view order, so tests can check
    // both membership and order.
    std::vector<std::int64_t> ids(PagedList& list) {
        std::vector<std::int64_t> out;
        for (const Record& r : list.view().rows()) out.push_back(r.number(sch::Id));
        return out;
    }
    // Uses the same date picture that the day tab's caption is compared against.
    QString dateText(DayCount day) {
        return QString::fromStdString(formatDate(*Picture::fromToken("@d3"), day));
    }
    TaskDialog* form() { return shownWindow<TaskDialog>("updateSchedule"); }

    EventLog log;
    FakeMessageWindows messages{log};
    FakeLauncher launcher{log};
    // Holds the coroutine of whichever browse window the test opened last, keeping it alive until
    // the fixture is destroyed.
    QCoro::Task<void> running_;
};

// Four tasks fall on today with different flags and one falls later, so the quick browser's first
// tab must filter by day.
TEST_F(BrowserTest, RowsShowTheirStatusAndTheWindowOpensOnToday) {
    addTask(1, [&](Record& t) { t.setNumber(sch::Date, kToday); });
    addTask(2, [&](Record& t) {
        t.setNumber(sch::Date, kToday);
        t.setFlag(sch::Disabled, true);
    });
    addTask(3, [&](Record& t) {
        t.setNumber(sch::Date, kToday);
        t.setFlag(sch::SkipNextTime, true);
    });
    addTask(4, [&](Record& t) {
        t.setNumber(sch::Date, kToday);
        t.setFlag(sch::Completed, true);
        t.setFlag(sch::Disabled, true);
    });
    addTask(5);  // next week
    ScheduleBrowserWindow* win = openBrowser(false);
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->windowTitle(), "View Schedule");
    EXPECT_EQ(win->tabs().tabText(0), dateText(kToday));
    EXPECT_EQ(win->tabs().count(), 3);  // no "Selected" until a search can mark
    PagedList& list = win->list();
    EXPECT_EQ(ids(list), (std::vector<std::int64_t>{1, 2, 3, 4}));
    EXPECT_TRUE(win->findChild<QPushButton*>("pickDayButton")->isVisible());
    EXPECT_FALSE(win->findChild<QPushButton*>("pickCategoryButton")->isVisible());

    // Every listed row gets a status icon in column 0, whatever its flags.
    RecordPageModel& model = list.model();
    for (int row = 0; row < 4; ++row) {
        EXPECT_FALSE(model.data(model.index(row, 0), Qt::DecorationRole).value<QIcon>().isNull());
    }
    const auto colour = [&](int row) {
        return model.data(model.index(row, 1), Qt::ForegroundRole);
    };
    // Colour depends on the flags: a plain task has no foreground, a disabled one is grey, a
    // skip-next-time one is blue; only column 1 is coloured, as the column 2 check of the disabled
    // row shows.
    EXPECT_FALSE(colour(0).isValid());
    EXPECT_EQ(colour(1).value<QBrush>().color(), QColor(128, 128, 128));
    EXPECT_EQ(colour(2).value<QBrush>().color(), QColor(0, 0, 255));
    EXPECT_FALSE(model.data(model.index(1, 2), Qt::ForegroundRole).isValid());

    // The second tab is not limited to one day, so task 5 joins the list and sorts after the
    // others.
    win->tabs().setCurrentIndex(1);
    settle();
    EXPECT_EQ(ids(list), (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
}

// The day is picked in the calendar by the text of its day button; the tab caption, the list
// filter and a new task's date must all follow that choice.
TEST_F(BrowserTest, APickedDayIsListedCaptionedAndGivenToANewTask) {
    const DayCount day = kToday + 8;  // 20 December
    addTask(1);
    addTask(2, [&](Record& t) { t.setNumber(sch::Date, day); });
    ScheduleBrowserWindow* win = openBrowser(false);
    ASSERT_NE(win, nullptr);
    click(win, "pickDayButton");
    QWidget* calendar = shownWindow("calendarWindow");
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->windowTitle(), "Select Date");
    pickCalendarDay(calendar, "20");
    EXPECT_EQ(win->state().selectedDay, day);
    EXPECT_EQ(win->tabs().tabText(0), dateText(day));
    EXPECT_EQ(ids(win->list()), (std::vector<std::int64_t>{2}));

    // Insert on the grid adds a task in the same way as the Add button, and the new task is given
    // the picked day.
    QTest::keyClick(win->list().grid(), Qt::Key_Insert);
    settle();
    TaskDialog* added = form();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->windowTitle(), "Adding a Schedule Task");
    EXPECT_EQ(added->editor().task().number(sch::Date), day);
    // Rejected and settled so the form's coroutine ends before teardown.
    added->reject();
    settle();
}

// Category matching ignores case: task 1's "work" must be listed under the category "Work", while
// task 2's "Home" must not.
TEST_F(BrowserTest, APickedCategoryListsItInAnyCaseAndNewTasksTakeIt) {
    addCategory("Home");
    addCategory("Work");
    addTask(1, [](Record& t) { t.setText(sch::Category, "work"); });
    addTask(2, [](Record& t) { t.setText(sch::Category, "Home"); });
    addTask(3, [](Record& t) { t.setText(sch::Category, "Work"); });
    ScheduleBrowserWindow* win = openBrowser(true);
    ASSERT_NE(win, nullptr);
    // Opened as the full browser, the window starts on the all-by-date tab; the by-category tab
    // stays empty until a category is chosen.
    EXPECT_EQ(win->tabAt(win->tabs().currentIndex()), ScheduleTab::AllByDate);
    win->showTab(ScheduleTab::AllByCategory);
    settle();
    EXPECT_TRUE(win->list().isEmpty());

    click(win, "pickCategoryButton");
    // Gone once it has closed.
    const QPointer<CategoryListWindow> select =
        shownWindow<CategoryListWindow>("SELECTCATEGORIES$QUICKWINDOW");
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->windowTitle(), "Select a Category");
    // Typing 'W' moves the selection to "Work" by type-ahead; the double-click then picks the
    // current row, as the user would.
    QTest::keyClick(select->list().grid(), 'W');
    settle();
    QTableView* grid = select->list().grid();
    ASSERT_TRUE(grid->currentIndex().isValid());
    emit grid->doubleClicked(grid->currentIndex());
    settle();
    // The QPointer turns null if the window was deleted, so this holds whether the select window
    // was destroyed or only hidden.
    EXPECT_TRUE(!select || !select->isVisible());
    EXPECT_EQ(win->state().category, "Work");
    std::vector<std::int64_t> listed = ids(win->list());
    // Sorted because only the set of listed tasks is being checked here, not their order on the
    // tab.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::int64_t>{1, 3}));

    // The Add button carries the chosen category over into the new task.
    click(win, "addButton");
    TaskDialog* added = form();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->editor().task().text(sch::Category), "Work");
    added->reject();
    settle();
}

// Task 6 is a "Both" task with an alarm, so each Run Now plays the alarm, shows the message and
// launches the command once.
TEST_F(BrowserTest, RunNowTwiceAddsConsecutiveHistoryAndKeepsTheNextDate) {
    addTask(6, [&](Record& t) {
        t.setText(sch::TaskType, "Both");
        t.setFlag(sch::Alarm, true);
        t.setText(sch::AlarmFile, "bell.wav");
        t.setNumber(sch::Date, kToday);
        t.setMemo("Stretch");
    });
    ScheduleBrowserWindow* win = openBrowser(false);
    ASSERT_NE(win, nullptr);
    click(win, "runNowButton");
    // The clock moves between the two presses, so the two runs happen at different times.
    clock.advance(6000);
    click(win, "runNowButton");
    EXPECT_EQ(sound.played, (std::vector<std::string>{"bell.wav", "bell.wav"}));
    EXPECT_EQ(messages.count, 2);
    EXPECT_EQ(std::count(log.events.begin(), log.events.end(), "run 6 backup.sh in []"), 2);
    std::vector<std::int64_t> history;
    Record r(historyTable());
    // History is read in key order; the ids 1 and 2 show that each run appended exactly one row.
    store.history().positionByKey(his::KeyId);
    while (store.history().next(r)) history.push_back(r.number(his::Id));
    EXPECT_EQ(history, (std::vector<std::int64_t>{1, 2}));
    // Running now leaves the next date alone and records only the time of the last run.
    const Record task = stored().at(6);
    EXPECT_EQ(task.number(sch::Date), kToday);
    EXPECT_EQ(task.number(sch::LastRunTime), at(14, 6));
    EXPECT_EQ(ids(win->list()), (std::vector<std::int64_t>{6}));
}

// With no rows, the context menu has to disable every action that needs a current task.
TEST_F(BrowserTest, TheEmptyListOffersOnlyAdd) {
    ScheduleBrowserWindow* win = openBrowser(false);
    ASSERT_NE(win, nullptr);
    QTableView* grid = win->list().grid();
    emit grid->customContextMenuRequested(QPoint(5, 5));
    settle();
    QMenu* menu = nullptr;
    // The popup is not a child of the grid, so it is found among the visible top-level widgets.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible()) menu = m;
    }
    ASSERT_NE(menu, nullptr);
    std::vector<std::pair<QString, bool>> items;
    for (QAction* a : menu->actions()) {
        if (!a->isSeparator()) items.emplace_back(a->text(), a->isEnabled());
    }
    // Closed before comparing, so the popup is gone whatever the comparison finds.
    menu->close();
    EXPECT_EQ(items, (std::vector<std::pair<QString, bool>>{{"&Add", true},
                                                            {"&Change", false},
                                                            {"&Delete", false},
                                                            {"&Reschedule", false},
                                                            {"Run &Now", false}}));
}

// Another copy of the program on the same record file changes, moves and
// deletes listed tasks; the list shows each on its next redisplay, and a
// change saved over theirs is reported as the form's save reports it.
TEST_F(BrowserTest, AnotherCopysChangesShowOnRedisplayAndEditingOverThemIsReported) {
    for (const std::int32_t id : {1, 2, 3}) {
        addTask(id, [&](Record& t) { t.setNumber(sch::Date, kToday); });
    }
    ScheduleBrowserWindow* win = openBrowser(false);
    ASSERT_NE(win, nullptr);
    PagedList& list = win->list();
    EXPECT_EQ(ids(list), (std::vector<std::int64_t>{1, 2, 3}));

    // A second registry over the same fake file system acts as the other copy of the program, with
    // its own handle on the schedule file.
    RecordFileRegistry otherCopy{fs};
    TableHandle theirs(scheduleTable(), otherCopy);
    ASSERT_TRUE(theirs.open().ok());
    // Scans the other copy's file in key order until it reaches the id; an empty change function
    // means erase that record instead of changing it.
    const auto inTheOtherCopy = [&](std::int64_t id, const std::function<void(Record&)>& change) {
        Record task(scheduleTable());
        ASSERT_TRUE(theirs.positionByKey(sch::KeyId).ok());
        while (theirs.next(task).ok() && task.number(sch::Id) != id) {
        }
        ASSERT_EQ(task.number(sch::Id), id);
        if (!change) {
            ASSERT_TRUE(theirs.erase().ok());
            return;
        }
        change(task);
        ASSERT_TRUE(theirs.put(task).ok());
    };
    inTheOtherCopy(1, [](Record& t) { t.setText(sch::Description, "Back up twice"); });
    inTheOtherCopy(2, {});
    // Moving task 3 to tomorrow takes it off today's tab, just as deleting task 2 does.
    inTheOtherCopy(3, [&](Record& t) { t.setNumber(sch::Date, kToday + 1); });

    // The window gets the focus back from another one.
    QWidget elsewhere;
    // Another window takes the focus first so that reactivating the browser is a real activation,
    // which is what makes the list redisplay.
    elsewhere.show();
    elsewhere.activateWindow();
    settle();
    win->activateWindow();
    settle();
    ASSERT_TRUE(win->isActiveWindow());
    EXPECT_EQ(ids(list), (std::vector<std::int64_t>{1}));
    RecordPageModel& model = list.model();
    // Column 4 shows the description, here with the other copy's change.
    EXPECT_EQ(model.data(model.index(0, 4), Qt::DisplayRole).toString(), "Back up twice");

    // Changed again over there while the form is open on it here.
    click(win, "changeButton");
    TaskDialog* changing = form();
    ASSERT_NE(changing, nullptr);
    EXPECT_EQ(changing->editor().task().text(sch::Description), "Back up twice");
    // The other copy changes the command after the form has loaded the record, so the form's save
    // meets a record that changed underneath it.
    inTheOtherCopy(1, [](Record& t) { t.setText(sch::Command, "backup.sh --full"); });
    auto* description = changing->findChild<QLineEdit*>("description");
    ASSERT_NE(description, nullptr);
    description->selectAll();
    QTest::keyClicks(description, "Back up thrice");
    click(changing, "okButton");
    ASSERT_EQ(storePrompter.shown.size(), 1u);
    EXPECT_EQ(storePrompter.shown[0].caption, "Update Operation Error");
    // After the error, the form reloads the other copy's version and our typed description is not
    // written.
    ASSERT_EQ(form(), changing);  // still open, now on their version
    EXPECT_EQ(changing->editor().task().text(sch::Command), "backup.sh --full");
    EXPECT_EQ(stored().at(1).text(sch::Description), "Back up twice");
    changing->reject();
    settle();
    // Cancelling the form leaves the other copy's command in place.
    EXPECT_EQ(stored().at(1).text(sch::Command), "backup.sh --full");

    // Deleted over there while still listed here: no form opens on it, the
    // user is told the record could not be read, and the list shows the
    // table as it is; the window stays.
    inTheOtherCopy(1, {});
    storePrompter.shown.clear();
    click(win, "changeButton");
    // With the record gone, Change opens no form and the list is redrawn from the table, which is
    // now empty.
    EXPECT_EQ(form(), nullptr);
    ASSERT_EQ(storePrompter.shown.size(), 1u);
    EXPECT_EQ(storePrompter.shown[0].caption, "Record Retrieval Error");
    EXPECT_TRUE(list.isEmpty());
    EXPECT_TRUE(win->isVisible());
}

// Fixture for the category windows; it reuses the browser fixture for its history table, log and
// fakes.
class CategoriesTest : public BrowserTest {
protected:
    CategoryListWindow* openCategories() {
        running_ = runBrowseCategories(browserParts());
        settle();
        return shownWindow<CategoryListWindow>("BROWSECATEGORIES$QUICKWINDOW");
    }
    // Presses OK without closing the form: a successful add closes it, while a refused add leaves
    // it open for the caller to deal with.
    void addThroughForm(CategoryListWindow* win, const char* name) {
        click(win, "addButton");
        auto* form = shownWindow<UpdateCategoriesForm>("UPDATECATEGORIES$QUICKWINDOW");
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), "Adding a Categories Record");
        form->entry()->setText(name);
        click(form, "okButton");
    }
};

// The first add succeeds and becomes the current row; the second add of the same name is refused
// with a message that names the Category field.
TEST_F(CategoriesTest, AddingACategoryTwiceIsRefusedAsADuplicate) {
    CategoryListWindow* win = openCategories();
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->windowTitle(), "Categories");
    addThroughForm(win, "Work");
    EXPECT_EQ(categories(), (std::vector<std::string>{"Work"}));
    EXPECT_EQ(win->list().currentRecord()->text(cat::Category), "Work");
    addThroughForm(win, "Work");
    ASSERT_EQ(storePrompter.shown.size(), 1u);
    EXPECT_EQ(storePrompter.shown[0].caption, "Duplicate Key Error");
    EXPECT_NE(storePrompter.shown[0].text.find("Category"), std::string::npos);
    auto* form = shownWindow<UpdateCategoriesForm>("UPDATECATEGORIES$QUICKWINDOW");
    ASSERT_NE(form, nullptr);  // kept open on the entry
    form->reject();
    settle();
    EXPECT_EQ(categories(), (std::vector<std::string>{"Work"}));
}

// Task 2 has no category and must be left out; "HOME" and "Home" both match the highlighted
// "Home".
TEST_F(CategoriesTest, ScheduleShowsTheHighlightedCategorysTasksInAnyCase) {
    addCategory("Home");
    addCategory("Work");
    addTask(1, [](Record& t) { t.setText(sch::Category, "HOME"); });
    addTask(2);
    addTask(3, [](Record& t) { t.setText(sch::Category, "Home"); });
    CategoryListWindow* win = openCategories();
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->list().currentRecord()->text(cat::Category), "Home");
    click(win, "scheduleButton");
    // Held in a QPointer so the final check still works if closing deletes the window.
    const QPointer<CategoryScheduleWindow> browse =
        shownWindow<CategoryScheduleWindow>("BROWSESCH:KEYCATEGORY$QUICKWINDOW");
    ASSERT_NE(browse, nullptr);
    EXPECT_EQ(browse->windowTitle(), "Browse Schedule for Home");
    std::vector<std::int64_t> listed = ids(browse->list());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::int64_t>{1, 3}));
    click(browse, "addButton");
    TaskDialog* added = form();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->editor().task().text(sch::Category), "Home");
    added->reject();
    settle();
    click(browse, "closeButton");
    EXPECT_TRUE(!browse || !browse->isVisible());
}

}  // namespace
}  // namespace chronoly
