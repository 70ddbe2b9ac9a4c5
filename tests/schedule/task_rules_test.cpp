/*
 * Checks the schedule rules that need no store: which controls each task type and schedule type
 * shows, how a next date and its advance warning are accepted, how warning settings are read from
 * an INI file, the defaults each window gives a new task, how a special event copies its source,
 * and how a chosen program becomes a command and working directory. Every test is table-driven
 * over plain Record values built from the schedule layout.
 */
#include "schedule/task_rules.h"

#include <gtest/gtest.h>

#include <fstream>

#include "schedule/date_checks.h"
#include "schedule/insert_defaults.h"
#include "schedule/program_choice.h"
#include "store/layout/tables.h"
#include "support/temp_directory.h"

namespace chronoly {
namespace {

// Builds a time of day from hours and minutes, with every smaller part zero.
TimeValue at(int h, int m) { return timeValueOf(h, m, 0, 0); }

// An empty record with the schedule table's layout.
Record scheduleRecord() { return Record(scheduleTable()); }

// Each of the four known task types maps to its own set of three flags. Any other string,
// including an empty one, yields nullopt.
TEST(TaskTypeRule, ShowsTheControlsOfEachType) {
    struct Case {
        std::string_view type;
        std::optional<TaskTypeView> view;
    };
    const Case cases[] = {
        {"Run Program", TaskTypeView{true, true, false}},
        {"Display Message", TaskTypeView{true, false, true}},
        {"Both", TaskTypeView{true, true, true}},
        {"None", TaskTypeView{false, false, true}},
        {"Unknown", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(taskTypeView(c.type), c.view) << c.type;
}

// "None" replaces the time with the last moment of the day. Switching to "Run Program" leaves that
// time in place, and the result's time member is true. "Both" keeps an ordinary time such as 9:00
// untouched.
TEST(TaskTypeRule, NoneSetsTheLastMomentOfTheDayAndAnotherTypeKeepsIt) {
    Record task = scheduleRecord();
    task.setNumber(sch::Time, at(9, 0));
    task.setText(sch::TaskType, "None");
    applyTaskType(task);
    EXPECT_EQ(task.number(sch::Time), 8639500);
    task.setText(sch::TaskType, "Run Program");
    EXPECT_EQ(applyTaskType(task)->time, true);
    EXPECT_EQ(task.number(sch::Time), 8639500);
    task.setNumber(sch::Time, at(9, 0));
    task.setText(sch::TaskType, "Both");
    applyTaskType(task);
    EXPECT_EQ(task.number(sch::Time), at(9, 0));
}

// Once, Monthly and Yearly all give the default view. Any unrecognised schedule type falls back to
// the same view as Custom.
TEST(ScheduleTypeRule, ShowsTheFieldsEachTypeUses) {
    struct Case {
        std::string_view type;
        ScheduleTypeView view;
    };
    const Case cases[] = {
        {"Once", {}},
        {"Monthly", {}},
        {"Yearly", {}},
        {"Day of Week", {false, true, false}},
        {"Day of Month", {true, true, false}},
        {"Custom", {false, false, true}},
        {"anything else", {false, false, true}},
    };
    for (const Case& c : cases) EXPECT_EQ(scheduleTypeView(c.type), c.view) << c.type;
}

// The alarm file controls follow the Alarm flag alone.
TEST(AlarmRule, EnablesTheFileControlsWithTheAlarmOnly) {
    Record task = scheduleRecord();
    EXPECT_FALSE(alarmControlsEnabled(task));
    task.setFlag(sch::Alarm, true);
    EXPECT_TRUE(alarmControlsEnabled(task));
}

// setFlag takes a field index, so the ordinal and weekday arguments select which flags to set,
// such as Every2nd and Tuesday.
Record dayOfMonth(DayCount date, int ordinal, int weekday) {
    Record task = scheduleRecord();
    task.setText(sch::ScheduleType, "Day of Month");
    task.setFlag(ordinal, true);
    task.setFlag(weekday, true);
    task.setNumber(sch::Date, date);
    task.setNumber(sch::Time, at(9, 0));
    return task;
}

// A date that does not fit the Day of Month rule produces a warning but is still kept. A zero date
// is not checked at all. Default settings leave the advance warning date at 0.
TEST(NextDateAccepted, WarnsOfADateOffTheScheduleAndKeepsIt) {
    struct Case {
        const char* name;
        DayCount date;
        bool warns;
    };
    // 2nd Tuesday of March 2026 is the 10th; the 3rd is the first Tuesday.
    const Case cases[] = {
        {"first Tuesday", dayCountOf(2026, 3, 3), true},
        {"second Tuesday", dayCountOf(2026, 3, 10), false},
        {"no date", 0, false},
    };
    for (const Case& c : cases) {
        Record task = dayOfMonth(c.date, sch::Every2nd, sch::Tuesday);
        const std::optional<Message> message = acceptNextDate(task, {});
        EXPECT_EQ(message.has_value(), c.warns) << c.name;
        if (message) {
            EXPECT_EQ(message->caption, "Warning");
            EXPECT_EQ(message->text, "Date given does not match schedule type.");
        }
        EXPECT_EQ(task.number(sch::Date), c.date) << c.name;
        EXPECT_EQ(task.number(sch::AdvanceWarnDate), 0) << c.name;
    }
}

// Settings {1, 1, 360000} mean active, one day earlier, and an offset of one hour per the case
// names. The warning date and time are derived separately: at 9:00 on 5 May the warning is 4 May
// at 8:00, while at 0:30 the time becomes negative rather than borrowing from the date. When
// inactive, both fields stay 0.
TEST(NextDateAccepted, DerivesTheAdvanceWarningDayAndTimeApart) {
    const AdvanceWarningSettings dayAndHour{1, 1, 360000};
    struct Case {
        const char* name;
        AdvanceWarningSettings settings;
        TimeValue time;
        DayCount warnDate;
        std::int64_t warnTime;
    };
    const DayCount may5 = dayCountOf(2026, 5, 5);
    const Case cases[] = {
        {"a day and an hour before", dayAndHour, at(9, 0), may5 - 1, at(8, 0)},
        {"no carry across midnight", dayAndHour, at(0, 30), may5 - 1,
         static_cast<std::int64_t>(at(0, 30)) - 360000},
        {"inactive", {0, 1, 360000}, at(9, 0), 0, 0},
    };
    for (const Case& c : cases) {
        Record task = scheduleRecord();
        task.setText(sch::ScheduleType, "Once");
        task.setNumber(sch::Date, may5);
        task.setNumber(sch::Time, c.time);
        EXPECT_FALSE(acceptNextDate(task, c.settings)) << c.name;
        EXPECT_EQ(task.number(sch::AdvanceWarnDate), c.warnDate) << c.name;
        EXPECT_EQ(task.number(sch::AdvanceWarnTime), c.warnTime) << c.name;
    }
    // Confirms that the no-carry case really expects a negative time.
    EXPECT_LT(at(0, 30) - 360000, 0);
}

// A missing file gives default settings, because the file is only written after the first read.
// Keys are taken from the [Warning] section only, so Active=0 under [Other] is ignored.
TEST(NextDateAccepted, ReadsTheWarningSectionOnly) {
    testing_support::TempDirectory dir;
    const std::string ini = dir.file("RX40.INI");
    EXPECT_EQ(readAdvanceWarningSettings(ini), AdvanceWarningSettings{});
    std::ofstream(ini) << "[Warning]\nActive=1\nDate=1\nTime=360000\n[Other]\nActive=0\n";
    EXPECT_EQ(readAdvanceWarningSettings(ini), (AdvanceWarningSettings{1, 1, 360000}));
}

// A warning later than the task is cleared to zero with a message that has an empty caption. The
// comparison is by date first and then by time: a warning at the same moment is accepted, and so
// is one a day earlier even at a later hour.
TEST(AdvanceWarningAccepted, ClearsAWarningAfterTheTask) {
    struct Case {
        const char* name;
        int dayOffset;
        TimeValue warnTime;
        bool cleared;
    };
    const Case cases[] = {
        {"a day later", 1, at(8, 0), true},
        {"same day later", 0, at(10, 0), true},
        {"same moment", 0, at(9, 0), false},
        {"a day earlier, later hour", -1, at(23, 0), false},
    };
    const DayCount date = dayCountOf(2026, 5, 5);
    for (const Case& c : cases) {
        Record task = scheduleRecord();
        task.setNumber(sch::Date, date);
        task.setNumber(sch::Time, at(9, 0));
        task.setNumber(sch::AdvanceWarnDate, date + c.dayOffset);
        task.setNumber(sch::AdvanceWarnTime, c.warnTime);
        const std::optional<Message> message = acceptAdvanceWarningDate(task);
        EXPECT_EQ(message.has_value(), c.cleared) << c.name;
        if (!c.cleared) continue;
        EXPECT_EQ(message->caption, "");
        EXPECT_EQ(message->text, "Advanced Warning cannot be after scheduled task.");
        EXPECT_EQ(task.number(sch::AdvanceWarnDate), 0);
        EXPECT_EQ(task.number(sch::AdvanceWarnTime), 0);
    }
}

// The Form window uses the shown day when it is nonzero and otherwise today. Every wizard uses
// today. The Form keeps the existing category, while each wizard sets "General". All windows keep
// the Id, use the current time, and set a Day of Week schedule on every weekday with EveryLast,
// Warn, and a repeat of 1 hour(s).
TEST(InsertDefaults, EachWindowStartsItsTaskAsItSays) {
    const Moment now{dayCountOf(2026, 12, 12), at(14, 5)};
    const DayCount march12 = dayCountOf(2026, 3, 12);
    struct Case {
        TaskWindow window;
        DayCount shownDay;
        DayCount date;
        std::string type;
        std::string category;
    };
    const Case cases[] = {
        {TaskWindow::Form, march12, march12, "Both", "Home"},
        {TaskWindow::Form, 0, now.date, "Both", "Home"},
        {TaskWindow::MessageWizard, march12, now.date, "Display Message", "General"},
        {TaskWindow::ProgramWizard, 0, now.date, "Run Program", "General"},
        {TaskWindow::TaskWizard, march12, now.date, "Both", "General"},
    };
    for (const Case& c : cases) {
        Record task = scheduleRecord();
        task.setNumber(sch::Id, 7);
        task.setText(sch::Category, "Home");
        applyInsertDefaults(task, c.window, now, c.shownDay);
        EXPECT_EQ(task.number(sch::Id), 7);
        EXPECT_EQ(task.number(sch::Date), c.date);
        EXPECT_EQ(task.number(sch::Time), now.time);
        EXPECT_EQ(task.text(sch::ScheduleType), "Day of Week");
        EXPECT_TRUE(task.flag(sch::EveryLast));
        EXPECT_FALSE(task.flag(sch::Every1st));
        // The loop relies on the Sunday to Saturday flag fields being consecutive indices.
        for (int day = sch::Sunday; day <= sch::Saturday; ++day) EXPECT_TRUE(task.flag(day));
        EXPECT_TRUE(task.flag(sch::Warn));
        EXPECT_EQ(task.text(sch::TaskType), c.type);
        EXPECT_EQ(task.number(sch::Every), 1);
        EXPECT_EQ(task.text(sch::EveryType), "hour(s)");
        EXPECT_EQ(task.text(sch::Category), c.category);
    }
}

// The primed record keeps its own Id and origin and becomes an enabled "Once" task with
// AdvanceWarned clear. It copies the source's skip mark, text fields, date and memo, even though
// the source itself is disabled.
TEST(SpecialEvent, CopiesTheSourceAsAnEnabledOnceTaskUnderItsOwnId) {
    Record source = scheduleRecord();
    source.setNumber(sch::Id, 3);
    source.setText(sch::TaskType, "Run Program");
    source.setText(sch::ScheduleType, "Day of Week");
    source.setText(sch::Command, "backup.sh");
    source.setText(sch::Category, "Work");
    source.setFlag(sch::Alarm, true);
    source.setText(sch::AlarmFile, "bell.wav");
    source.setFlag(sch::Disabled, true);
    source.setFlag(sch::AdvanceWarned, true);
    source.setFlag(sch::SkipNextTime, true);
    source.setNumber(sch::Date, dayCountOf(2026, 12, 25));
    source.setMemo("Back up");
    Record primed = scheduleRecord();
    primed.setNumber(sch::Id, 9);
    primed.setOrigin(Record::Origin{4, 77});
    makeSpecialEvent(primed, source);
    EXPECT_EQ(primed.number(sch::Id), 9);
    EXPECT_EQ(primed.origin(), (Record::Origin{4, 77}));
    EXPECT_EQ(primed.text(sch::ScheduleType), "Once");
    EXPECT_FALSE(primed.flag(sch::Disabled));
    EXPECT_FALSE(primed.flag(sch::AdvanceWarned));
    EXPECT_TRUE(primed.flag(sch::SkipNextTime));
    for (int field : {sch::TaskType, sch::Command, sch::Category, sch::AlarmFile}) {
        EXPECT_EQ(primed.text(field), source.text(field));
    }
    EXPECT_EQ(primed.number(sch::Date), source.number(sch::Date));
    EXPECT_EQ(primed.memo(), "Back up");
}

TEST(ProgramChoice, ARunnableFileIsTheCommandAndAnyOtherIsStarted) {
    struct Case {
        std::string_view chosen;
        bool executable;
        std::string_view path;
        ProgramChoice choice;
    };
    const Case cases[] = {
        {"/usr/bin/gedit", true, "", {"/usr/bin/gedit", "/usr/bin"}},
        {"/usr/bin/gedit", true, "/home/me", {"/usr/bin/gedit", "/home/me"}},
        {"/opt/My Tools/run it", true, "", {"'/opt/My Tools/run it'", "/opt/My Tools"}},
        {"/opt/it's", true, "", {"'/opt/it'\\''s'", "/opt"}},
        {"/home/me/notes.odt", false, "", {"START /home/me/notes.odt", "/home/me"}},
        {"/home/me/mail.desktop", false, " ", {"START /home/me/mail.desktop", "/home/me"}},
        {"/mnt/c/TOOLS/EDIT.EXE", false, "", {"/mnt/c/TOOLS/EDIT.EXE", "/mnt/c/TOOLS"}},
        {"/mnt/c/tools/run.bat", false, "", {"/mnt/c/tools/run.bat", "/mnt/c/tools"}},
        {"/mnt/c/LINKS/MAIL.LNK", false, "", {"START /mnt/c/LINKS/MAIL.LNK", "/mnt/c/LINKS"}},
        {"plain", true, "", {"plain", ""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chooseProgram(c.chosen, c.executable, c.path), c.choice) << c.chosen;
    }
}

// Only trailing blanks are removed, so an all-blank name plays nothing.
TEST(ProgramChoice, PlayTakesTheFileWithoutTrailingBlanks) {
    EXPECT_EQ(alarmFileToPlay("bell.wav   "), "bell.wav");
    EXPECT_EQ(alarmFileToPlay("   "), "");
    EXPECT_EQ(alarmFileToPlay(""), "");
}

}  // namespace
}  // namespace chronoly
