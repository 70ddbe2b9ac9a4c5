/*
 * Exercises the list and history commands against a stored schedule of ten tasks. Each listing is
 * checked twice: as a column table on standard output, and with --json as a JSON array whose IDs
 * must come in the same order. SetUp stores tasks whose enabled, disabled, completed and dated
 * states cover every listing. expectListing runs both forms and returns the JSON for further field
 * checks. The selected listing reads tag records written through TagService before the command
 * runs, and the ColumnPrinter checks show rows leaving a block at a time, with later columns sized
 * by their own rows.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/ctl/output.h"
#include "app/ctl/task_test_support.h"
#include "search/tag_service.h"

namespace chronoly::ctl::testing {
namespace {

// The IDs of a JSON list, in order.
std::vector<std::int64_t> idsOf(const std::string& json) {
    // Collects the digits after every "id": key in the text, in order of appearance; e.g. `[{"id":
    // 6, ...}, {"id": 2, ...}]` gives {6, 2}.
    std::vector<std::int64_t> ids;
    const std::regex id(R"("id": (\d+))");
    for (auto it = std::sregex_iterator(json.begin(), json.end(), id); it != std::sregex_iterator();
         ++it) {
        ids.push_back(std::stoll((*it)[1]));
    }
    return ids;
}

// Fixture holding the ten-task schedule that every ChronolyctlList test reads.
class ChronolyctlList : public TaskCommandTest {
protected:
    // Runs `args` for text, then with --json for the IDs; gives the JSON.
    std::string expectListing(const std::vector<std::string>& args, const std::string& text,
                              const std::vector<std::int64_t>& ids) {
        // The text form must succeed with an empty error stream and match the whole table exactly.
        const RunResult r = run(args);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, text);
        // The JSON run keeps every option of `args` and only appends --json, so both forms select
        // the same tasks.
        std::vector<std::string> withJson = args;
        withJson.push_back("--json");
        const RunResult json = run(withJson);
        EXPECT_EQ(json.code, 0);
        // Validity is checked before the IDs, so malformed JSON is reported as such rather than
        // only as a wrong ID list.
        expectValidJson(json.out);
        EXPECT_EQ(idsOf(json.out), ids);
        return json.out;
    }

    // Enabled tasks, disabled ones, history records, and one the scheduler
    // never sees (no date, time or disabled flag), in an ID order that is
    // none of the orders shown.
    void SetUp() override {
        // The base fixture's setup runs first, before any task is stored.
        TaskCommandTest::SetUp();
        // Turns a March 2025 day and a whole hour into the (date, time) pair; e.g. at(11, 10) is
        // 2025-03-11 10:00:00.
        const auto at = [](int day, int hour) {
            return std::make_pair(dayCountOf(2025, 3, day), timeValueOf(hour, 0, 0, 0));
        };
        // Every task made here is a "Day of Week" task described "Task <id>", which is what the
        // expected rows show.
        const auto make = [&](std::int64_t id, std::pair<DayCount, TimeValue> when, bool disabled,
                              bool completed) {
            Record t = task(id, "Day of Week", when.first, when.second);
            t.setNumber(sch::Disabled, disabled);
            t.setNumber(sch::Completed, completed);
            t.setText(sch::Description, "Task " + std::to_string(id));
            return t;
        };
        // Date 0 and time 0 print as "-" in text and null in JSON. Not being disabled, the task is
        // labelled unscheduled under --all.
        Record unscheduled = task(5, "Once", 0, 0);
        unscheduled.setText(sch::Description, "Task 5");
        // Only task 2 carries a last run and skip-next, so the JSON summary check can find them on
        // a single row.
        Record lastRun = make(2, at(11, 10), false, false);
        lastRun.setNumber(sch::LastRunDate, dayCountOf(2025, 3, 4));
        lastRun.setNumber(sch::LastRunTime, timeValueOf(10, 0, 1, 0));
        lastRun.setFlag(sch::SkipNextTime, true);
        // Stored in ID order 1 to 10; every expected listing uses a different order.
        storeTasks({
            make(1, at(12, 9), false, false),
            lastRun,
            make(3, at(1, 9), true, false),
            make(4, at(10, 9), true, true),  // history
            unscheduled,
            make(6, at(11, 8), false, false),
            make(7, at(11, 9), true, true),  // history
            make(8, at(1, 8), true, false),
            make(9, at(10, 9), true, true),  // history, at the same moment as 4
            // Completed but still enabled: not history.
            make(10, at(20, 9), false, true),
        });
    }
};

// The plain listing keeps enabled tasks only, by date then time: 6 (03-11 08:00), 2 (03-11 10:00),
// 1 (03-12), 10 (03-20). Task 10 is completed but not disabled, so it is listed.
TEST_F(ChronolyctlList, EnabledTasksComeInTheSchedulersOrder) {
    // The search is for the exact text, so key order, spacing and value formats are all fixed by
    // it.
    const std::string json =
        expectListing({"list"},
                      "ID  DATE        TIME      TYPE  SCHEDULE     DESCRIPTION\n"
                      " 6  2025-03-11  08:00:00  Both  Day of Week  Task 6\n"
                      " 2  2025-03-11  10:00:00  Both  Day of Week  Task 2\n"
                      " 1  2025-03-12  09:00:00  Both  Day of Week  Task 1\n"
                      "10  2025-03-20  09:00:00  Both  Day of Week  Task 10\n",
                      {6, 2, 1, 10});
    // The summary's flags and last run, from the task that has them.
    EXPECT_NE(json.find(R"({"id": 2, "date": "2025-03-11", "time": "10:00:00", "type": )"
                        R"("Both", "schedule": "Day of Week", "description": "Task 2", )"
                        R"("category": "", "state": "enabled", "disabled": false, )"
                        R"("completed": false, "skip_next": true, )"
                        R"("last_run_date": "2025-03-04", "last_run_time": "10:00:01"})"),
              std::string::npos)
        << json;
}

// --all adds a STATE column and appends, after the enabled tasks, the unscheduled one, then
// disabled 8 and 3 (03-01 08:00 before 09:00), then history oldest first. 4 and 9 share a moment,
// so ID breaks the tie.
TEST_F(ChronolyctlList, AllAddsWhatTheSchedulerPassesOver) {
    const std::string json =
        expectListing({"list", "--all"},
                      "ID  DATE        TIME      TYPE  SCHEDULE     STATE        DESCRIPTION\n"
                      " 6  2025-03-11  08:00:00  Both  Day of Week  enabled      Task 6\n"
                      " 2  2025-03-11  10:00:00  Both  Day of Week  enabled      Task 2\n"
                      " 1  2025-03-12  09:00:00  Both  Day of Week  enabled      Task 1\n"
                      "10  2025-03-20  09:00:00  Both  Day of Week  enabled      Task 10\n"
                      " 5  -           -         Both  Once         unscheduled  Task 5\n"
                      " 8  2025-03-01  08:00:00  Both  Day of Week  disabled     Task 8\n"
                      " 3  2025-03-01  09:00:00  Both  Day of Week  disabled     Task 3\n"
                      " 4  2025-03-10  09:00:00  Both  Day of Week  history      Task 4\n"
                      " 9  2025-03-10  09:00:00  Both  Day of Week  history      Task 9\n"
                      " 7  2025-03-11  09:00:00  Both  Day of Week  history      Task 7\n",
                      {6, 2, 1, 10, 5, 8, 3, 4, 9, 7});
    // An unscheduled task's date and time come out as JSON null, not as strings.
    EXPECT_NE(json.find(R"("id": 5, "date": null, "time": null)"), std::string::npos);
    // A history row is one both disabled and completed.
    EXPECT_NE(json.find(R"("state": "history", "disabled": true, "completed": true)"),
              std::string::npos);
}

// By the occurrence's date and time, then by ID.
TEST_F(ChronolyctlList, HistoryIsNewestFirst) {
    // Unlike history under --all, the history command runs newest first. 9 precedes 4 at their
    // shared moment, so ID descends too.
    expectListing({"history"},
                  "ID  DATE        TIME      TYPE  SCHEDULE     DESCRIPTION\n"
                  " 7  2025-03-11  09:00:00  Both  Day of Week  Task 7\n"
                  " 9  2025-03-10  09:00:00  Both  Day of Week  Task 9\n"
                  " 4  2025-03-10  09:00:00  Both  Day of Week  Task 4\n",
                  {7, 9, 4});
}

TEST_F(ChronolyctlList, SelectedListsTheTaggedTasksWhateverTheirState) {
    // Without a tag file nothing is selected, and listing makes none.
    expectListing({"list", "--selected"}, "", {});
    // Listing with --selected must not create a tag file when none exists.
    EXPECT_FALSE(std::filesystem::exists("TagFile_.KDB"));
    {
        // Tasks 2, 4 (history) and 8 (disabled), by their record numbers,
        // and the tag of a task that is gone.
        RecordFileRegistry registry(realFileSystem());
        // These objects belong to the enclosing block and are destroyed before the command below
        // runs.
        DefaultAnswerPrompter prompter;
        RecordStore store(prompter, registry);
        ImmediateProgressRunner progress;
        TagService tags(store, progress);
        // Tags are set in the order 8, 2, 99, 4. Record 99 has no task, so it must drop out, and
        // the setting order must not decide the output order.
        for (std::uint32_t number : {8u, 2u, 99u, 4u}) {
            // ASSERT stops the test on a failed tag, so the listing checks never run against a
            // half-tagged file.
            ASSERT_TRUE(*runToCompletion(tags.setTag(kScheduleTags, number, "x")));
        }
        // A tag on record 3 of table 2 must not select task 3, which is not selected.
        ASSERT_TRUE(*runToCompletion(tags.setTag(2, 3, "another table's")));
    }
    // Selection ignores state (4 is history, 8 disabled). Rows come out 2, 4, 8, which is neither
    // date order nor the order the tags were set.
    expectListing({"list", "--selected"},
                  "ID  DATE        TIME      TYPE  SCHEDULE     DESCRIPTION\n"
                  " 2  2025-03-11  10:00:00  Both  Day of Week  Task 2\n"
                  " 4  2025-03-10  09:00:00  Both  Day of Week  Task 4\n"
                  " 8  2025-03-01  08:00:00  Both  Day of Week  Task 8\n",
                  {2, 4, 8});
    // The STATE column is only as wide as "disabled", its longest value here, unlike the wider
    // column of the full --all listing.
    expectListing({"list", "--selected", "--all"},
                  "ID  DATE        TIME      TYPE  SCHEDULE     STATE     DESCRIPTION\n"
                  " 2  2025-03-11  10:00:00  Both  Day of Week  enabled   Task 2\n"
                  " 4  2025-03-10  09:00:00  Both  Day of Week  history   Task 4\n"
                  " 8  2025-03-01  08:00:00  Both  Day of Week  disabled  Task 8\n",
                  {2, 4, 8});
}

// Rows come out a block at a time, before the listing ends; the columns
// take their width from the first block and widen for a later one.
TEST(ColumnPrinter, PrintsEachBlockAsItFillsAndWidensForALaterOne) {
    std::ostringstream out;
    // ID is the right-aligned column, as the " 1" and " 2" rows show. With 2 as the last argument,
    // the header and rows appear only once the second row is added.
    ColumnPrinter printer(out, {{"ID", true}, {"NAME"}, {"NOTE"}}, 2);
    printer.add({"1", "a", "x"});
    // One row does not fill the block, so nothing is printed yet.
    EXPECT_EQ(out.str(), "");
    printer.add({"2", "bb", "y"});
    EXPECT_EQ(out.str(),
              "ID  NAME  NOTE\n"
              " 1  a     x\n"
              " 2  bb    y\n");
    // "300" is wider than the ID width fixed by the first block. It is printed at its own width,
    // and the empty NOTE leaves no trailing spaces.
    printer.add({"300", "c", ""});
    // finish prints the partial last block; without it the 300 row would never appear.
    printer.finish();
    EXPECT_EQ(out.str(),
              "ID  NAME  NOTE\n"
              " 1  a     x\n"
              " 2  bb    y\n"
              "300  c\n");
}

// A listing of several blocks: every task once, in the scheduler's order,
// the JSON one valid array.
TEST_F(TaskCommandTest, ALongListingIsWholeAcrossItsBlocks) {
    // Two full blocks plus 500 rows, so the listing spans three blocks and the last one is
    // partial. The first row is expected to be ID 2500, which is count itself.
    const std::size_t count = 2 * ColumnPrinter::kBlockRows + 500;
    {
        RecordFileRegistry registry(realFileSystem());
        TableHandle table(scheduleLayout, registry);
        createAndOpen(table);
        TableHandle* tables[] = {&table};
        // All adds go through one transaction with a 5-second limit, committed before any command
        // runs.
        expectOk(registry.beginTransaction(tables, std::chrono::seconds(5)));
        // Later dates for smaller IDs: the widest IDs come first.
        for (std::size_t i = 1; i <= count; ++i) {
            // Task i falls count - i days after 2030-01-01, so task 1 is latest and the
            // scheduler's order is descending ID.
            Record t = task(static_cast<std::int64_t>(i), "Once",
                            dayCountOf(2030, 1, 1) + static_cast<DayCount>(count - i),
                            timeValueOf(9, 0, 0, 0));
            expectOk(table.add(t));
        }
        expectOk(registry.commitTransaction());
    }
    const RunResult text = run({"list"});
    EXPECT_EQ(text.code, 0);
    const std::vector<std::string> lines = linesOf(text.out);
    ASSERT_EQ(lines.size(), count + 1);
    // The header is padded to the four-digit width of "2500", taken from the first block.
    EXPECT_EQ(lines[0].substr(0, 6), "  ID  ");
    EXPECT_EQ(lines[1].substr(0, 6), "2500  ");
    // The last row, in the third block, still uses the four-digit width the first block set.
    EXPECT_EQ(lines[count].substr(0, 6), "   1  ");

    const RunResult json = run({"list", "--json"});
    EXPECT_EQ(json.code, 0);
    // Three blocks of rows must still form one valid JSON array.
    expectValidJson(json.out);
    const std::vector<std::int64_t> ids = idsOf(json.out);
    ASSERT_EQ(ids.size(), count);
    // IDs must run from count down to 1, each exactly once.
    for (std::size_t i = 0; i < count; ++i) {
        ASSERT_EQ(ids[i], static_cast<std::int64_t>(count - i));
    }
}

using ChronolyctlEmptySchedule = TaskCommandTest;

// With no tasks, the text forms print nothing (not even a header), and the JSON forms print an
// empty array.
TEST_F(ChronolyctlEmptySchedule, ListsNothing) {
    storeTasks({});
    for (const auto& [args, out] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"list"}, ""},
             {{"list", "--all", "--json"}, "[]\n"},
             {{"history"}, ""},
             {{"history", "--json"}, "[]\n"}}) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const RunResult r = run(args);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.out, out);
        EXPECT_EQ(r.err, "");
    }
}

}  // namespace
}  // namespace chronoly::ctl::testing
