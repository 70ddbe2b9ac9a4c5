/*
 * Tests the add command through the TaskCommandTest fixture's run and add helpers. Each test
 * builds its expected task from newTask primed with the schedule form's defaults at the fixture
 * clock's moment, then applies only what the options change. It compares that task field by field
 * with what storedTasks reads back. The tests cover each option reaching its field, the date
 * chosen when none is given, a date off the schedule, id numbering, and reading a task back
 * through show and list as text and JSON.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ctl/task_test_support.h"

namespace chronoly::ctl::testing {
namespace {

using ChronolyctlAdd = TaskCommandTest;

// Field by field, so that a difference names its field.
void expectSameTask(const Record& stored, const Record& expected) {
    const TableLayout& layout = expected.layout();
    for (std::size_t i = 0; i < layout.fields.size(); ++i) {
        const FieldLayout& field = layout.fields[i];
        // Group fields are skipped; every other field is compared as text or as number by its
        // layout's kind, and the field's name goes into the failure message.
        if (field.isGroup()) continue;
        const int index = static_cast<int>(i);
        if (field.isText()) {
            EXPECT_EQ(stored.text(index), expected.text(index)) << field.name;
        } else {
            EXPECT_EQ(stored.number(index), expected.number(index)) << field.name;
        }
    }
    // The memo comes back padded with blanks to its size.
    const std::string memo = stored.memo();
    // Trailing blanks are cut before comparing: "ab  " gives 1 from find_last_not_of and "ab" from
    // substr. For an all-blank memo, npos + 1 wraps to 0, giving "".
    EXPECT_EQ(memo.substr(0, memo.find_last_not_of(' ') + 1), expected.memo());
}

// A new task as the schedule form primes one, at the test clock's moment.
Record formDefaults(Record task, Moment now) {
    // The ordinal flags Every1st to Every4th stay as newTask leaves them; the show test below
    // prints them as no.
    task.setText(sch::TaskType, "Both");
    task.setText(sch::ScheduleType, "Day of Week");
    for (int day = sch::Sunday; day <= sch::Saturday; ++day) task.setFlag(day, true);
    task.setFlag(sch::EveryLast, true);
    task.setNumber(sch::Every, 1);
    task.setText(sch::EveryType, "hour(s)");
    task.setNumber(sch::Date, now.date);
    task.setNumber(sch::Time, now.time);
    task.setFlag(sch::Warn, true);
    return task;
}

TEST_F(ChronolyctlAdd, FieldsNotGivenTakeTheSchedulesFormDefaults) {
    const RunResult r = run({"add"});
    EXPECT_EQ(r.code, 0);
    // add prints the new task's id on stdout; the store is empty here, so it is 1.
    EXPECT_EQ(r.out, "1\n");
    EXPECT_EQ(r.err, "");

    const std::vector<Record> stored = storedTasks();
    ASSERT_EQ(stored.size(), 1u);
    // The expected date and time come from the same clock, so the test holds on whatever moment
    // the fixture clock gives.
    Record expected = formDefaults(newTask(), clock.now());
    expected.setNumber(sch::Id, 1);
    expectSameTask(stored[0], expected);
}

TEST_F(ChronolyctlAdd, EveryOptionReachesItsField) {
    Record category(categoriesLayout);
    category.setText(cat::Category, "Backup");
    storeRecords(categoriesLayout, {category});

    struct Case {
        std::string name;
        std::vector<std::string> options;
        // Applied to the form defaults; fields it leaves alone must keep their default values.
        std::function<void(Record&)> change;  // from the form's defaults
    };
    const Case cases[] = {
        {"texts",
         {"--type", "run program", "--description", "Nightly backup", "--command",
          "rsync -a /home/ann /mnt/backup", "--path", "/home/ann", "--message",
          "Line one\nline two"},
         [](Record& t) {
             t.setText(sch::TaskType, "Run Program");
             t.setText(sch::Description, "Nightly backup");
             t.setText(sch::Command, "rsync -a /home/ann /mnt/backup");
             t.setText(sch::Path, "/home/ann");
             t.setMemo("Line one\nline two");
         }},
        // Stored as the Categories table spells it.
        {"category",
         {"--category", "BACKUP"},
         [](Record& t) { t.setText(sch::Category, "Backup"); }},
        {"date and time",
         {"--date", "2025-03-14", "--time", "7:05"},
         [](Record& t) {
             // An explicit --date and --time replace the clock's moment in the Date and Time
             // fields.
             t.setNumber(sch::Date, dayCountOf(2025, 3, 14));
             t.setNumber(sch::Time, timeValueOf(7, 5, 0, 0));
         }},
        // Midnight converts to the time value 0, as everywhere; today's has
        // passed, so the task comes tomorrow.
        {"midnight",
         {"--time", "00:00:00"},
         [](Record& t) {
             t.setNumber(sch::Time, 0);
             // The expected date of the 13th is the day after the test clock's date.
             t.setNumber(sch::Date, dayCountOf(2025, 3, 13));
         }},
        {"hundredths",
         {"--time", "23:59:59.99"},
         [](Record& t) { t.setNumber(sch::Time, kOneDay); }},
        {"type None runs late in the day",
         {"--type", "None"},
         [](Record& t) {
             t.setText(sch::TaskType, "None");
             // Type None replaces the time with 23:59:54.99; the date stays the clock's.
             t.setNumber(sch::Time, timeValueOf(23, 59, 54, 99));
         }},
        {"day of month",
         {"--schedule", "day of month", "--days", "Tue,THU", "--ordinals", "2nd,4th", "--date",
          "2025-03-11"},
         [](Record& t) {
             t.setText(sch::ScheduleType, "Day of Month");
             for (int day = sch::Sunday; day <= sch::Saturday; ++day) {
                 t.setFlag(day, day == sch::Tuesday || day == sch::Thursday);
             }
             t.setFlag(sch::Every2nd, true);
             t.setFlag(sch::Every4th, true);
             t.setFlag(sch::EveryLast, false);
             // 2025-03-11 is the second Tuesday of March, so it fits both the days and the
             // ordinals, and the given date is kept as it is.
             t.setNumber(sch::Date, dayCountOf(2025, 3, 11));
         }},
        {"custom",
         {"--schedule", "Custom", "--every", "90", "--unit", "minutes"},
         [](Record& t) {
             t.setText(sch::ScheduleType, "Custom");
             t.setNumber(sch::Every, 90);
             // The option's "minutes" is stored in the table's spelling, "minute(s)".
             t.setText(sch::EveryType, "minute(s)");
         }},
        {"a unit as stored",
         {"--schedule", "Custom", "--unit", "Week(s)"},
         [](Record& t) {
             t.setText(sch::ScheduleType, "Custom");
             t.setText(sch::EveryType, "week(s)");
         }},
        {"alarm and warning",
         {"--alarm", "/usr/share/sounds/bell.wav", "--date", "2025-03-14", "--time", "09:00",
          "--warn-date", "2025-03-14", "--warn-time", "09:00"},
         [](Record& t) {
             // Giving --alarm also sets the Alarm flag.
             t.setFlag(sch::Alarm, true);
             t.setText(sch::AlarmFile, "/usr/share/sounds/bell.wav");
             t.setNumber(sch::Date, dayCountOf(2025, 3, 14));
             t.setNumber(sch::Time, timeValueOf(9, 0, 0, 0));
             t.setNumber(sch::AdvanceWarnDate, dayCountOf(2025, 3, 14));
             t.setNumber(sch::AdvanceWarnTime, timeValueOf(9, 0, 0, 0));
         }},
        {"flags",
         {"--no-warn-if-missed", "--ask-first", "--skip-next", "--disabled"},
         [](Record& t) {
             // --no-warn-if-missed clears Warn, --ask-first sets UserSkip, --skip-next sets
             // SkipNextTime and --disabled sets Disabled.
             t.setFlag(sch::Warn, false);
             t.setFlag(sch::UserSkip, true);
             t.setFlag(sch::SkipNextTime, true);
             t.setFlag(sch::Disabled, true);
         }},
        {"warning if missed, said again", {"--warn-if-missed"}, [](Record&) {}},
        {"texts filling their fields",
         {"--description", std::string(40, 'd'), "--alarm", std::string(80, 'a'), "--message",
          std::string(1000, 'm')},
         [](Record& t) {
             // Texts of 40 and 80 characters and a 1000-character memo must come back whole.
             t.setText(sch::Description, std::string(40, 'd'));
             t.setFlag(sch::Alarm, true);
             t.setText(sch::AlarmFile, std::string(80, 'a'));
             t.setMemo(std::string(1000, 'm'));
         }},
    };
    // All cases share one store, so case n's task gets id n and is the last stored task; id counts
    // along with the cases.
    std::int64_t id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++id;
        EXPECT_EQ(add(c.options), id);
        const std::vector<Record> stored = storedTasks();
        ASSERT_EQ(stored.size(), static_cast<std::size_t>(id));
        // Rebuilt for each case, so no case's change carries over into the next.
        Record expected = formDefaults(newTask(), clock.now());
        expected.setNumber(sch::Id, id);
        c.change(expected);
        expectSameTask(stored.back(), expected);
    }
}

TEST_F(ChronolyctlAdd, WithoutADateTheTaskComesFirstWhenItsScheduleDoes) {
    // 2025-03-16 is a Sunday and the 13th a Thursday.
    const DayCount sunday = dayCountOf(2025, 3, 16);
    const DayCount thursday13 = dayCountOf(2025, 3, 13);
    struct Case {
        const char* what;
        Moment now;
        std::vector<std::string> options;
        DayCount date;
    };
    // Without --date, the stored date is the first day from now that the schedule allows and whose
    // time has not passed. For example, Sunday 09:00 with Mon/Wed/Fri at 08:00 gives Monday the
    // 17th. On Monday at 09:00, 08:00 has passed, so the date is Wednesday the 19th. The last
    // Friday of March 2025 is the 28th.
    const Case cases[] = {
        {"weekdays from a Sunday",
         {sunday, timeValueOf(9, 0, 0, 0)},
         {"--days", "mon,wed,fri", "--time", "08:00"},
         dayCountOf(2025, 3, 17)},
        {"a time still to come today",
         {sunday, timeValueOf(9, 0, 0, 0)},
         {"--schedule", "Once", "--time", "10:00"},
         sunday},
        {"a time past today",
         {sunday, timeValueOf(9, 0, 0, 0)},
         {"--schedule", "Once", "--time", "08:00"},
         sunday + 1},
        {"a fitting day whose time has passed",
         {dayCountOf(2025, 3, 17), timeValueOf(9, 0, 0, 0)},
         {"--days", "mon,wed,fri", "--time", "08:00"},
         dayCountOf(2025, 3, 19)},
        {"now itself", {sunday, timeValueOf(9, 0, 0, 0)}, {"--schedule", "Custom"}, sunday},
        {"the last Friday, added on the 13th",
         {thursday13, timeValueOf(9, 0, 0, 0)},
         {"--schedule", "Day of Month", "--days", "fri", "--ordinals", "last", "--time", "12:00"},
         dayCountOf(2025, 3, 28)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case sets its own moment; all cases share one store, so the case reads its task
        // with back().
        clock.set(c.now);
        std::vector<std::string> args{"add"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const RunResult r = run(args);
        EXPECT_EQ(r.code, 0);
        // A date the add command picks itself always fits the schedule, so no off-schedule warning
        // should appear.
        EXPECT_EQ(r.err, "") << "no warning: the date fits";
        EXPECT_EQ(storedTasks().back().number(sch::Date), c.date);
    }
}

// The form only warns about a date off the schedule; so does add.
TEST_F(ChronolyctlAdd, DateOffTheScheduleIsKeptWithAWarning) {
    // 2025-03-12 is a Wednesday, but the schedule allows Mondays only.
    const RunResult r = run({"add", "--days", "mon", "--date", "2025-03-12"});
    // The warning goes to stderr; the exit code stays 0 and the id is still printed.
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "1\n");
    EXPECT_EQ(r.err,
              "chronolyctl add: warning: 2025-03-12 (Wednesday) does not match the schedule type; "
              "the task keeps that date\n");
    ASSERT_EQ(storedTasks().size(), 1u);
    EXPECT_EQ(storedTasks()[0].number(sch::Date), dayCountOf(2025, 3, 12));
}

TEST_F(ChronolyctlAdd, IdsFollowTheHighestLikeTheForms) {
    // The next id is one above the highest stored id. With 7 stored, adds give 8 and then 9.
    // Removing 9 makes 8 the highest again, so the next add reuses 9.
    storeTasks({task(7, "Once", dayCountOf(2025, 3, 10), 0)});
    EXPECT_EQ(add({}), 8);
    EXPECT_EQ(add({}), 9);
    EXPECT_EQ(run({"remove", "9"}).code, 0);
    EXPECT_EQ(add({}), 9);
}

// What add wrote, show and list read back: text and JSON.
TEST_F(ChronolyctlAdd, ShowAndListReadBackWhatWasAdded) {
    // --unit is given here in the stored spelling "minute(s)", and the description and message
    // hold a tab, quotes and a newline, which the views below must escape.
    ASSERT_EQ(add({"--type",      "Display Message", "--description",
                   "Tea\ttime",   "--message",       "Put the \"kettle\" on\nnow",
                   "--schedule",  "Custom",          "--every",
                   "90",          "--unit",          "minute(s)",
                   "--date",      "2025-03-14",      "--time",
                   "16:30",       "--warn-date",     "2025-03-14",
                   "--warn-time", "16:25",           "--ask-first"}),
              1);

    const RunResult text = run({"show", "1"});
    EXPECT_EQ(text.code, 0);
    EXPECT_EQ(text.err, "");
    // The text view prints one padded line per field, in layout order. Tab and newline are written
    // as \t and \n so each field stays on one line. Unset last-run fields show "-", and dates
    // carry their weekday.
    EXPECT_EQ(text.out,
              "SCH:ID               1\n"
              "SCH:TASKTYPE         Display Message\n"
              "SCH:CATEGORY\n"
              "SCH:DESCRIPTION      Tea\\ttime\n"
              "SCH:COMMAND\n"
              "SCH:PATH\n"
              "SCH:SCHEDULETYPE     Custom\n"
              "SCH:SUNDAY           yes\n"
              "SCH:MONDAY           yes\n"
              "SCH:TUESDAY          yes\n"
              "SCH:WEDNESDAY        yes\n"
              "SCH:THURSDAY         yes\n"
              "SCH:FRIDAY           yes\n"
              "SCH:SATURDAY         yes\n"
              "SCH:EVERY            90\n"
              "SCH:EVERY1ST         no\n"
              "SCH:EVERY2ND         no\n"
              "SCH:EVERY3RD         no\n"
              "SCH:EVERY4TH         no\n"
              "SCH:EVERYLAST        yes\n"
              "SCH:EVERYTYPE        minute(s)\n"
              "SCH:DATE             2025-03-14 (Friday)\n"
              "SCH:TIME             16:30:00\n"
              "SCH:LASTRUNDATE      -\n"
              "SCH:LASTRUNTIME      -\n"
              "SCH:SKIPNEXTTIME     no\n"
              "SCH:ALARM            no\n"
              "SCH:ALARMFILE\n"
              "SCH:ADVANCEWARNDATE  2025-03-14 (Friday)\n"
              "SCH:ADVANCEWARNTIME  16:25:00\n"
              "SCH:ADVANCEWARNED    no\n"
              "SCH:WARN             yes\n"
              "SCH:USERSKIP         yes\n"
              "SCH:DISABLED         no\n"
              "SCH:COMPLETED        no\n"
              "SCH:MESSAGE          Put the \"kettle\" on\\nnow\n");

    const RunResult json = run({"show", "1", "--json"});
    EXPECT_EQ(json.code, 0);
    // The JSON view uses JSON escapes, booleans for flags, numbers for numeric fields, and null
    // for unset last-run fields.
    EXPECT_EQ(json.out,
              R"j({"SCH:ID": 1, "SCH:TASKTYPE": "Display Message", "SCH:CATEGORY": "", )j"
              R"j("SCH:DESCRIPTION": "Tea\ttime", "SCH:COMMAND": "", "SCH:PATH": "", )j"
              R"j("SCH:SCHEDULETYPE": "Custom", "SCH:SUNDAY": true, "SCH:MONDAY": true, )j"
              R"j("SCH:TUESDAY": true, "SCH:WEDNESDAY": true, "SCH:THURSDAY": true, )j"
              R"j("SCH:FRIDAY": true, "SCH:SATURDAY": true, "SCH:EVERY": 90, )j"
              R"j("SCH:EVERY1ST": false, "SCH:EVERY2ND": false, "SCH:EVERY3RD": false, )j"
              R"j("SCH:EVERY4TH": false, "SCH:EVERYLAST": true, "SCH:EVERYTYPE": "minute(s)", )j"
              R"j("SCH:DATE": "2025-03-14", "SCH:TIME": "16:30:00", "SCH:LASTRUNDATE": null, )j"
              R"j("SCH:LASTRUNTIME": null, "SCH:SKIPNEXTTIME": false, "SCH:ALARM": false, )j"
              R"j("SCH:ALARMFILE": "", "SCH:ADVANCEWARNDATE": "2025-03-14", )j"
              R"j("SCH:ADVANCEWARNTIME": "16:25:00", "SCH:ADVANCEWARNED": false, )j"
              R"j("SCH:WARN": true, "SCH:USERSKIP": true, "SCH:DISABLED": false, )j"
              R"j("SCH:COMPLETED": false, "SCH:MESSAGE": "Put the \"kettle\" on\nnow"})j"
              "\n");
    expectValidJson(json.out);

    const RunResult list = run({"list"});
    EXPECT_EQ(list.code, 0);
    // The list shows one row per task with a fixed set of columns, escaping the tab as in show.
    EXPECT_EQ(list.out,
              "ID  DATE        TIME      TYPE             SCHEDULE  DESCRIPTION\n"
              " 1  2025-03-14  16:30:00  Display Message  Custom    Tea\\ttime\n");

    const RunResult listJson = run({"list", "--json"});
    EXPECT_EQ(listJson.code, 0);
    // The JSON list carries more than the text columns: category, state, the disabled, completed
    // and skip-next flags, and the last run.
    EXPECT_EQ(
        listJson.out,
        R"j([{"id": 1, "date": "2025-03-14", "time": "16:30:00", "type": "Display Message", )j"
        R"j("schedule": "Custom", "description": "Tea\ttime", "category": "", )j"
        R"j("state": "enabled", "disabled": false, "completed": false, "skip_next": false, )j"
        R"j("last_run_date": null, "last_run_time": null}])j"
        "\n");
    expectValidJson(listJson.out);
}

}  // namespace
}  // namespace chronoly::ctl::testing
