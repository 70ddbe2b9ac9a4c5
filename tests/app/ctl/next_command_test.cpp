/*
 * Checks the next command, which prints upcoming occurrences of one task without changing it.
 * next() stores the task as ID 1 and puts "next 1" before the options; custom() builds a "Custom"
 * task with an interval count and unit. A table of cases covers the default count of five, --after
 * in two spellings, month carry, crossing midnight, the calendar's end and dateless tasks.
 * Separate tests check the JSON form, the warning for an unknown unit, and the error for a
 * dateless task given no --after.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ctl/task_test_support.h"
#include "engine/recurrence.h"

namespace chronoly::ctl::testing {
namespace {

class ChronolyctlNext : public TaskCommandTest {
protected:
    // Stores `t` as task 1 and runs `next 1` with `options`.
    RunResult next(const Record& t, std::vector<std::string> options) {
        storeTasks({t});
        // The options go after "next 1", so the command sees the task ID first.
        options.insert(options.begin(), {"next", "1"});
        return run(options);
    }

    // Every and EveryType set the interval, e.g. custom(90, "minute(s)", ...) steps 90 minutes at
    // a time.
    Record custom(int every, const std::string& unit, DayCount date, TimeValue time) const {
        Record t = task(1, "Custom", date, time);
        t.setNumber(sch::Every, every);
        t.setText(sch::EveryType, unit);
        return t;
    }
};

struct NextCase {
    std::string name;
    Record task;
    std::vector<std::string> options;
    std::string out;
};

TEST_F(ChronolyctlNext, OccurrencesFollowTheSchedule) {
    const DayCount monday = dayCountOf(2025, 3, 10);
    const TimeValue nine = timeValueOf(9, 0, 0, 0);
    // Starts on Monday 2025-03-10 at 09:00 and runs on Mondays, Wednesdays and Fridays.
    Record dayOfWeek = task(1, "Day of Week", monday, nine);
    dayOfWeek.setFlag(sch::Monday, true);
    dayOfWeek.setFlag(sch::Wednesday, true);
    dayOfWeek.setFlag(sch::Friday, true);
    const Record once = task(1, "Once", monday, nine);
    // Worked steps: 2025-01-31 plus one month overflows February's 28 days by 3, giving 03-03, and
    // later months keep the 3rd. 22:30 plus 90 minutes is 00:00 on the next day. --after is
    // strict, so a once task asked for after its own 09:00 gives nothing. Yearly stops at 9999
    // though five are asked for. A dateless task steps from the given moment, so the first
    // occurrence is 03-12, not 03-10.
    const NextCase cases[] = {
        {"day of week",
         dayOfWeek,
         {"-n", "4"},
         "2025-03-10  09:00:00  Monday\n"
         "2025-03-12  09:00:00  Wednesday\n"
         "2025-03-14  09:00:00  Friday\n"
         "2025-03-17  09:00:00  Monday\n"},
        {"five by default",
         dayOfWeek,
         {},
         "2025-03-10  09:00:00  Monday\n"
         "2025-03-12  09:00:00  Wednesday\n"
         "2025-03-14  09:00:00  Friday\n"
         "2025-03-17  09:00:00  Monday\n"
         "2025-03-19  09:00:00  Wednesday\n"},
        // The rule steps by date: later on the limit's own day does not count.
        {"after a moment, in two words",
         dayOfWeek,
         {"--after", "2025-03-12", "08:00", "-n", "2"},
         "2025-03-14  09:00:00  Friday\n"
         "2025-03-17  09:00:00  Monday\n"},
        {"after a moment, in one",
         dayOfWeek,
         {"--after=2025-03-11T23:59:59", "-n", "1"},
         "2025-03-12  09:00:00  Wednesday\n"},
        // Each month from the day reached, so the carry out of February stays.
        {"monthly from the 31st",
         task(1, "Monthly", dayCountOf(2025, 1, 31), timeValueOf(6, 0, 0, 0)),
         {"-n", "4"},
         "2025-01-31  06:00:00  Friday\n"
         "2025-03-03  06:00:00  Monday\n"
         "2025-04-03  06:00:00  Thursday\n"
         "2025-05-03  06:00:00  Saturday\n"},
        {"custom 90 minutes across midnight",
         custom(90, "minute(s)", monday, timeValueOf(22, 30, 0, 0)),
         {"-n", "4"},
         "2025-03-10  22:30:00  Monday\n"
         "2025-03-11  00:00:00  Tuesday\n"
         "2025-03-11  01:30:00  Tuesday\n"
         "2025-03-11  03:00:00  Tuesday\n"},
        // One hundredth after the last of a day is the next day's midnight.
        {"custom each minute from the day's last hundredth",
         custom(1, "minute(s)", monday, kOneDay),
         {"-n", "2"},
         "2025-03-10  23:59:59.99  Monday\n"
         "2025-03-11  00:00:59.99  Tuesday\n"},
        {"once", once, {}, "2025-03-10  09:00:00  Monday\n"},
        {"once, after a moment before it",
         once,
         {"--after", "2025-03-10 08:59:59"},
         "2025-03-10  09:00:00  Monday\n"},
        {"once, after it", once, {"--after", "2025-03-10 09:00"}, ""},
        // The calendar ends with 9999.
        {"yearly to the end of the calendar",
         task(1, "Yearly", dayCountOf(9998, 6, 1), timeValueOf(1, 0, 0, 0)),
         {"-n", "5"},
         "9998-06-01  01:00:00  Friday\n"
         "9999-06-01  01:00:00  Saturday\n"},
        // A task without a date steps from the moment given.
        {"no date, after a moment",
         custom(2, "day(s)", 0, timeValueOf(7, 0, 0, 0)),
         {"--after", "2025-03-10", "-n", "2"},
         "2025-03-12  07:00:00  Wednesday\n"
         "2025-03-14  07:00:00  Friday\n"},
    };
    for (const NextCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the schedule file makes each case start with its own task only.
        std::filesystem::remove(dir.file("SM.KDB"));
        const RunResult r = next(c.task, c.options);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
    }
}

// After next runs, the stored record must equal the one given, field for field.
TEST_F(ChronolyctlNext, TheTaskIsNotChanged) {
    const Record before = custom(90, "minute(s)", dayCountOf(2025, 3, 10), 0);
    EXPECT_EQ(next(before, {"-n", "3"}).code, 0);
    const std::vector<Record> after = storedTasks();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_TRUE(after[0] == before);
}

TEST_F(ChronolyctlNext, JsonGivesDateTimeAndWeekday) {
    // The 90-minute step crosses midnight here, so the JSON's date and weekday change between the
    // two entries.
    const RunResult r =
        next(custom(90, "minute(s)", dayCountOf(2025, 3, 10), timeValueOf(22, 30, 0, 0)),
             {"-n", "2", "--json"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, R"([{"date": "2025-03-10", "time": "22:30:00", "weekday": "Monday"}, )"
                     R"({"date": "2025-03-11", "time": "00:00:00", "weekday": "Tuesday"}])"
                     "\n");
    expectValidJson(r.out);
}

// Units the rules do not know still move the task on, a day at a time;
// the user hears of it once.
TEST_F(ChronolyctlNext, InvalidUnitsWarnOnce) {
    // "fortnight(s)" with Every 3 still advances one day per occurrence (10, 11, 12), not three
    // days.
    const RunResult r = next(
        custom(3, "fortnight(s)", dayCountOf(2025, 3, 10), timeValueOf(12, 0, 0, 0)), {"-n", "3"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out,
              "2025-03-10  12:00:00  Monday\n"
              "2025-03-11  12:00:00  Tuesday\n"
              "2025-03-12  12:00:00  Wednesday\n");
    // Three occurrences but a single warning line, and the exit code stays 0.
    EXPECT_EQ(r.err, std::string("chronolyctl next: warning: ") + kInvalidUnitsCaption + ": " +
                         kInvalidUnitsText + "\n");
}

TEST_F(ChronolyctlNext, TaskWithoutADateNeedsAMomentToCountFrom) {
    // Date 0 with no --after leaves nothing to count from: exit code 1 and no output.
    const RunResult r = next(task(1, "Day of Week", 0, timeValueOf(9, 0, 0, 0)), {});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "chronolyctl next: task 1 has no next date; give --after to count from a moment\n");
}

}  // namespace
}  // namespace chronoly::ctl::testing
