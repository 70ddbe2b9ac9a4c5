/*
 * Checks the schedule browser layer. The first tests cover status icons and date colours, list
 * columns, tab captions and the opening tab, and the category list captions and Select menu. The
 * remaining tests use the ScheduleStoreTest fixture, which opens the task tables and history over
 * a MemoryFileSystem and supplies a settable clock, a scripted prompter and fakes for sound,
 * message windows and the launcher. Those fakes write to one EventLog, so a test reads what Run
 * Now did from log.events and prompter.shown, and what it stored by re-reading the records.
 */
#include "schedule/schedule_browser.h"

#include <gtest/gtest.h>

#include "../engine/fake_services.h"
#include "runtime/picture.h"
#include "runtime/text.h"
#include "schedule/category_lists.h"
#include "schedule/run_now.h"
#include "schedule/task_records.h"
#include "store/file/memory_file_system.h"
#include "store/layout/tables.h"
#include "support/scripted_prompter.h"

namespace chronoly {
namespace {

using namespace testing_support;

// The fixed day is the clock's date in the fixture, so the run dates that Run Now writes can be
// compared with it.
const DayCount kToday = dayCountOf(2026, 12, 12);
TimeValue at(int h, int m) { return timeValueOf(h, m, 0, 0); }

// Only the three status fields are set, which is all that icons and date colours look at.
Record flagged(int completed, int skip, int disabled) {
    Record task(scheduleTable());
    task.setNumber(sch::Completed, completed);
    task.setNumber(sch::SkipNextTime, skip);
    task.setNumber(sch::Disabled, disabled);
    return task;
}

TEST(ScheduleRows, TheFirstStatusRuleThatAppliesGivesIconAndDateColour) {
    struct Case {
        int completed, skip, disabled;
        ScheduleIcon icon;
        std::optional<Rgb> colour;
    };
    // The icon follows the first flag set, checked in the order completed, skip, disabled. The
    // grey date colour comes only from Disabled being exactly 1 and wins over everything, even a
    // completed task. Otherwise Skip gives blue, and any other combination keeps the list's
    // colours.
    const Case cases[] = {
        {0, 0, 0, kNotDoneTaskIcon, std::nullopt},
        {1, 1, 1, kDoneTaskIcon, kDisabledDateColour},  // completed, whatever else
        {1, 0, 0, kDoneTaskIcon, std::nullopt},
        {0, 1, 0, kSkipTaskIcon, kSkipDateColour},
        {0, 1, 1, kSkipTaskIcon, kDisabledDateColour},  // grey wins over blue
        {0, 0, 1, kDisabledTaskIcon, kDisabledDateColour},
        // A disabled value other than 1 shows the icon, not the grey.
        {0, 0, 2, kDisabledTaskIcon, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.completed << c.skip << c.disabled);
        const Record task = flagged(c.completed, c.skip, c.disabled);
        EXPECT_EQ(scheduleIcon(task), c.icon);
        EXPECT_EQ(scheduleDateColour(task), c.colour);
        // The icon and date columns must show exactly what the standalone functions give.
        const ListColumns columns = scheduleColumns();
        EXPECT_EQ(columns[0].icon(task), c.icon);
        EXPECT_EQ(columns[1].colour(task), c.colour);
        EXPECT_FALSE(columns[2].colour);  // the time keeps the list's colours
    }
}

TEST(ScheduleRows, ColumnsOfBothBrowsers) {
    Record task(scheduleTable());
    task.setNumber(sch::Date, dayCountOf(2027, 3, 3));
    task.setNumber(sch::Time, at(14, 5));
    task.setText(sch::Category, "Work");
    task.setText(sch::Description, "Report");
    task.setText(sch::TaskType, "Both");
    task.setText(sch::ScheduleType, "Once");
    std::vector<std::string> headings, texts;
    for (const ListColumn& c : scheduleColumns()) {
        headings.push_back(c.heading);
        texts.push_back(c.text(task));
    }
    EXPECT_EQ(headings, (std::vector<std::string>{"", "Date", "Time", "Category", "Description",
                                                  "Task Type", "Schedule Type"}));
    // The date column uses the @d3 picture, so the expected text is built with formatDate rather
    // than written out.
    EXPECT_EQ(texts[1], formatDate(*Picture::fromToken("@d3"), dayCountOf(2027, 3, 3)));
    EXPECT_EQ(texts[3], "Work");
    headings.clear();
    for (const ListColumn& c : categoryScheduleColumns()) {
        headings.push_back(c.heading);
        // Category schedule columns have no icon or colour functions at all.
        EXPECT_FALSE(c.icon);
        EXPECT_FALSE(c.colour);
    }
    EXPECT_EQ(headings, (std::vector<std::string>{"Description", "Date", "Time", "Task Type",
                                                  "Schedule Type"}));
}

TEST(ScheduleTabs, CaptionsAndTheOpeningTab) {
    const DayCount march3 = dayCountOf(2027, 3, 3);
    // The Day tab is captioned with its date in the @d3 picture; the other tabs have fixed
    // captions.
    EXPECT_EQ(scheduleTabCaption(ScheduleTab::Day, march3),
              formatDate(*Picture::fromToken("@d3"), march3));
    EXPECT_EQ(scheduleTabCaption(ScheduleTab::AllByDate, march3), "All by Date");
    EXPECT_EQ(scheduleTabCaption(ScheduleTab::AllByCategory, march3), "All by Category");
    EXPECT_EQ(scheduleTabCaption(ScheduleTab::Selected, march3), "Selected");
    EXPECT_EQ(openingTab(false), ScheduleTab::Day);
    EXPECT_EQ(openingTab(true), ScheduleTab::AllByDate);
}

TEST(ScheduleTabs, ANewTaskTakesThePickedCategoryOnlyOnAllByCategory) {
    for (const ScheduleTab tab : kScheduleTabs) {
        const Record task = newScheduleTask({kToday, "Work", tab});
        // Only the All by Category tab fills in the picked category. The new task's Id stays 0 on
        // every tab.
        EXPECT_EQ(task.text(sch::Category), tab == ScheduleTab::AllByCategory ? "Work" : "");
        EXPECT_EQ(task.number(sch::Id), 0);
    }
}

TEST(CategoryLists, CaptionsAndTheSelectMenu) {
    EXPECT_EQ(categoryFormCaption(FormRequest::Insert), "Adding a Categories Record");
    EXPECT_EQ(categoryFormCaption(FormRequest::Change), "Changing a Categories Record");
    EXPECT_EQ(categoryScheduleCaption("Home"), "Browse Schedule for Home");
    struct Case {
        bool empty, selecting;
        const char* menu;
    };
    // "&Select" comes back only for a list that is not empty while selecting; every other
    // combination gives the "~" form.
    for (const Case c : {Case{false, true, "&Select"}, Case{true, true, "~&Select"},
                         Case{false, false, "~&Select"}, Case{true, false, "~&Select"}}) {
        EXPECT_EQ(selectCategoryMenu(c.empty, c.selecting), c.menu);
    }
    const ListColumns columns = categoryColumns();
    ASSERT_EQ(columns.size(), 1u);
    EXPECT_EQ(columns[0].heading, "Category");
}

class ScheduleStoreTest : public testing::Test {
protected:
    // Both the task tables and the history table must open, or every store test would fail for an
    // unrelated reason.
    void SetUp() override {
        ASSERT_TRUE(*runToCompletion(useTaskTables(store)));
        ASSERT_TRUE(runToCompletion(store.useTable(store.history()))->opened);
    }
    // Tables are released in the reverse order of opening.
    void TearDown() override {
        store.releaseTable(store.history());
        releaseTaskTables(store);
    }

    // Each added task runs at 09:00 and defaults to the "None" task type. EXPECT_TRUE reports a
    // failed add without stopping the test.
    Record add(std::int32_t id, DayCount date, const char* category, const char* type = "None") {
        Record task(scheduleTable());
        task.setNumber(sch::Id, id);
        task.setNumber(sch::Date, date);
        task.setNumber(sch::Time, at(9, 0));
        task.setText(sch::Category, category);
        task.setText(sch::Description, "Task " + std::to_string(id));
        task.setText(sch::TaskType, type);
        task.setText(sch::ScheduleType, "Day of Week");
        EXPECT_TRUE(store.schedule().add(task));
        return task;
    }
    // Returns the Ids that the view lists for one tab state, in the view's order.
    std::vector<std::int64_t> listed(const ScheduleState& state, MarkedTest marked = {}) {
        KeyedView view(store.schedule(), scheduleOrder(state, std::move(marked)));
        EXPECT_TRUE(view.first(50));
        std::vector<std::int64_t> ids;
        for (const Record& r : view.rows()) ids.push_back(r.number(sch::Id));
        return ids;
    }
    std::vector<Record> history() {
        std::vector<Record> out;
        Table& his = store.history();
        Record r = his.newRecord();
        // Empty history leaves nothing to walk, so an empty list comes back.
        if (!his.positionByKey(his::KeyId)) return out;
        while (his.next(r)) out.push_back(r);
        return out;
    }
    // Fetches the stored copy, so the test sees what Run Now wrote rather than its own local
    // record.
    Record reread(const Record& task) {
        Record r = store.schedule().newRecord();
        EXPECT_TRUE(store.schedule().reget(TableHandle::positionOf(task), r));
        return r;
    }
    RunNowParts parts() { return {store, clock, prompter, sound, messages, launcher}; }

    // C++ builds members in declaration order, and each of the later members here is constructed
    // from ones above it, so this order must stay.
    MemoryFileSystem fs;
    RecordFileRegistry registry{fs};
    ScriptedPrompter prompter;
    RecordStore store{prompter, registry};
    SettableClock clock{{kToday, at(15, 30)}};
    EventLog log;
    FakeSound sound{log};
    FakeMessageWindows messages{log};
    FakeLauncher launcher{log};
};

TEST_F(ScheduleStoreTest, EachTabListsItsTasksInItsOrder) {
    const DayCount march3 = dayCountOf(2027, 3, 3);
    add(1, march3 + 1, "Home");
    add(2, march3, "work");
    add(3, march3 - 1, "Work");
    add(4, march3, "Home");
    add(5, march3 + 2, "Workshop");
    struct Case {
        ScheduleState state;
        std::vector<std::int64_t> ids;
    };
    // The Day tab lists only the selected date's tasks. All by Date lists every task in date
    // order. All by Category matches the whole category in any letter case, so "Workshop" is left
    // out.
    const Case cases[] = {
        {{march3, "", ScheduleTab::Day}, {2, 4}},
        {{march3 + 5, "", ScheduleTab::Day}, {}},
        {{march3, "", ScheduleTab::AllByDate}, {3, 2, 4, 1, 5}},
        // Any letter case, and not a mere beginning.
        {{march3, "Work", ScheduleTab::AllByCategory}, {2, 3}},
        {{march3, "WORK", ScheduleTab::AllByCategory}, {2, 3}},
        {{march3, "Other", ScheduleTab::AllByCategory}, {}},
        {{march3, "", ScheduleTab::Selected}, {}},  // nothing can mark yet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(scheduleTabCaption(c.state.tab, c.state.selectedDay) + " " + c.state.category);
        std::vector<std::int64_t> ids = listed(c.state);
        // Tasks of one category come back in an order the test does not fix, so the Ids are sorted
        // before comparing.
        if (c.state.tab == ScheduleTab::AllByCategory) std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, c.ids);
    }
    // Marking the odd Ids lists 1, 3 and 5 in date order: task 3 comes a day before task 1, and
    // task 5 comes last.
    const MarkedTest odd = [](const Record& r) { return r.number(sch::Id) % 2 == 1; };
    EXPECT_EQ(listed({march3, "", ScheduleTab::Selected}, odd),
              (std::vector<std::int64_t>{3, 1, 5}));
}

TEST_F(ScheduleStoreTest, RunNowOfBothWithAnAlarmDoesEverythingAndKeepsTheNextDate) {
    Record task = add(7, kToday + 3, "Home", "Both");
    task.setFlag(sch::Alarm, true);
    task.setText(sch::AlarmFile, "bell.wav");
    task.setText(sch::Command, "touch done");
    task.setMemo("Time to go   ");
    ASSERT_TRUE(store.schedule().put(task));
    add(8, kToday, "Home");  // an older history record to count past
    // A history record with Id 41 already exists, so Run Now must number its new record 42.
    Record old = store.history().newRecord();
    old.setNumber(his::Id, 41);
    ASSERT_TRUE(store.history().add(old));

    // A "Both" task with an alarm plays the sound, shows the memo in a message window and starts
    // the command, in that order. It does all this without any prompt.
    ASSERT_TRUE(runToCompletion(runNow(parts(), reread(task))));
    EXPECT_EQ(log.events, (std::vector<std::string>{"alarm bell.wav", "message window",
                                                    "run 7 touch done in []"}));
    ASSERT_EQ(messages.texts.size(), 1u);
    // The memo was stored with trailing blanks, so they are cut before comparing.
    EXPECT_EQ(trimRight(messages.texts[0]), "Time to go");
    EXPECT_TRUE(prompter.shown.empty());

    const Record after = reread(task);
    // Running now leaves the scheduled date alone and records today at the clock's time as the
    // last run.
    EXPECT_EQ(after.number(sch::Date), kToday + 3);
    EXPECT_EQ(after.number(sch::LastRunDate), kToday);
    EXPECT_EQ(after.number(sch::LastRunTime), at(15, 30));
    const std::vector<Record> his = history();
    ASSERT_EQ(his.size(), 2u);
    EXPECT_EQ(his[1].number(his::Id), 42);
    EXPECT_TRUE(his[1].flag(his::Completed));
    EXPECT_EQ(his[1].text(his::Description), "Task 7");
    EXPECT_EQ(his[1].number(his::Date), kToday + 3);
    EXPECT_EQ(his[1].number(his::LastRunDate), kToday);
    EXPECT_EQ(trimRight(his[1].memo(his::MessageMemo)), "Time to go");
}

// With empty history, each press adds a record whose Id is one past the last.
TEST_F(ScheduleStoreTest, SuccessivePressesAddConsecutiveHistoryIdsFromOne) {
    const Record task = add(3, kToday, "Home");
    for (int press = 0; press < 3; ++press) {
        clock.advance(100);
        ASSERT_TRUE(runToCompletion(runNow(parts(), reread(task))));
    }
    std::vector<std::int64_t> ids;
    for (const Record& r : history()) ids.push_back(r.number(his::Id));
    EXPECT_EQ(ids, (std::vector<std::int64_t>{1, 2, 3}));
    // "None" plays, shows and starts nothing.
    EXPECT_TRUE(log.events.empty());
    // The clock advanced 100 before each of three presses, so the last run time is 15:30 plus 300.
    EXPECT_EQ(reread(task).number(sch::LastRunTime), at(15, 30) + 300);
}

TEST_F(ScheduleStoreTest, RunNowMessageAndProgramOutcomes) {
    struct Case {
        const char* type;
        int openWindows;
        int runCode;
        std::vector<std::string> events;
        std::vector<Message> shown;
    };
    // Up to 54 open windows, a message gets its own window. From 55 it goes to a prompter box
    // instead. A program with run code 33 shows nothing, while run code 2 shows an error box
    // naming the code and the command.
    const Case cases[] = {
        {"Display Message", 54, 33, {"message window"}, {}},
        // From 55 windows on, a plain box with the memo's trailing blanks cut.
        {"Display Message", 55, 33, {}, {plainMessage("Call home")}},
        {"Run Program", 0, 33, {"run 9 prog arg in []"}, {}},
        {"Run Program",
         0,
         2,
         {"run 9 prog arg in []"},
         {plainMessage("Run code 2", "Error Starting prog arg")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.openWindows));
        // The log, the prompter and the fakes are shared across cases, so each case starts them
        // fresh.
        log.events.clear();
        prompter.shown.clear();
        messages.count = c.openWindows;
        launcher.result = c.runCode;
        Record task(scheduleTable());
        task.setNumber(sch::Id, 9);
        task.setText(sch::TaskType, c.type);
        task.setText(sch::Command, "prog arg");
        task.setMemo("Call home  ");
        ASSERT_TRUE(runToCompletion(runNow(parts(), task)));
        EXPECT_EQ(log.events, c.events);
        ASSERT_EQ(prompter.shown.size(), c.shown.size());
        for (std::size_t i = 0; i < c.shown.size(); ++i) {
            EXPECT_EQ(prompter.shown[i].text, c.shown[i].text);
            // Only the beginning of the caption is compared, so the shown caption may carry more
            // text after it.
            EXPECT_EQ(prompter.shown[i].caption.substr(0, c.shown[i].caption.size()),
                      c.shown[i].caption);
        }
    }
}

}  // namespace
}  // namespace chronoly
