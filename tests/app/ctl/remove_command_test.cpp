#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/ctl/console_prompter.h"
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
    storeTasks({task(1, "Once", date, 0), task(2, "Once", date, 0), task(3, "Once", date, 0)});
    storeRecords(scriptingLayout,
                 {step(1, 1), step(2, 1), step(2, 2), step(3, 1), step(2, 3), step(1, 2)});

    const RunResult r = run({"remove", "2"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(storedIds(), (std::vector<std::int64_t>{1, 3}));
    using Steps = std::vector<std::pair<std::int64_t, std::int64_t>>;
    EXPECT_EQ(storedSteps(), (Steps{{1, 1}, {3, 1}, {1, 2}}));

    const RunResult again = run({"show", "2"});
    EXPECT_EQ(again.code, 1);
    EXPECT_EQ(again.err, "chronolyctl show: no task with ID 2\n");
}

TEST_F(ChronolyctlRemove, TaskWithoutScriptOrScriptingTable) {
    storeTasks({task(4, "Once", dayCountOf(2025, 3, 10), 0)});
    const RunResult r = run({"remove", "4"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(storedIds().empty());
}

TEST(ChronolyctlConsolePrompter, WritesTheMessageAndAnswersWithItsDefault) {
    struct Case {
        Message message;
        std::string written;
    };
    const Case cases[] = {
        {{"Record Retrieval Error", "Error: (File Not Found (2)) reading", MessageIcon::Information,
          button::kOk, button::kOk},
         "chronolyctl: Record Retrieval Error: Error: (File Not Found (2)) reading\n"},
        {{"Auto Increment Error", "Attempts failed.", MessageIcon::Information,
          button::kRetry | button::kCancel, button::kCancel},
         "chronolyctl: Auto Increment Error: Attempts failed. [answered Cancel]\n"},
        {{"Invalid Key", "Rebuild?", MessageIcon::Exclamation, button::kYes | button::kNo,
          button::kYes},
         "chronolyctl: Invalid Key: Rebuild? [answered Yes]\n"},
        {{"", "two\nlines", MessageIcon::None, button::kOk, button::kOk},
         "chronolyctl: two\\nlines\n"},
        {{"File Access Error", "File (SM\\!Schedule) could not be opened.",
          MessageIcon::Information, button::kOk, button::kOk},
         "chronolyctl: File Access Error: File (SM\\!Schedule) could not be opened.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        std::ostringstream err;
        ConsolePrompter prompter(err);
        int answer = 0;
        prompter.show(c.message, [&](int button) { answer = button; });
        EXPECT_EQ(answer, c.message.defaultButton);
        EXPECT_EQ(err.str(), c.written);
    }
}

}  // namespace
}  // namespace chronoly::ctl::testing
