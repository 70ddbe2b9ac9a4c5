/*
 * Tests the scheduler's timer pass against an in-memory record file system, a settable clock, a
 * scripted prompter and fakes that write what they would do into one event log. The fixture opens
 * the history, schedule and scripting tables and makes the scheduler active. Each test then adds
 * Schedule records, runs whole passes through timerEvent, and reads back the records, the
 * questions shown and the logged events. History is read from the Schedule table itself, as the
 * records flagged both Completed and Disabled. The free-standing test checks the advance-warning
 * text alone, with no fixture.
 */
#include "engine/scheduler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "engine/recurrence.h"
#include "fake_services.h"
#include "runtime/picture.h"
#include "store/file/memory_file_system.h"
#include "store/layout/tables.h"
#include "support/scripted_prompter.h"

namespace chronoly {
namespace {

using namespace testing_support;

// Every task is dated against this day, and the clock starts at noon on it, so a task at 10:00
// today is already two hours past its time.
const DayCount kToday = dayCountOf(2026, 12, 12);  // a Saturday
// The last two parts default to zero, so at(10, 0) is 10:00 exactly.
TimeValue at(int h, int m, int s = 0, int c = 0) { return timeValueOf(h, m, s, c); }

// Members are built in declaration order, so the file system comes before the registry, the
// registry and prompter before the store, and all the services before the scheduler built from
// them.
class SchedulerTest : public testing::Test {
protected:
    void SetUp() override {
        // Every table must be open before a test adds or reads records; the ASSERT ends the test
        // at the first table that fails to open.
        for (Table* t : {&store.history(), &store.schedule1(), &store.scripting()}) {
            ASSERT_TRUE(runToCompletion(store.useTable(*t))->opened);
        }
        // Only an active scheduler performs tasks (see the inactive test below), so each test
        // starts active unless it says otherwise.
        scheduler.settings.active = true;
    }

    // A custom schedule repeating every 1 day, so each pass that handles the task moves its date
    // on by exactly one day, from kToday to kToday + 1.
    Record task(int id, const std::string& type, DayCount date, TimeValue time,
                const std::string& schedule = "Custom") {
        Record r(schedule1Table());
        r.setNumber(sch::Id, id);
        r.setText(sch::TaskType, type);
        r.setText(sch::Description, "Task " + std::to_string(id));
        r.setText(sch::ScheduleType, schedule);
        r.setNumber(sch::Every, 1);
        r.setText(sch::EveryType, "day(s)");
        r.setNumber(sch::Date, date);
        r.setNumber(sch::Time, time);
        r.setText(sch::Command, "backup.sh");
        r.setMemo("Message of task " + std::to_string(id));
        return r;
    }
    void add(Record r) { ASSERT_TRUE(store.schedule1().add(r)); }
    // runToCompletion must give a result, so a pass left waiting for an answer the scripted
    // prompter does not have fails here.
    void pass() { ASSERT_TRUE(runToCompletion(scheduler.timerEvent())); }

    // Every record of the Schedule table by ID.
    std::map<std::int64_t, Record> records() {
        // Records are visited in ID key order; emplace keeps the first record met for any ID.
        std::map<std::int64_t, Record> out;
        Record r(schedule1Table());
        store.schedule1().positionByKey(sch::KeyId);
        while (store.schedule1().next(r)) out.emplace(r.number(sch::Id), r);
        return out;
    }
    std::vector<Record> history() {
        std::vector<Record> out;
        for (auto& [id, r] : records()) {
            // History and live tasks share the Schedule table; only the Completed and Disabled
            // pair marks a record as history.
            if (r.flag(sch::Completed) && r.flag(sch::Disabled)) out.push_back(r);
        }
        return out;
    }

    MemoryFileSystem fs;
    RecordFileRegistry registry{fs};
    ScriptedPrompter prompter;
    RecordStore store{prompter, registry};
    SettableClock clock{Moment{kToday, at(12, 0)}};
    EventLog log;
    FakeFrame frame{log};
    FakeSound sound{log};
    FakeMessageWindows messages{log};
    FakeLauncher launcher{log};
    FakeScripts scripts{log};
    Scheduler scheduler{{store, clock, prompter, frame, sound, messages, launcher, &scripts}};
};

// At exactly 10:00 the task is not yet due; one clock step later it is, so due means strictly
// after the task's date and time.
TEST_F(SchedulerTest, ATaskIsDueOnlyStrictlyAfterItsTime) {
    add(task(1, "Display Message", kToday, at(10, 0)));
    clock.set(kToday, at(10, 0));
    pass();
    EXPECT_TRUE(messages.texts.empty());
    clock.advance(1);
    pass();
    EXPECT_EQ(messages.texts.size(), 1u);
}

// Both tasks are due, yet each pass performs only the first one still due, by ID; the third pass
// finds neither due because both have moved on a day. The window text is checked at its full 1024
// characters.
TEST_F(SchedulerTest, TasksDueTogetherArePerformedOnePerTimerEvent) {
    add(task(1, "Display Message", kToday, at(10, 0)));
    add(task(2, "Display Message", kToday, at(10, 0)));
    pass();
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0].substr(0, 17), "Message of task 1");
    pass();
    ASSERT_EQ(messages.texts.size(), 2u);
    EXPECT_EQ(messages.texts[1].substr(0, 17), "Message of task 2");
    EXPECT_EQ(messages.texts[1].size(), 1024u);
    pass();
    EXPECT_EQ(messages.texts.size(), 2u);
}

// Dated yesterday with Warn set, the task counts as missed. Declining still moves it to tomorrow,
// stamps the last run with the pass's moment (today 12:00), and leaves a history record that keeps
// the old date.
TEST_F(SchedulerTest, AMissedTaskAskedAndDeclinedMovesOnWithoutRunning) {
    Record t = task(1, "Run Program", kToday - 1, at(10, 0));
    t.setFlag(sch::Warn, true);
    add(t);
    prompter.answers = {button::kNo};
    pass();
    ASSERT_EQ(prompter.shown.size(), 1u);
    const Message& q = prompter.shown[0];
    EXPECT_EQ(q.text, "Task 1 was not run.  Run it now?");
    EXPECT_EQ(q.caption, "Missed Task");
    EXPECT_EQ(q.icon, MessageIcon::Exclamation);
    EXPECT_EQ(q.buttons, button::kYes | button::kNo);
    EXPECT_EQ(q.defaultButton, button::kNo);
    EXPECT_TRUE(log.events.empty());  // nothing run
    const Record moved = records().at(1);
    EXPECT_EQ(moved.number(sch::Date), kToday + 1);
    EXPECT_EQ(moved.number(sch::LastRunDate), kToday);
    EXPECT_EQ(moved.number(sch::LastRunTime), at(12, 0));
    ASSERT_EQ(history().size(), 1u);
    EXPECT_EQ(history()[0].number(sch::Date), kToday - 1);
}

// A message task never gets the "Missed Task" question even with Warn set; with UserSkip as well
// it gets "Confirm Task" instead, and Yes shows the message.
TEST_F(SchedulerTest, AMissedMessageTaskIsNotAskedAboutButMayBeConfirmed) {
    Record t = task(1, "Display Message", kToday - 1, at(10, 0));
    t.setFlag(sch::Warn, true);
    add(t);
    pass();
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(messages.texts.size(), 1u);

    Record confirm = task(20, "Display Message", kToday - 1, at(10, 0));
    confirm.setFlag(sch::Warn, true);
    confirm.setFlag(sch::UserSkip, true);
    add(confirm);
    prompter.answers = {button::kYes};
    pass();
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, "Task 20 is due to run.  Run it now?");
    EXPECT_EQ(prompter.shown[0].caption, "Confirm Task");
    EXPECT_EQ(messages.texts.size(), 2u);
}

// Which question a due task gets: "Missed Task" only once its day has
// passed, otherwise "Confirm Task" when it asks for one.
TEST_F(SchedulerTest, TheDayBoundaryDecidesBetweenMissedAndConfirm) {
    struct Case {
        const char* name;
        const char* type;
        int daysAgo;
        bool warn;
        bool userSkip;
        const char* caption;  // nullptr: no question
    };
    const Case cases[] = {
        {"yesterday, warn: missed", "Run Program", 1, true, false, "Missed Task"},
        {"yesterday, warn and confirm: missed only", "Run Program", 1, true, true, "Missed Task"},
        {"earlier today, warn: not missed", "Run Program", 0, true, false, nullptr},
        {"earlier today, warn and confirm: confirm", "Both", 0, true, true, "Confirm Task"},
        {"yesterday, confirm without warn", "Run Program", 1, false, true, "Confirm Task"},
    };
    int id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Record t = task(id, c.type, kToday - c.daysAgo, at(10, 0));
        t.setFlag(sch::Warn, c.warn);
        t.setFlag(sch::UserSkip, c.userSkip);
        add(t);
        prompter.shown.clear();
        prompter.answers = {button::kYes};
        pass();
        if (c.caption == nullptr) {
            EXPECT_TRUE(prompter.shown.empty());
        } else {
            ASSERT_EQ(prompter.shown.size(), 1u);
            EXPECT_EQ(prompter.shown[0].caption, c.caption);
        }
        // Whatever question was asked, the Yes answer leaves the task moved on to tomorrow.
        EXPECT_EQ(records().at(id).number(sch::Date), kToday + 1);
        id += 2;  // leaves room for the history record's ID
    }
}

// Answering No performs nothing of the task, whichever question was asked,
// and still moves it on with its last run noted.
TEST_F(SchedulerTest, ADeclinedTaskShowsNoMessageAndStartsNoProgram) {
    struct Case {
        const char* type;
        int daysAgo;
        bool warn;
    };
    const Case cases[] = {
        {"Display Message", 0, false},
        {"Display Message", 1, true},  // no "Missed Task" for messages: confirm
        {"Both", 0, false},
        {"Both", 1, true},
        {"Run Program", 0, false},
    };
    int id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.warn ? ", missed" : ", confirm"));
        Record t = task(id, c.type, kToday - c.daysAgo, at(10, 0));
        t.setFlag(sch::Warn, c.warn);
        // UserSkip is set in every case, so each task is asked about once and the No answer is
        // what is being checked.
        t.setFlag(sch::UserSkip, true);
        add(t);
        prompter.shown.clear();
        prompter.answers = {button::kNo};
        pass();
        ASSERT_EQ(prompter.shown.size(), 1u);
        EXPECT_TRUE(log.events.empty());
        EXPECT_TRUE(messages.texts.empty());
        const Record moved = records().at(id);
        EXPECT_EQ(moved.number(sch::Date), kToday + 1);
        EXPECT_EQ(moved.number(sch::LastRunDate), kToday);
        id += 2;
    }
}

// A skipped occurrence rings no alarm, restores no window (the frame stays minimised) and asks
// nothing. The task moves on with SkipNextTime cleared and LastRunDate left at 5, while its
// history record keeps the flag at 1.
TEST_F(SchedulerTest, ASkippedOccurrenceIsPassedOverSilently) {
    frame.minimised = true;
    Record t = task(1, "Both", kToday, at(10, 0));
    t.setFlag(sch::SkipNextTime, true);
    t.setFlag(sch::Alarm, true);
    t.setText(sch::AlarmFile, "bell.wav");
    t.setNumber(sch::LastRunDate, 5);
    add(t);
    pass();
    EXPECT_TRUE(log.events.empty());
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_TRUE(frame.minimised);
    const Record moved = records().at(1);
    EXPECT_EQ(moved.number(sch::Date), kToday + 1);
    EXPECT_EQ(moved.number(sch::SkipNextTime), 0);
    EXPECT_EQ(moved.number(sch::LastRunDate), 5);
    ASSERT_EQ(history().size(), 1u);
    EXPECT_EQ(history()[0].number(sch::SkipNextTime), 1);
}

TEST_F(SchedulerTest, AOnceTaskLeavesOnlyItsHistory) {
    add(task(1, "Run Program", kToday, at(10, 0), "Once"));
    pass();
    EXPECT_EQ(log.events, std::vector<std::string>{"run 1 backup.sh in []"});
    // The Once task itself is gone after the pass; the single record left is its history.
    const auto all = records();
    ASSERT_EQ(all.size(), 1u);
    const Record& h = all.begin()->second;
    EXPECT_EQ(h.number(sch::Id), 1);  // the highest ID once the task is gone, plus one
    EXPECT_TRUE(h.flag(sch::Completed));
    EXPECT_TRUE(h.flag(sch::Disabled));
    EXPECT_EQ(h.number(sch::Date), kToday);
    EXPECT_EQ(h.number(sch::LastRunDate), 0);  // the task as it was before the pass
    EXPECT_EQ(h.memo().substr(0, 17), "Message of task 1");
}

// The warning keeps its one-day distance before the task: task kToday to kToday + 1, warning
// kToday - 1 to kToday at 09:00. Since 09:00 today is before noon, the moved warning is due in the
// same pass.
TEST_F(SchedulerTest, TheAdvanceWarningMovesWithTheTask) {
    Record t = task(1, "None", kToday, at(10, 0));
    t.setNumber(sch::AdvanceWarnDate, kToday - 1);
    t.setNumber(sch::AdvanceWarnTime, at(9, 0));
    t.setFlag(sch::AdvanceWarned, true);
    add(t);
    pass();
    const Record moved = records().at(1);
    EXPECT_EQ(moved.number(sch::Date), kToday + 1);
    EXPECT_EQ(moved.number(sch::AdvanceWarnDate), kToday);
    EXPECT_EQ(moved.number(sch::AdvanceWarnTime), at(9, 0));
    // The warning (today 09:00) is due at once in the same event.
    EXPECT_EQ(moved.number(sch::AdvanceWarned), 1);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].caption, "Advanced Warning");
}

// The warning's date and time each keep their distance before the task;
// when only one was set, the other takes the new occurrence's.
TEST_F(SchedulerTest, AWarningGivenByDateOrByTimeAloneMovesWithTheTask) {
    struct Case {
        const char* name;
        DayCount warnDate;
        TimeValue warnTime;
        DayCount movedDate;
        TimeValue movedTime;
    };
    // Traced: "a day before, no time" has warnTime 0, so the moved warning takes the occurrence's
    // 10:00; "no date" has warnDate 0, so it takes the occurrence's date kToday + 1; with neither
    // set both stay zero.
    const Case cases[] = {
        {"a day and an hour before", kToday - 1, at(9, 0), kToday, at(9, 0)},
        {"a day before, no time", kToday - 1, 0, kToday, at(10, 0)},
        {"an hour before, no date", 0, at(9, 0), kToday + 1, at(9, 0)},
        {"no warning", 0, 0, 0, 0},
    };
    int id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Record t = task(id, "None", kToday, at(10, 0));
        t.setNumber(sch::AdvanceWarnDate, c.warnDate);
        t.setNumber(sch::AdvanceWarnTime, c.warnTime);
        add(t);
        pass();
        const Record moved = records().at(id);
        EXPECT_EQ(moved.number(sch::Date), kToday + 1);
        EXPECT_EQ(moved.number(sch::AdvanceWarnDate), c.movedDate);
        EXPECT_EQ(moved.number(sch::AdvanceWarnTime), c.movedTime);
        id += 2;
    }
}

// While minimised, both the caption and the tray tip name the nearest task with its date and time
// in the @d3 and @t3 pictures; once restored, the caption goes back to the plain title.
TEST_F(SchedulerTest, CaptionAndTrayTipNameTheNextTaskWhileMinimised) {
    frame.minimised = true;
    add(task(1, "None", kToday + 3, at(14, 30)));
    pass();
    EXPECT_EQ(frame.caption, "Chronoly - Task 1 " +
                                 formatDate(*Picture::fromToken("@d3"), kToday + 3) + " " +
                                 formatTime(*Picture::fromToken("@t3"), at(14, 30)));
    EXPECT_EQ(frame.tip, frame.caption);
    frame.minimised = false;
    pass();
    EXPECT_EQ(frame.caption, "Chronoly");

    // With every task disabled, the plain title.
    Record disabled = records().at(1);
    // put rewrites the stored record, so the next pass sees the task disabled and has no next task
    // to name.
    disabled.setFlag(sch::Disabled, true);
    ASSERT_TRUE(store.schedule1().put(disabled));
    frame.minimised = true;
    pass();
    EXPECT_EQ(frame.caption, "Chronoly");
}

// Every kind of work is made possible here (a due task, an overdue warning, one script step,
// history expiring after a day), yet an inactive pass only changes the caption: nothing runs, no
// purge date is noted and the task keeps its date.
TEST_F(SchedulerTest, AnInactiveSchedulerOnlySaysSo) {
    scheduler.settings.active = false;
    scheduler.settings.historyExpires = 1;
    scripts.steps = 1;
    Record t = task(1, "Both", kToday, at(10, 0));
    t.setNumber(sch::AdvanceWarnDate, kToday - 1);
    add(t);
    pass();
    EXPECT_EQ(frame.caption, "Chronoly (Inactive)");
    EXPECT_TRUE(log.events.empty());
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(scheduler.lastPurgeDate(), 0);
    EXPECT_EQ(records().at(1).number(sch::Date), kToday);
}

// The order is checked as a whole: the frame is restored, the alarm rings, the message is shown,
// the program runs in the task's Path folder, and then one script step is taken in the same pass.
TEST_F(SchedulerTest, BothWithAlarmRestoresRingsShowsThenRuns) {
    frame.minimised = true;
    Record t = task(7, "Both", kToday, at(10, 0));
    t.setFlag(sch::Alarm, true);
    t.setText(sch::AlarmFile, "ring.wav");
    t.setText(sch::Path, std::filesystem::temp_directory_path().string());
    add(t);
    scripts.steps = 1;
    pass();
    EXPECT_EQ(log.events,
              (std::vector<std::string>{
                  "restore", "alarm ring.wav", "message window",
                  "run 7 backup.sh in [" + std::filesystem::temp_directory_path().string() + "]",
                  "script step"}));
}

// The fake launcher returns 3, which is reported as "Run code 3" under a caption carrying exactly
// 71 trailing spaces after the command.
TEST_F(SchedulerTest, AFailedStartIsReportedAndTheTaskMovesOn) {
    Record t = task(1, "Run Program", kToday, at(10, 0));
    t.setText(sch::Path, "/no/such/folder");
    add(t);
    launcher.result = 3;
    pass();
    // The folder is the launcher's to refuse: the program never starts
    // anywhere else.
    EXPECT_EQ(log.events, std::vector<std::string>{"run 1 backup.sh in [/no/such/folder]"});
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, "Run code 3");
    EXPECT_EQ(prompter.shown[0].caption, "Error Starting backup.sh" + std::string(71, ' '));
    EXPECT_EQ(records().at(1).number(sch::Date), kToday + 1);  // moved on all the same
}

// With 60 message windows open, the memo goes to a plain message box with trailing spaces trimmed
// and an empty caption; at 59 a window is used again.
TEST_F(SchedulerTest, SixtyOpenMessageWindowsMeanAPlainMessageBox) {
    messages.count = 60;
    Record t = task(1, "Display Message", kToday, at(10, 0));
    t.setMemo("Stand up and stretch   ");
    add(t);
    pass();
    EXPECT_TRUE(messages.texts.empty());
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, "Stand up and stretch");
    EXPECT_EQ(prompter.shown[0].caption, "");
    messages.count = 59;
    add(task(20, "Display Message", kToday, at(10, 0)));
    pass();
    EXPECT_EQ(messages.texts.size(), 1u);
}

// The bad units are reported and the task is moved to tomorrow, so the second pass finds nothing
// due and asks nothing more.
TEST_F(SchedulerTest, UnusableUnitsAreReportedOnceAndTheTaskMovesToTomorrow) {
    Record t = task(1, "None", kToday, at(10, 0));
    t.setText(sch::EveryType, "");
    add(t);
    pass();
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].caption, "Invalid Units");
    EXPECT_EQ(prompter.shown[0].text, "Custom repetition is not set up properly.  Select units.");
    EXPECT_EQ(records().at(1).number(sch::Date), kToday + 1);
    pass();
    EXPECT_EQ(prompter.shown.size(), 1u);
}

// A prompter that answers only when the test says so, as a user would.
class LaterPrompter final : public Prompter {
public:
    // The callback is kept rather than called, so the pass stays suspended until the test calls
    // pending itself.
    void show(const Message& m, std::function<void(int)> answered) override {
        shown.push_back(m);
        pending = std::move(answered);
    }
    std::vector<Message> shown;
    std::function<void(int)> pending;
};

// A second scheduler shares the fixture's store and services but asks through LaterPrompter.
TEST_F(SchedulerTest, APassWaitingForAnAnswerHoldsBackTheRest) {
    LaterPrompter later;
    Scheduler waiting{{store, clock, later, frame, sound, messages, launcher, &scripts}};
    Record t = task(1, "Run Program", kToday, at(10, 0));
    t.setFlag(sch::UserSkip, true);
    add(t);
    scripts.steps = 1;
    bool finished = false;
    // finished is captured by reference, so the answer has to be given while this test is still
    // running.
    startDetached(waiting.timerEvent(), [&] { finished = true; });
    EXPECT_FALSE(finished);
    ASSERT_TRUE(later.pending);
    EXPECT_TRUE(log.events.empty());  // neither the program nor the script step yet
    // Answering resumes the suspended pass: the program runs, then the script step, and only then
    // does the pass end.
    later.pending(button::kYes);
    EXPECT_TRUE(finished);
    EXPECT_EQ(log.events, (std::vector<std::string>{"run 1 backup.sh in []", "script step"}));
}

struct WarningCase {
    const char* type;
    const char* command;
    const char* memo;
    const char* rest;  // the text after the date, time and carriage return
};

TEST(AdvanceWarningText, DependsOnTheTaskType) {
    const std::string memo1000 = "Pay the rent" + std::string(988, ' ');
    const std::string command80 = "rent.sh" + std::string(73, ' ');
    // cases and expected are paired by index. Only Run Program writes "Command:" with two spaces
    // and no memo; Both and None with a command give the memo trimmed, then the padded command;
    // None without a command gives only the trimmed memo.
    const WarningCase cases[] = {
        {"Display Message", "rent.sh", "Pay the rent", nullptr},
        {"Run Program", "rent.sh", "Pay the rent", nullptr},
        {"Both", "rent.sh", "  Pay the rent", nullptr},
        {"None", "rent.sh", "Pay the rent", nullptr},
        {"None", "", "  Pay the rent  ", "Pay the rent"},
    };
    const std::vector<std::string> expected = {
        memo1000,
        "Command:  " + command80,
        "Pay the rent\rCommand: " + command80,
        "Pay the rent\rCommand: " + command80,
        "Pay the rent",
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        Record t(schedule1Table());
        t.setText(sch::TaskType, cases[i].type);
        t.setText(sch::Command, cases[i].command);
        t.setMemo(cases[i].memo);
        t.setNumber(sch::Date, kToday);
        t.setNumber(sch::Time, at(10, 0));
        const std::string prefix = formatDate(*Picture::fromToken("@d3"), kToday) + " " +
                                   formatTime(*Picture::fromToken("@t3"), at(10, 0)) + "\r";
        EXPECT_EQ(advanceWarningText(t), prefix + expected[i]) << cases[i].type;
    }
}

// Both warnings are due in the first pass, but that pass shows only one; the skipped task's
// warning is marked as given on the next pass without a question.
TEST_F(SchedulerTest, AdvanceWarningsComeOncePerTaskAndSkipsStaySilent) {
    Record a = task(1, "Display Message", kToday + 5, at(10, 0));
    a.setNumber(sch::AdvanceWarnDate, kToday);
    a.setNumber(sch::AdvanceWarnTime, at(11, 0));
    add(a);
    Record b = task(2, "Display Message", kToday + 5, at(10, 0));
    b.setNumber(sch::AdvanceWarnDate, kToday);
    b.setNumber(sch::AdvanceWarnTime, at(11, 30));
    b.setFlag(sch::SkipNextTime, true);
    add(b);
    pass();
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(records().at(1).number(sch::AdvanceWarned), 1);
    EXPECT_EQ(records().at(2).number(sch::AdvanceWarned), 0);
    pass();
    EXPECT_EQ(prompter.shown.size(), 1u);  // the skipped one is marked without a word
    EXPECT_EQ(records().at(2).number(sch::AdvanceWarned), 1);
}

// Both warnings are already past and both tasks are five days off, yet neither is shown in two
// passes while the blank-schedule task comes first.
TEST_F(SchedulerTest, AWarningWithABlankScheduleTypeHoldsBackTheLaterOnes) {
    Record blank = task(1, "None", kToday + 5, at(10, 0));
    blank.setText(sch::ScheduleType, "");
    blank.setNumber(sch::AdvanceWarnDate, kToday - 2);
    add(blank);
    Record later = task(2, "None", kToday + 5, at(10, 0));
    later.setNumber(sch::AdvanceWarnDate, kToday - 1);
    add(later);
    pass();
    pass();
    EXPECT_TRUE(prompter.shown.empty());
}

// With a 30-day limit, history only older than 30 days goes: 31 days old is removed, 30 days old
// stays.
TEST_F(SchedulerTest, HistoryPurgeRemovesOldHistoryOnceADay) {
    scheduler.settings.historyExpires = 30;
    auto old = [&](int id, int daysAgo, bool completed, bool disabled) {
        Record r = task(id, "None", kToday - daysAgo, at(10, 0));
        r.setFlag(sch::Completed, completed);
        r.setFlag(sch::Disabled, disabled);
        add(r);
    };
    old(1, 31, true, true);     // history past its time: removed
    old(2, 30, true, true);     // exactly 30 days: stays
    old(3, 400, false, true);   // disabled, never completed: stays unless asked
    old(4, 400, false, false);  // enabled, long past: never purged
    scheduler.settings.active = true;
    ASSERT_TRUE(runToCompletion(scheduler.historyPurge()));
    auto ids = [&] {
        std::vector<std::int64_t> out;
        for (auto& [id, r] : records()) out.push_back(id);
        return out;
    };
    EXPECT_EQ(ids(), (std::vector<std::int64_t>{2, 3, 4}));
    scheduler.settings.removeUncompleted = true;
    ASSERT_TRUE(runToCompletion(scheduler.historyPurge()));
    EXPECT_EQ(ids(), (std::vector<std::int64_t>{2, 3, 4}));  // once a day
    clock.advance(kOneDay);
    ASSERT_TRUE(runToCompletion(scheduler.historyPurge()));
    // A day later the purge runs again: record 2 is now 31 days old and goes, and
    // removeUncompleted also takes the disabled, never completed record 3.
    EXPECT_EQ(ids(), (std::vector<std::int64_t>{4}));

    scheduler.settings.historyExpires = 0;
    old(5, 5000, true, true);
    clock.advance(kOneDay);
    ASSERT_TRUE(runToCompletion(scheduler.historyPurge()));
    // A limit of 0 keeps all history, even a record 5000 days old.
    EXPECT_EQ(ids(), (std::vector<std::int64_t>{4, 5}));
}

}  // namespace
}  // namespace chronoly
