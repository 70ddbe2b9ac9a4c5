// "Search the Schedule" as the user works it: choosing how fields are
// compared, the questions and messages of a search, the edit run, select
// and unselect with their tags, and the window opened from "View Schedule".
#include "app/desktop/search/search_schedule_window.h"

#include <QAccessible>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <set>

#include "app/desktop/schedule/schedule_browser_window.h"
#include "app/desktop/schedule/task_window_test_support.h"
#include "app/desktop/search/match_type_indicator.h"
#include "app/desktop/search/match_type_window.h"
#include "app/desktop/search/progress_window.h"
#include "app/desktop/widgets/paged_list.h"
#include "engine/fake_services.h"

namespace chronoly {
namespace {

using namespace testing_support;

// Lets the event loop run until `done` holds (a search steps one tick per
// pass); false when it never does.
template <typename F>
bool waitUntil(F done) {
    // Checks `done()` once more after the loop, so a condition first met on the last pass still
    // counts as met.
    for (int i = 0; i < 5000 && !done(); ++i) settle();
    return done();
}

class SearchWindowTest : public TaskWindowTest {
protected:
    void SetUp() override {
        TaskWindowTest::SetUp();
        addCategory("Home");
        addCategory("Work");
    }
    SearchScheduleWindow* open() {
        // Reset before each run, so the end of an earlier run in the same test is not taken for
        // this one's.
        ended_ = false;
        running_ = track(runSearchSchedule(nullptr, parts()));
        settle();
        search = shownWindow<SearchScheduleWindow>("SearchSchedule");
        return search;
    }
    template <typename T = QWidget>
    T* control(const char* name) {
        // With no window open, this yields null and records a failure that names the control,
        // instead of calling into a null window.
        T* child = search ? search->findChild<T*>(name) : nullptr;
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    // Types a criterion as the user does, into an ignored field.
    void typeCriterion(const char* name, const QString& text) {
        auto* entry = control<QLineEdit>(name);
        entry->setFocus();
        entry->selectAll();
        QTest::keyClicks(entry, text);
        settle();
    }
    QString indicator(const char* name) {
        // Each indicator's name is its field's control name plus "MatchType". For example,
        // "description" gives "descriptionMatchType".
        return control<MatchTypeIndicator>((QString(name) + "MatchType").toUtf8().constData())
            ->text();
    }
    // "&Begin Search", then the choice in the question window.
    void beginWith(const char* choice) {
        click(search, "beginSearchButton");
        QWidget* qbe = shownWindow("QBETASK_$WINDOW");
        ASSERT_NE(qbe, nullptr);
        click(qbe, choice);
    }
    // Texts of the messages the store prompter showed, in the order shown. The tests clear
    // `storePrompter.shown` to see only one run's messages.
    std::vector<std::string> told() {
        std::vector<std::string> out;
        for (const Message& m : storePrompter.shown) out.push_back(m.text);
        return out;
    }
    // Tags are keyed by the record number of the stored task's origin, not by its Id field; this
    // maps one to the other.
    std::uint32_t numberOf(std::int64_t id) { return stored().at(id).origin()->recordNumber; }
    std::set<std::int64_t> tagged() {
        std::set<std::int64_t> out;
        // Asks the tag service about every stored task, so the result has the Ids of exactly the
        // tagged tasks.
        for (const auto& [id, task] : stored()) {
            if (*runToCompletion(tags.isTagged(kScheduleTags, task.origin()->recordNumber)))
                out.insert(id);
        }
        return out;
    }
    void tag(std::int64_t id) {
        // Tags the task's record number, using its Id as text for the tag's value.
        ASSERT_TRUE(*runToCompletion(tags.setTag(kScheduleTags, numberOf(id), std::to_string(id))));
    }
    bool ended() const { return ended_; }

    ImmediateProgressRunner none;
    TagService tags{store, none};
    SearchScheduleWindow* search = nullptr;
    // Holds what the last run returned. Only "Edit This" returns a record; every other way of
    // ending leaves it empty.
    std::optional<Record> chosen;

private:
    // Stores the result before setting `ended_`, so whenever `ended()` reads true, `chosen`
    // already holds that run's outcome.
    QCoro::Task<void> track(QCoro::Task<std::optional<Record>> run) {
        chosen = co_await run;
        ended_ = true;
    }
    // Keeps the wrapping coroutine alive while the window runs; `open` replaces it with each new
    // run.
    QCoro::Task<void> running_;
    bool ended_ = false;
};

TEST_F(SearchWindowTest, ShowsTheFormsFieldsOnThreeTabsEachWithItsIndicator) {
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(search->windowTitle(), "Search the Schedule");
    auto* tabs = control<QTabWidget>("searchTabs");
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), "&Task");
    EXPECT_EQ(tabs->tabText(1), "&When");
    EXPECT_EQ(tabs->tabText(2), "&Advanced");
    QStringList texts;
    for (QLabel* l : search->findChildren<QLabel*>()) texts << l->text();
    EXPECT_TRUE(texts.contains("This process allows you to select/unselect"));
    EXPECT_TRUE(texts.contains("schedule items based on certain criteria."));
    EXPECT_EQ(control<QPushButton>("searchTypeButton")->text(), "&Search Type");
    EXPECT_EQ(control<QPushButton>("searchTypeButton")->toolTip(), "Comparison Operator");
    EXPECT_EQ(control<QPushButton>("beginSearchButton")->text(), "&Begin Search");
    // Every searchable field has its indicator, named for the field, and
    // starts ignored; the form's task actions are not offered.
    const auto indicators = search->findChildren<MatchTypeIndicator*>();
    // One indicator for each searchable field, so a field added to the search without an indicator
    // fails here.
    EXPECT_EQ(indicators.size(), static_cast<qsizetype>(scheduleSearchFields().size()));
    QStringList names;
    for (MatchTypeIndicator* i : indicators) {
        names << i->accessibleName();
        EXPECT_EQ(i->matchType(), MatchType::Ignore);
    }
    for (const char* name :
         {"Task Type match type", "Description match type", "Message match type",
          "Next Date to Perform Task match type", "Every Unit match type", "Disable match type"}) {
        EXPECT_TRUE(names.contains(name)) << name;
    }
    // Set beside its indicator, an entry keeps its label's name.
    for (const char* name : {"category", "description", "command", "startIn", "every", "nextDate",
                             "advanceWarningTime", "alarmFile"}) {
        QAccessibleInterface* entry = QAccessible::queryAccessibleInterface(control(name));
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_FALSE(entry->text(QAccessible::Name).isEmpty()) << name;
    }
    // `isVisibleTo(search)` checks that the button is hidden inside the window, whatever the
    // window's own visibility.
    EXPECT_FALSE(control<QPushButton>("scriptingButton")->isVisibleTo(search));
    EXPECT_FALSE(control<QPushButton>("playButton")->isVisibleTo(search));
    // The categories to pick from are the table's.
    auto* category = control<QComboBox>("category");
    ASSERT_EQ(category->count(), 2);
    // Index -1 means no category is picked, so the category field starts out as no criterion.
    EXPECT_EQ(category->currentIndex(), -1);
}

TEST_F(SearchWindowTest, TypingIntoAnIgnoredFieldGivesItsDefaultMatchType) {
    ASSERT_NE(open(), nullptr);
    typeCriterion("description", "back");
    control<QPlainTextEdit>("messageText")->setFocus();
    QTest::keyClicks(control<QPlainTextEdit>("messageText"), "disk");
    control<QAbstractButton>("disabled")->click();
    // `toggle()` changes the box without any mouse or key event, and it must still count as a
    // criterion.
    control<QAbstractButton>("Monday")->toggle();  // as a screen reader toggles it
    control<QComboBox>("category")->setCurrentIndex(1);
    typeCriterion("every", "2");
    settle();
    EXPECT_EQ(search->matchType(sch::Description), MatchType::BeginsWith);
    // An arrow marks BeginsWith; the check at the end of the test shows "=" for Equals.
    EXPECT_EQ(indicator("description"), QString::fromUtf8("\u2192"));
    EXPECT_EQ(search->matchType(kMessageField), MatchType::Contains);
    EXPECT_EQ(search->matchType(sch::Disabled), MatchType::Equals);
    EXPECT_EQ(search->matchType(sch::Monday), MatchType::Equals);
    EXPECT_EQ(search->matchType(sch::Tuesday), MatchType::Ignore);
    EXPECT_EQ(search->matchType(sch::Category), MatchType::Equals);
    EXPECT_EQ(search->matchType(sch::Every), MatchType::Equals);
    EXPECT_EQ(indicator("every"), "=");
    // A field already compared keeps its match type.
    typeCriterion("description", "x");
    EXPECT_EQ(search->matchType(sch::Description), MatchType::BeginsWith);
}

TEST_F(SearchWindowTest, SearchTypeNeedsASelectedFieldAndOpensItsMatchTypeWindow) {
    ASSERT_NE(open(), nullptr);
    // The window opens on the first field; a control of the pages that is
    // no field (here the tabs) selects none.
    EXPECT_EQ(search->selectedField(), sch::TaskType);
    // Focus on the tab bar, a control that is no field, clears the selected field. Search Type
    // then refuses, with the message checked below.
    control<QTabWidget>("searchTabs")->tabBar()->setFocus();
    settle();
    EXPECT_EQ(search->selectedField(), std::nullopt);
    click(search, "searchTypeButton");
    QMessageBox* box = openBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "You must select a data field first!");
    answer(box, QMessageBox::Ok);

    // A click on one button of an option field selects the field.
    search->findChild<QTabWidget*>("searchTabs")->setCurrentIndex(1);
    // The window is made active so that the focus change below registers with the window as a
    // field selection.
    QApplication::setActiveWindow(search);
    auto* weekly = control<QRadioButton>("scheduleType1");
    // A mouse focus reason stands for a click on one radio button of the option field.
    weekly->setFocus(Qt::MouseFocusReason);
    settle();
    EXPECT_EQ(search->selectedField(), sch::ScheduleType);
    click(search, "searchTypeButton");
    auto* matchTypes = shownWindow<MatchTypeWindow>("ASKMATCHTYPE_$WINDOW");
    ASSERT_NE(matchTypes, nullptr);
    EXPECT_EQ(matchTypes->windowTitle(), "Match Type for OPTION Field");
    matchTypes->findChild<QRadioButton*>("matchType2")->setChecked(true);
    click(matchTypes, "okButton");
    EXPECT_EQ(search->matchType(sch::ScheduleType), MatchType::NotEquals);
    EXPECT_EQ(indicator("scheduleTypeChoice"), QString::fromUtf8("\u2260"));

    // A right click on a field opens the window for that field; a range
    // asks for its limits, and the lower one becomes the field's value.
    auto* date = control<QLineEdit>("nextDate");
    // A right click is delivered as a context-menu event at point (2, 2) of the date field.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(2, 2), date->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(date, &menu);
    settle();
    matchTypes = shownWindow<MatchTypeWindow>("ASKMATCHTYPE_$WINDOW");
    ASSERT_NE(matchTypes, nullptr);
    EXPECT_EQ(matchTypes->windowTitle(), "Match Type for DATE Field");
    matchTypes->findChild<QRadioButton*>("matchType7")->setChecked(true);
    click(matchTypes, "okButton");
    QWidget* limits = shownWindow("GETUPPERLIMIT_$WINDOW");
    ASSERT_NE(limits, nullptr);
    // The lower limit is what the field shows afterwards, as the last check compares.
    limits->findChild<QLineEdit*>("lowerLimit")->setText("Dec 1, 2026");
    limits->findChild<QLineEdit*>("upperLimit")->setText("Dec 31, 2026");
    click(limits, "okButton");
    EXPECT_EQ(search->matchType(sch::Date), MatchType::InsideRange);
    EXPECT_EQ(date->text(), "Dec 1, 2026");
}

TEST_F(SearchWindowTest, TheDateButtonsTakeTheCriterionFromTheCalendar) {
    ASSERT_NE(open(), nullptr);
    click(search, "pickNextDateButton");
    QWidget* calendar = shownWindow("calendarWindow");
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->windowTitle(), "Select Date");
    // With the clock's date in December 2026, day 20 gives "Dec 20, 2026". Only the next-date
    // field becomes Equals; the advance-warning date stays ignored.
    pickCalendarDay(calendar, "20");
    EXPECT_EQ(control<QLineEdit>("nextDate")->text(), "Dec 20, 2026");
    EXPECT_EQ(search->matchType(sch::Date), MatchType::Equals);
    EXPECT_EQ(search->matchType(sch::AdvanceWarnDate), MatchType::Ignore);
}

TEST_F(SearchWindowTest, BeginSearchNeedsACriterionAndCancelDoesNothing) {
    addTask(1);
    ASSERT_NE(open(), nullptr);
    // With every field ignored, the search refuses to start and no question window opens.
    click(search, "beginSearchButton");
    QMessageBox* box = openBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "You must specify at least one search field!");
    answer(box, QMessageBox::Ok);
    EXPECT_EQ(shownWindow("QBETASK_$WINDOW"), nullptr);

    typeCriterion("description", "back");
    click(search, "beginSearchButton");
    QWidget* qbe = shownWindow("QBETASK_$WINDOW");
    ASSERT_NE(qbe, nullptr);
    EXPECT_EQ(qbe->findChild<QLabel*>("prompt")->text(), "What do you want to do?");
    const std::pair<const char*, const char*> buttons[] = {{"editButton", "&Edit"},
                                                           {"selectButton", "&Select"},
                                                           {"unselectButton", "&Unselect"},
                                                           {"cancelButton", "&Cancel"}};
    for (const auto& [name, text] : buttons) {
        EXPECT_EQ(qbe->findChild<QPushButton*>(name)->text(), text);
    }
    // Cancel neither shows a message, nor touches tags, nor ends the run: the criteria window
    // stays open for another try.
    click(qbe, "cancelButton");
    EXPECT_TRUE(told().empty());
    EXPECT_TRUE(tagged().empty());
    EXPECT_FALSE(ended());
}

TEST_F(SearchWindowTest, SelectTagsTheMatchesAndClosesAfterClearingOldOnesOrNot) {
    addTask(1, [](Record& t) { t.setText(sch::Description, "Backup home"); });
    addTask(2, [](Record& t) { t.setText(sch::Description, "Mail"); });
    addTask(3, [](Record& t) { t.setText(sch::Description, "backup work"); });
    addTask(4, [](Record& t) { t.setText(sch::Description, "Water plants"); });
    struct Case {
        int answer;  // to "Clear old selections first?"
        std::set<std::int64_t> tagged;
    };
    // Task 4 is tagged before each case. Yes clears it first, leaving {1, 3}; No keeps it, giving
    // {1, 3, 4}. "BACKUP" matches both "Backup home" and "backup work", so case is not compared.
    for (const Case& c : {Case{button::kYes, {1, 3}}, Case{button::kNo, {1, 3, 4}}}) {
        SCOPED_TRACE(c.answer);
        // Tags are cleared at the start of each case, so the first case's tags do not leak into
        // the second.
        ASSERT_TRUE(*runToCompletion(tags.clearAllTags(kScheduleTags)));
        tag(4);
        storePrompter.shown.clear();
        ASSERT_NE(open(), nullptr);
        typeCriterion("description", "BACKUP");
        // Queues the answer that the prompter gives to "Clear old selections first?".
        storePrompter.answers = {c.answer};
        beginWith("selectButton");
        ASSERT_TRUE(waitUntil([&] { return ended(); }));
        EXPECT_EQ(told(), std::vector<std::string>{"Clear old selections first?"});
        EXPECT_EQ(tagged(), c.tagged);
        EXPECT_FALSE(chosen);  // nothing to edit: the browser only shows its list again
    }
}

TEST_F(SearchWindowTest, UnselectClearsTheTagsOfTheMatches) {
    addTask(1, [](Record& t) { t.setText(sch::Category, "Home"); });
    addTask(2, [](Record& t) { t.setText(sch::Category, "Work"); });
    addTask(3, [](Record& t) { t.setText(sch::Category, "Home"); });
    for (std::int64_t id : {1, 2, 3}) tag(id);
    ASSERT_NE(open(), nullptr);
    auto* category = control<QComboBox>("category");
    category->setCurrentIndex(category->findText("Home"));
    // Besides `setCurrentIndex`, this emits `activated`, the signal that a user's pick sends, so
    // the field gets its match type as it does in use.
    emit category->activated(category->currentIndex());
    beginWith("unselectButton");
    ASSERT_TRUE(waitUntil([&] { return ended(); }));
    // No question is asked for Unselect. Tasks 1 and 3, both "Home", lose their tags; task 2 keeps
    // its tag.
    EXPECT_TRUE(told().empty());
    EXPECT_EQ(tagged(), std::set<std::int64_t>{2});
}

TEST_F(SearchWindowTest, NoMatchLeavesTheCriteriaShownAndTheWindowOpen) {
    addTask(1);
    // Select leaves the window open when nothing matches. The `if` below therefore reuses the same
    // window for the Edit case instead of opening a second one.
    for (const char* choice : {"selectButton", "editButton"}) {
        SCOPED_TRACE(choice);
        storePrompter.shown.clear();
        if (!search) {
            ASSERT_NE(open(), nullptr);
        }
        typeCriterion("description", "nothing like it");
        beginWith(choice);
        ASSERT_TRUE(waitUntil([&] { return !storePrompter.shown.empty(); }));
        EXPECT_EQ(told(), std::vector<std::string>{"There are no matching records!"});
        settle();
        // The run is not over; the window returns to the criteria with the field's text, state and
        // match type unchanged.
        EXPECT_FALSE(ended());
        EXPECT_EQ(control<QLineEdit>("description")->text(), "nothing like it");
        EXPECT_TRUE(control<QLineEdit>("description")->isEnabled());
        EXPECT_EQ(search->matchType(sch::Description), MatchType::BeginsWith);
    }
}

TEST_F(SearchWindowTest, EditStepsThroughTheMatchesAndEditThisReturnsOne) {
    // Tasks 1 and 3 fall on this day and task 2 does not, so the edit run shows 1, then 3, then
    // reports the end.
    const DayCount day = kToday + 3;
    addTask(1, [&](Record& t) { t.setNumber(sch::Date, day); });
    addTask(2);
    addTask(3, [&](Record& t) {
        t.setNumber(sch::Date, day);
        t.setText(sch::Description, "Second");
    });
    ASSERT_NE(open(), nullptr);
    // The date is formatted with the same picture that the field shows, so the typed criterion
    // reads as that day.
    const QString dayText = QString::fromStdString(formatDate(*Picture::fromToken("@d3"), day));
    typeCriterion("nextDate", dayText);
    EXPECT_EQ(search->matchType(sch::Date), MatchType::Equals);

    // To the end: each match in turn, then back to the criteria.
    beginWith("editButton");
    ASSERT_TRUE(
        waitUntil([&] { return search->editing() && search->search().lastScan()->match(); }));
    EXPECT_EQ(control<QPushButton>("searchTypeButton")->text(), "&Edit This");
    EXPECT_EQ(control<QPushButton>("beginSearchButton")->text(), "&Find Next");
    EXPECT_EQ(control<QLineEdit>("description")->text(), "Back up");
    // While a match is shown, its fields are read-only and the two buttons serve as "Edit This"
    // and "Find Next".
    EXPECT_FALSE(control<QLineEdit>("description")->isEnabled());
    EXPECT_FALSE(control<QLineEdit>("nextDate")->isEnabled());
    click(search, "beginSearchButton");
    ASSERT_TRUE(waitUntil([&] { return control<QLineEdit>("description")->text() == "Second"; }));
    EXPECT_TRUE(told().empty());
    // A third step goes past task 3, the last match, and brings the "no more" message.
    click(search, "beginSearchButton");
    ASSERT_TRUE(waitUntil([&] { return !storePrompter.shown.empty(); }));
    EXPECT_EQ(told(), std::vector<std::string>{"There are no more matching records!"});
    settle();
    EXPECT_FALSE(search->editing());
    EXPECT_EQ(control<QPushButton>("searchTypeButton")->text(), "&Search Type");
    EXPECT_EQ(control<QPushButton>("beginSearchButton")->text(), "&Begin Search");
    EXPECT_EQ(control<QLineEdit>("nextDate")->text(), dayText);
    // The description shown came from a match, not from the user, so it is cleared. The date
    // criterion that the user typed stays.
    EXPECT_EQ(control<QLineEdit>("description")->text(), "");
    EXPECT_TRUE(control<QLineEdit>("description")->isEnabled());
    // Showing the matches changed no field's match type.
    EXPECT_EQ(search->matchType(sch::Description), MatchType::Ignore);
    EXPECT_EQ(search->matchType(sch::Saturday), MatchType::Ignore);

    // Again, and the second match is the one to edit.
    beginWith("editButton");
    ASSERT_TRUE(
        waitUntil([&] { return search->editing() && search->search().lastScan()->match(); }));
    click(search, "beginSearchButton");
    ASSERT_TRUE(waitUntil([&] { return control<QLineEdit>("description")->text() == "Second"; }));
    // "Edit This", on the button that reads "Search Type" elsewhere, ends the run and returns the
    // record shown: task 3.
    click(search, "searchTypeButton");
    ASSERT_TRUE(waitUntil([&] { return ended(); }));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->number(sch::Id), 3);
    EXPECT_TRUE(tagged().empty());
    // After the run, the settings file holds a "[SearchSchedule]" section.
    EXPECT_NE(ini().find("[SearchSchedule]"), std::string::npos);
    // One open remains, the fixture's own: the run opened the schedule for itself and let it go.
    EXPECT_EQ(store.schedule().openCount(), 1) << "the run let the schedule go";

    // Closing the window ends a run under way, with nothing chosen.
    ASSERT_NE(open(), nullptr);
    typeCriterion("nextDate", dayText);
    beginWith("editButton");
    ASSERT_TRUE(
        waitUntil([&] { return search->editing() && search->search().lastScan()->match(); }));
    // Closing the window mid-run still ends the run, but with no record chosen and the schedule
    // released as before.
    search->close();
    ASSERT_TRUE(waitUntil([&] { return ended(); }));
    EXPECT_FALSE(chosen);
    EXPECT_EQ(store.schedule().openCount(), 1);
}

TEST_F(SearchWindowTest, CancellingTheProgressKeepsTheTagsAlreadySet) {
    constexpr int kTasks = 350;
    // Every task keeps addTask's default description, so each one matches "back". 350 tasks give
    // the search enough work to cancel partway.
    for (int id = 1; id <= kTasks; ++id) addTask(id);
    ASSERT_NE(open(), nullptr);
    typeCriterion("description", "back");
    beginWith("selectButton");
    ProgressWindow* progress = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        progress = search->findChild<ProgressWindow*>("SEARCH$PROGRESSWINDOW");
        // Waits until the progress window is shown and at least 100 matches have been counted, so
        // the cancel comes partway through.
        return progress && search->search().lastScan() &&
               search->search().lastScan()->found() >= 100;
    }));
    const QList<QLabel*> texts = progress->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](QLabel* l) {
        return l->text() == "Searching for Matching Records";
    }));
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                            [](QLabel* l) { return l->text().endsWith(" Found"); }));
    click(progress, "cancelButton");
    ASSERT_TRUE(waitUntil([&] { return ended(); }));
    const std::size_t kept = tagged().size();
    // The tags set before the cancel stay, and fewer than all 350 tasks are tagged, so the cancel
    // stopped the scan before the end.
    EXPECT_GE(kept, 100u);
    EXPECT_LT(kept, static_cast<std::size_t>(kTasks));
}

// "View Schedule" with the search wired as the frame wires it.
class BrowserSearchTest : public SearchWindowTest {
protected:
    void SetUp() override {
        SearchWindowTest::SetUp();
        // The browser needs the history table as well; it is released only after the base class's
        // teardown has run.
        ASSERT_TRUE(runToCompletion(store.useTable(store.history()))->opened);
    }
    void TearDown() override {
        SearchWindowTest::TearDown();
        store.releaseTable(store.history());
    }
    ScheduleBrowserWindow* openBrowser() {
        // The search hook and the two tag functions are built over the same store as the fixture,
        // so tags set by the search show in the browser's "Selected" tab.
        BrowserParts browser{parts(),
                             messages,
                             launcher,
                             scheduleSearchHook(parts()),
                             scheduleTagTest(store),
                             scheduleTagWalk(store)};
        browsing_ = runBrowseSchedule(std::move(browser), true);
        settle();
        return shownWindow<ScheduleBrowserWindow>("BROWSESCHEDULE$QUICKWINDOW");
    }
    std::vector<std::int64_t> listed(ScheduleBrowserWindow* win) {
        std::vector<std::int64_t> out;
        // Ids in the order the list shows them, so the checks also cover the sort.
        for (const Record& r : win->list().source().rows()) out.push_back(r.number(sch::Id));
        return out;
    }

    EventLog log;
    FakeMessageWindows messages{log};
    FakeLauncher launcher{log};
    QCoro::Task<void> browsing_;
};

TEST_F(BrowserSearchTest, TheSelectedTabListsTheTaggedTasksAndSearchMarksMore) {
    addTask(1, [&](Record& t) { t.setNumber(sch::Date, kToday + 1); });
    addTask(2, [&](Record& t) {
        t.setNumber(sch::Date, kToday + 2);
        t.setText(sch::Description, "Mail");
    });
    addTask(3, [&](Record& t) { t.setNumber(sch::Date, kToday + 3); });
    tag(3);
    ScheduleBrowserWindow* win = openBrowser();
    ASSERT_NE(win, nullptr);
    ASSERT_EQ(win->tabs().count(), 4);
    win->showTab(ScheduleTab::Selected);
    settle();
    EXPECT_EQ(win->tabs().tabText(win->tabs().currentIndex()), "Selected");
    EXPECT_EQ(listed(win), std::vector<std::int64_t>{3});
    auto* searchButton = win->findChild<QPushButton*>("searchButton");
    ASSERT_TRUE(searchButton->isVisible());
    EXPECT_EQ(searchButton->text(), "Search");

    searchButton->click();
    settle();
    search = shownWindow<SearchScheduleWindow>("SearchSchedule");
    ASSERT_NE(search, nullptr);
    // The search window opened from the browser is its child, and closes by itself when Select is
    // done.
    EXPECT_EQ(search->parentWidget(), win);
    typeCriterion("description", "mail");
    storePrompter.answers = {button::kNo};  // keep task 3 selected
    beginWith("selectButton");
    ASSERT_TRUE(waitUntil([&] { return !shownWindow("SearchSchedule"); }));
    settle();
    // Task 2 is newly tagged, and task 3 stays tagged because of the "No" answer, so both are
    // listed, in order of date.
    EXPECT_EQ(listed(win), (std::vector<std::int64_t>{2, 3}));
    // The browser held the tag table for its tab, and lets it go.
    win->close();
    settle();
    // A count of zero means that no holder of the tag table is left once the browser closes.
    EXPECT_EQ(store.tagFile().openCount(), 0);
}

// A typed character on an empty list, on the "Selected" tab and on a day
// without tasks, finds nothing and is no read failure: the window stays.
// A task tagged meanwhile shows when the list is shown again, and leaves
// once untagged and deleted.
TEST_F(BrowserSearchTest, TheSelectedTabShowsTagsSetMeanwhileAndTypingOnAnEmptyListKeepsIt) {
    addTask(1, [&](Record& t) { t.setNumber(sch::Date, kToday + 1); });
    addTask(2, [&](Record& t) { t.setNumber(sch::Date, kToday + 2); });
    ScheduleBrowserWindow* win = openBrowser();
    ASSERT_NE(win, nullptr);
    for (const ScheduleTab tab : {ScheduleTab::Selected, ScheduleTab::Day}) {
        win->showTab(tab);
        settle();
        ASSERT_TRUE(listed(win).empty());
        // A typed character starts a search of the list; on an empty list it must find nothing
        // without a message or closing the window.
        QTest::keyClick(win->list().grid(), '5');
        settle();
        EXPECT_TRUE(storePrompter.shown.empty());
        ASSERT_TRUE(win->isVisible());
    }
    win->showTab(ScheduleTab::Selected);
    settle();
    tag(2);
    // `redisplay` reads the tags again, so a tag set while the list was shown appears without
    // reopening the tab.
    ASSERT_TRUE(win->list().redisplay());
    EXPECT_EQ(listed(win), std::vector<std::int64_t>{2});
    tag(1);
    ASSERT_TRUE(win->list().redisplay());
    EXPECT_EQ(listed(win), (std::vector<std::int64_t>{1, 2}));
    // The tag of a deleted task names nothing.
    Record gone = store.schedule().newRecord();
    // Positions the table on task 1's record and erases it. Task 1's tag stays but names no
    // record, so the list drops it without any message.
    ASSERT_TRUE(store.schedule().reget(TableHandle::positionOf(numberOf(1)), gone));
    ASSERT_TRUE(store.schedule().erase());
    ASSERT_TRUE(win->list().redisplay());
    EXPECT_EQ(listed(win), std::vector<std::int64_t>{2});
    EXPECT_TRUE(storePrompter.shown.empty());
    win->close();
    settle();
}

}  // namespace
}  // namespace chronoly
