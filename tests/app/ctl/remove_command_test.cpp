/*
 * Checks that remove deletes a task together with the script steps whose Id is that task's, and
 * touches no others. step() builds "Send Keystrokes" steps; storedSteps and storedIds read back
 * what is stored, so each test compares whole lists.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/ctl/task_test_support.h"

namespace chronoly::ctl::testing {
namespace {

class ChronolyctlRemove : public TaskCommandTest {
protected:
    Record step(std::int64_t taskId, std::int64_t sequence) const {
        Record s(scriptingLayout);
        s.setNumber(scr::Id, taskId);
        s.setNumber(scr::Sequence, sequence);
        s.setText(scr::Action, "Send Keystrokes");
        s.setText(scr::Keystrokes, "step " + std::to_string(sequence));
        return s;
    }

    // (task ID, sequence) of every script step, in record-number order.
    std::vector<std::pair<std::int64_t, std::int64_t>> storedSteps() {
        // Steps are read in stored order, so the expected lists also fix which steps remain and in
        // what order.
        std::vector<std::pair<std::int64_t, std::int64_t>> steps;
        for (const Record& s : storedRecords(scriptingLayout)) {
            steps.emplace_back(s.number(scr::Id), s.number(scr::Sequence));
        }
        return steps;
    }

    std::vector<std::int64_t> storedIds() {
        std::vector<std::int64_t> ids;
        for (const Record& t : storedTasks()) ids.push_back(t.number(sch::Id));
        return ids;
    }
};

// The script steps of the task go with it; the neighbours' stay, including
// those of the tasks whose IDs sort next to it.
TEST_F(ChronolyctlRemove, TaskGoesWithItsScriptAndNothingElse) {
    const DayCount date = dayCountOf(2025, 3, 10);
    // Three adjacent IDs, so steps belonging to tasks 1 and 3 sit on both sides of task 2's.
    storeTasks({task(1, "Once", date, 0), task(2, "Once", date, 0), task(3, "Once", date, 0)});
    // Task 2's steps are spread among the others rather than stored as one run; a removal that
    // took neighbouring records would show.
    storeRecords(scriptingLayout,
                 {step(1, 1), step(2, 1), step(2, 2), step(3, 1), step(2, 3), step(1, 2)});

    const RunResult r = run({"remove", "2"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(storedIds(), (std::vector<std::int64_t>{1, 3}));
    using Steps = std::vector<std::pair<std::int64_t, std::int64_t>>;
    // The survivors keep their stored order: {1,1}, {3,1}, {1,2}.
    EXPECT_EQ(storedSteps(), (Steps{{1, 1}, {3, 1}, {1, 2}}));

    // After removal, show must report the task as missing with exit code 1.
    const RunResult again = run({"show", "2"});
    EXPECT_EQ(again.code, 1);
    EXPECT_EQ(again.err, "chronolyctl show: no task with ID 2\n");
}

// No script step is stored at all, and remove must still succeed with no error output.
TEST_F(ChronolyctlRemove, TaskWithoutScriptOrScriptingTable) {
    storeTasks({task(4, "Once", dayCountOf(2025, 3, 10), 0)});
    const RunResult r = run({"remove", "4"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(storedIds().empty());
}

}  // namespace
}  // namespace chronoly::ctl::testing
