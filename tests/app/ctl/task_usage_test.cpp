/*
 * Checks how chronolyctl's task commands reject bad input and report failures, each test running
 * through the fixture's run(), which adds "-C" and the test's directory and uses the fixture's
 * clock. Malformed arguments must exit 2 with empty stdout and a stderr of exactly the problem
 * line plus that command's usage line, with no SM.KDB created. Valid commands that cannot succeed
 * (no file, unknown ID or category) must exit 1 with exactly one message and leave SM.KDB byte for
 * byte as it was. A file the store cannot open must end with a store warning line followed by
 * "Disk Error".
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/ctl/commands.h"
#include "app/ctl/task_test_support.h"

namespace chronoly::ctl::testing {
namespace {

using ChronolyctlTaskUsage = TaskCommandTest;

// One bad invocation. In kAddCases, args leaves out the "add" that the test puts in front. In
// kOtherCases, args starts with the command name, so args[0] always names the command once the
// cases are merged.
struct UsageCase {
    std::vector<std::string> args;
    std::string problem;  // the first line of stderr, after "chronolyctl COMMAND: "
};

// Each string is one byte over the limit the matching add option reports: 41 against the 40 of
// --description, 21 against the 20 of --category, 81 against the 80 of --command, --path and
// --alarm, and 1001 against the 1000 of --message.
const std::string k41(41, 'd');
const std::string k21(21, 'c');
const std::string k81(81, 'p');
const std::string k1001(1001, 'm');

// Options of add alone, each wrong in one way: an unknown name, an out-of-range or malformed date
// or time, a length one over its limit, an option that needs a schedule type not given, or an
// advance warning later than the task.
const UsageCase kAddCases[] = {
    {{"--type", "Sometimes"},
     "unknown task type 'Sometimes' (one of: Run Program, Display Message, Both, None)"},
    {{"--schedule", "Weekly"},
     "unknown schedule type 'Weekly' (one of: Once, Day of Week, Day of Month, Monthly, Yearly, "
     "Custom)"},
    {{"--schedule", "Custom", "--unit", "fortnight(s)"},
     "unknown unit 'fortnight(s)' (one of: minute(s), hour(s), day(s), week(s), month(s), "
     "year(s))"},
    {{"--date", "2025-02-29"},
     "bad --date '2025-02-29' (YYYY-MM-DD, a real day of the years 1801 to 9999)"},
    {{"--date", "1800-12-31"},
     "bad --date '1800-12-31' (YYYY-MM-DD, a real day of the years 1801 to 9999)"},
    {{"--date", "10000-01-01"},
     "bad --date '10000-01-01' (YYYY-MM-DD, a real day of the years 1801 to 9999)"},
    {{"--date", "2025-3-1"},
     "bad --date '2025-3-1' (YYYY-MM-DD, a real day of the years 1801 to 9999)"},
    {{"--date", "2025-03-10 09:00"},
     "bad --date '2025-03-10 09:00' (YYYY-MM-DD, a real day of the years 1801 to 9999)"},
    {{"--time", "24:00"},
     "bad --time '24:00' (HH:MM or HH:MM:SS, hours 0-23, minutes and seconds 0-59)"},
    {{"--time", "12:60"},
     "bad --time '12:60' (HH:MM or HH:MM:SS, hours 0-23, minutes and seconds 0-59)"},
    {{"--time", "12:00:60"},
     "bad --time '12:00:60' (HH:MM or HH:MM:SS, hours 0-23, minutes and seconds 0-59)"},
    {{"--time", "noon"},
     "bad --time 'noon' (HH:MM or HH:MM:SS, hours 0-23, minutes and seconds 0-59)"},
    {{"--time", "9"}, "bad --time '9' (HH:MM or HH:MM:SS, hours 0-23, minutes and seconds 0-59)"},
    {{"--warn-date", "2025-13-01"},
     "bad --warn-date '2025-13-01' (YYYY-MM-DD, a real day of the years 1801 to 9999)"},
    {{"--warn-date", "2025-03-01", "--warn-time", "7:5"},
     "bad --warn-time '7:5' (HH:MM or HH:MM:SS, hours 0-23, minutes and seconds 0-59)"},
    {{"--description", k41}, "--description holds at most 40 bytes (41 given)"},
    {{"--category", k21}, "--category holds at most 20 bytes (21 given)"},
    {{"--command", k81}, "--command holds at most 80 bytes (81 given)"},
    {{"--path", k81}, "--path holds at most 80 bytes (81 given)"},
    {{"--alarm", k81}, "--alarm holds at most 80 bytes (81 given)"},
    {{"--message", k1001}, "--message holds at most 1000 bytes (1001 given)"},
    {{"--days", "mon,funday"},
     "bad --days 'mon,funday' (a comma list of: sun, mon, tue, wed, thu, fri, sat)"},
    {{"--days", ""}, "bad --days '' (a comma list of: sun, mon, tue, wed, thu, fri, sat)"},
    {{"--days", "mon,"}, "bad --days 'mon,' (a comma list of: sun, mon, tue, wed, thu, fri, sat)"},
    {{"--schedule", "Day of Month", "--ordinals", "5th"},
     "bad --ordinals '5th' (a comma list of: 1st, 2nd, 3rd, 4th, last)"},
    {{"--schedule", "Custom", "--every", "0"}, "bad --every '0' (a whole number from 1 to 99999)"},
    {{"--schedule", "Custom", "--every", "100000"},
     "bad --every '100000' (a whole number from 1 to 99999)"},
    {{"--schedule", "Custom", "--every", "2x"},
     "bad --every '2x' (a whole number from 1 to 99999)"},
    // What another schedule type would use, given without it.
    {{"--ordinals", "1st"}, "--ordinals needs --schedule 'Day of Month'"},
    {{"--schedule", "Monthly", "--days", "mon"},
     "--days needs --schedule 'Day of Week' or 'Day of Month'"},
    {{"--every", "2"}, "--every needs --schedule Custom"},
    {{"--schedule", "Yearly", "--unit", "day(s)"}, "--unit needs --schedule Custom"},
    {{"--type", "None", "--time", "08:00"},
     "--time needs a task type other than None (a task of type None runs at 23:59:54.99)"},
    {{"--warn-time", "08:00"}, "--warn-time needs --warn-date"},
    {{"--warn-if-missed", "--no-warn-if-missed"},
     "--warn-if-missed and --no-warn-if-missed contradict each other"},
    {{"--date", "2025-03-10", "--time", "09:00", "--warn-date", "2025-03-11"},
     "the advance warning cannot be after the task"},
    {{"--date", "2025-03-10", "--time", "09:00", "--warn-date", "2025-03-10", "--warn-time",
      "09:00:01"},
     "the advance warning cannot be after the task"},
    {{"--alarm", ""}, "--alarm needs a file"},
    {{"--frequency", "daily"}, "unknown option '--frequency'"},
    {{"--type"}, "option --type needs a value TYPE"},
    {{"--disabled=yes"}, "option --disabled takes no value"},
    {{"Backup"}, "unexpected argument 'Backup'"},
};

// Problems of the other commands' IDs, counts and moments. For example, "2147483648" is rejected
// as a task ID, and "-3" is read as an option rather than a number.
const UsageCase kOtherCases[] = {
    {{"list", "--xml"}, "unknown option '--xml'"},
    {{"list", "all"}, "unexpected argument 'all'"},
    {{"history", "--all"}, "unknown option '--all'"},
    {{"show"}, "missing ID"},
    {{"show", "abc"}, "bad task ID 'abc' (a whole number from 1)"},
    {{"show", "0"}, "bad task ID '0' (a whole number from 1)"},
    {{"show", "2147483648"}, "bad task ID '2147483648' (a whole number from 1)"},
    {{"show", "-3"}, "unknown option '-3'"},
    {{"show", "1", "2"}, "unexpected argument '2'"},
    {{"remove"}, "missing ID"},
    {{"remove", "1x"}, "bad task ID '1x' (a whole number from 1)"},
    {{"remove", "1", "--json"}, "unknown option '--json'"},
    {{"next"}, "missing ID"},
    {{"next", "x"}, "bad task ID 'x' (a whole number from 1)"},
    {{"next", "1", "-n", "0"}, "bad -n '0' (a whole number from 1)"},
    {{"next", "1", "-n", "many"}, "bad -n 'many' (a whole number from 1)"},
    {{"next", "1", "-n"}, "option -n needs a value COUNT"},
    {{"next", "1", "--after", "2025-02-30"},
     "bad --after '2025-02-30' (YYYY-MM-DD, optionally followed by HH:MM or HH:MM:SS)"},
    {{"next", "1", "--after", "2025-03-10 25:00"},
     "bad --after '2025-03-10 25:00' (YYYY-MM-DD, optionally followed by HH:MM or HH:MM:SS)"},
    // Only a time continues the moment; anything else stays an argument.
    {{"next", "1", "--after", "2025-03-10", "08:00", "09:00"}, "unexpected argument '09:00'"},
    {{"next", "--after", "2025-03-10", "tomorrow"},
     "bad task ID 'tomorrow' (a whole number from 1)"},
};

// The usage line is taken from the command table itself, so the expected stderr follows any change
// to a command's synopsis without copying it here.
std::string usageOf(const std::string& command) { return usageLine(*findCommand(command)); }

// Usage errors are found before any file is touched: none is created.
TEST_F(ChronolyctlTaskUsage, BadArgumentsExitTwoWithTheProblemAndTheUsage) {
    std::vector<UsageCase> cases;
    for (const UsageCase& c : kAddCases) {
        UsageCase withCommand = c;
        // The "add" goes in first so that args[0] is the command for these cases too, just as in
        // kOtherCases.
        withCommand.args.insert(withCommand.args.begin(), "add");
        cases.push_back(withCommand);
    }
    cases.insert(cases.end(), std::begin(kOtherCases), std::end(kOtherCases));
    for (const UsageCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const RunResult r = run(c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.out, "");
        // An exact match. For example, {"show"} must produce "chronolyctl show: missing ID\n",
        // then show's usage line, then "\n", and nothing else.
        EXPECT_EQ(r.err,
                  "chronolyctl " + c.args[0] + ": " + c.problem + "\n" + usageOf(c.args[0]) + "\n");
        // Checked after every case, because an argument parsed only after the store was opened
        // would create SM.KDB in the shared directory.
        EXPECT_FALSE(scheduleFileExists());
    }
}

// Reads the file in binary mode, so the comparison after each failure catches any rewrite that
// changes even one byte.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(ChronolyctlTaskUsage, FailuresExitOneAndChangeNothing) {
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // Each case fails with exactly its message; `unchanged` checks the files.
    const auto expectFailures = [&](const std::vector<Case>& cases,
                                    const std::function<void()>& unchanged) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::PrintToString(c.args));
            const RunResult r = run(c.args);
            EXPECT_EQ(r.code, 1);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, c.err);
            // Runs after each case rather than once at the end, so the trace names the exact
            // invocation that changed or created the file.
            unchanged();
        }
    };
    // With no SM.KDB present, every command gives the same "no schedule here" text. The one
    // exception is add --category: it fails on the category lookup and names the missing file in
    // its own words.
    expectFailures(
        {
            {{"list"}, "chronolyctl list: there is no schedule here (no SM.KDB)\n"},
            {{"history", "--json"}, "chronolyctl history: there is no schedule here (no SM.KDB)\n"},
            {{"show", "1"}, "chronolyctl show: there is no schedule here (no SM.KDB)\n"},
            {{"next", "1"}, "chronolyctl next: there is no schedule here (no SM.KDB)\n"},
            {{"remove", "1"}, "chronolyctl remove: there is no schedule here (no SM.KDB)\n"},
            {{"add", "--category", "Backup"},
             "chronolyctl add: no category 'Backup' (there is no SM.KDB here yet)\n"},
        },
        [&] { EXPECT_FALSE(scheduleFileExists()); });

    // The file now holds task 1 and category "Backup". ID 42 and the misspelt "Bakcup" are
    // therefore the only reasons these cases fail.
    storeTasks({task(1, "Once", dayCountOf(2025, 3, 10), timeValueOf(9, 0, 0, 0))});
    Record category(categoriesLayout);
    category.setText(cat::Category, "Backup");
    storeRecords(categoriesLayout, {category});
    // Captured only after both tables are stored, so the comparison covers the schedule records
    // and the category records together.
    const std::string before = fileBytes(dir.file("SM.KDB"));
    expectFailures(
        {
            {{"show", "42"}, "chronolyctl show: no task with ID 42\n"},
            {{"show", "42", "--json"}, "chronolyctl show: no task with ID 42\n"},
            {{"next", "42"}, "chronolyctl next: no task with ID 42\n"},
            {{"remove", "42"}, "chronolyctl remove: no task with ID 42\n"},
            {{"add", "--category", "Bakcup"},
             "chronolyctl add: no category 'Bakcup' (add it in Chronoly first)\n"},
        },
        [&] { EXPECT_EQ(fileBytes(dir.file("SM.KDB")), before); });
}

// The record store cannot open a file that is not a record file; the
// command ends as the desktop program would, with the store's halt text.
TEST_F(ChronolyctlTaskUsage, FileTheStoreCannotOpenEndsWithItsHaltText) {
    // Fills the file with 4096 bytes of 'x'. SM.KDB exists, so the commands get past the "no
    // schedule here" check and reach the store's open, which then fails.
    std::ofstream(dir.file("SM.KDB"), std::ios::binary) << std::string(4096, 'x');
    // Only list and history are run here. Each string literal becomes a std::string, so the
    // expected message can be built by concatenation.
    for (const std::string command : {"list", "history"}) {
        SCOPED_TRACE(command);
        const RunResult r = run({command});
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, "");
        const std::vector<std::string> lines = linesOf(r.err);
        // linesOf drops the final line break without adding an empty entry, so a stderr of
        // "warning\nerror\n" counts as exactly 2 lines.
        ASSERT_EQ(lines.size(), 2u) << r.err;
        // rfind with start position 0 succeeds only at the front, so this checks just the prefix.
        // The rest of the warning is the store's own text and is not pinned down here.
        EXPECT_EQ(lines[0].rfind("chronolyctl: ", 0), 0u) << lines[0];  // the store's warning
        EXPECT_EQ(lines[1], "chronolyctl " + command + ": Disk Error");
    }
}

}  // namespace
}  // namespace chronoly::ctl::testing
