/*
 * Exercises the Scripting step helpers against a record store of its own on a memory file system:
 * the details text shown for a step, a task's list in playing order, priming a new step, and
 * moving a step within its task. Tests write rows through ScriptFixture, call a helper through
 * runToCompletion, and compare the whole table, read back in key order, with the rows they expect.
 * The memory file system injects disk failures, either on reads or on every write from a given
 * operation on. The messages each helper raises are read from the prompter, or from one that
 * answers through a function.
 */
#include "script/script_steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <tuple>

#include "store/file/memory_file_system.h"
#include "store/layout/tables.h"
#include "store/records/form_save.h"
#include "support/scripted_prompter.h"

namespace chronoly {
namespace {

using testing_support::ScriptedPrompter;

// (task, sequence, keystrokes): the keystrokes name a step across moves.
using Step = std::tuple<std::int64_t, std::int64_t, std::string>;
using Steps = std::vector<Step>;

// A record store of its own on a memory file system, with the Scripting
// table open.
struct ScriptFixture {
    // A failure to open is recorded but does not stop the fixture from being built.
    explicit ScriptFixture(Prompter& prompter) : store(prompter, registry) {
        EXPECT_TRUE(runToCompletion(store.useTable(store.scripting()))->opened);
    }
    Table& scripting() { return store.scripting(); }

    // Every row written here is a Send Keystrokes step, so its keystrokes column can name it; the
    // record is returned as written.
    Record add(const Step& s) {
        Record r(scriptingTable());
        r.setNumber(scr::Id, std::get<0>(s));
        r.setNumber(scr::Sequence, std::get<1>(s));
        r.setText(scr::Action, step_action::kSendKeystrokes);
        r.setText(scr::Keystrokes, std::get<2>(s));
        EXPECT_TRUE(scripting().add(r));
        return r;
    }
    void add(const Steps& steps) {
        for (const Step& s : steps) add(s);
    }
    // Walks the table by the task-id key, so rows come back ordered by task and then by sequence,
    // the same order std::sort gives the tuples the tests expect.
    Steps all() {
        Steps out;
        Record r(scriptingTable());
        scripting().positionByKey(scr::KeyId);
        while (scripting().next(r)) {
            out.emplace_back(r.number(scr::Id), r.number(scr::Sequence), r.text(scr::Keystrokes));
        }
        return out;
    }
    // Where the step with these keystrokes is stored.
    std::string positionOf(const std::string& keys) {
        Record r(scriptingTable());
        scripting().positionByKey(scr::KeyId);
        while (scripting().next(r)) {
            // Returns the first row whose keystrokes match, so names must be unique within one
            // table.
            if (r.text(scr::Keystrokes) == keys) return TableHandle::positionOf(r);
        }
        ADD_FAILURE() << "no step " << keys;
        return {};
    }

    // fs and registry are declared before store, so both exist when the constructor passes
    // registry to it.
    MemoryFileSystem fs;
    RecordFileRegistry registry{fs};
    RecordStore store;
};

class ScriptStepsTest : public testing::Test {
protected:
    ScriptedPrompter prompter;
    // The fixture is built with this prompter, so messages raised through its store land in
    // prompter.shown.
    ScriptFixture files{prompter};
};

// A DDE step joins type, application name and topic with single blanks and leaves the command out,
// so a missing type leaves a leading blank. The joined text is cut to 80 characters: "T " plus 78
// of the 80 n's. A wait shows only its seconds, zero when unset. Close Program and unknown actions
// show nothing, even with keystrokes left in the record.
TEST_F(ScriptStepsTest, TheDetailsFollowTheAction) {
    const std::string eighty(80, 'n');
    struct Case {
        const char* name;
        std::string_view action;
        std::function<void(Record&)> fill;
        std::string details;
    };
    const Case cases[] = {
        {"keystrokes", step_action::kSendKeystrokes,
         [](Record& r) { r.setText(scr::Keystrokes, "Hello[Enter]"); }, "Hello[Enter]"},
        {"DDE type, name and topic", step_action::kDde,
         [](Record& r) {
             r.setText(scr::DdeType, "Execute");
             r.setText(scr::DdeApplicationName, "Sheets");
             r.setText(scr::DdeApplicationTopic, "System");
             r.setText(scr::DdeCommand, "[Recalc]");
         },
         "Execute Sheets System"},
        {"DDE without a type keeps its leading blank", step_action::kDde,
         [](Record& r) {
             r.setText(scr::DdeApplicationName, "Sheets");
             r.setText(scr::DdeApplicationTopic, "System");
         },
         " Sheets System"},
        {"DDE longer than the column is cut", step_action::kDde,
         [&](Record& r) {
             r.setText(scr::DdeType, "T");
             r.setText(scr::DdeApplicationName, eighty);
             r.setText(scr::DdeApplicationTopic, "System");
         },
         "T " + eighty.substr(0, 78)},
        {"focus", step_action::kSetFocus,
         [](Record& r) { r.setText(scr::FocusOnWindow, "Connect To*"); }, "Connect To*"},
        {"wait shows the seconds, not the window", step_action::kWait,
         [](Record& r) {
             r.setNumber(scr::SecondsToWait, 15);
             r.setText(scr::WaitForWindow, "Connect To*");
         },
         "15 seconds"},
        {"wait of none", step_action::kWait, [](Record&) {}, "0 seconds"},
        {"close", step_action::kCloseProgram,
         [](Record& r) { r.setText(scr::Keystrokes, "left over"); }, ""},
        {"an unknown action shows nothing", "Beep",
         [](Record& r) { r.setText(scr::Keystrokes, "left over"); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Record r(scriptingTable());
        r.setText(scr::Action, c.action);
        c.fill(r);
        EXPECT_EQ(stepDetails(r), c.details);
    }
}

// Rows of tasks 1 and 3 are left out, and task 2's sequences 9, 3 and 5 come back as 3, 5, 9, each
// with its action, details and storage position. A task with no rows gives an empty list rather
// than a failure.
TEST_F(ScriptStepsTest, TheListHoldsTheTasksStepsInPlayingOrder) {
    files.add({{2, 9, "nine"}, {1, 4, "other task"}, {2, 3, "three"}, {3, 1, "later task"}});
    Record wait(scriptingTable());
    wait.setNumber(scr::Id, 2);
    wait.setNumber(scr::Sequence, 5);
    wait.setText(scr::Action, step_action::kWait);
    wait.setNumber(scr::SecondsToWait, 2);
    ASSERT_TRUE(files.scripting().add(wait));

    const auto lines = *runToCompletion(loadScriptSteps(files.store, 2));
    ASSERT_TRUE(lines);
    const std::vector<ScriptStepLine> expected = {
        {"Send Keystrokes", "three", 2, 3, files.positionOf("three")},
        {"Wait", "2 seconds", 2, 5, TableHandle::positionOf(wait)},
        {"Send Keystrokes", "nine", 2, 9, files.positionOf("nine")},
    };
    EXPECT_EQ(*lines, expected);
    EXPECT_EQ(runToCompletion(loadScriptSteps(files.store, 7))->value(),
              std::vector<ScriptStepLine>{});
    EXPECT_TRUE(prompter.shown.empty());
}

// Reads fail only around the call; the helper reports one Record Retrieval Error and gives no
// list.
TEST_F(ScriptStepsTest, AListThatCannotBeReadIsReportedAndGivesNothing) {
    files.add({{2, 1, "one"}});
    files.fs.failReadsWith(EIO);
    const auto lines = *runToCompletion(loadScriptSteps(files.store, 2));
    files.fs.failReadsWith(0);
    EXPECT_FALSE(lines);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].caption, "Record Retrieval Error");
    EXPECT_NE(prompter.shown[0].text.find("record from the Scripting file"), std::string::npos);
}

// A new step takes the task's highest sequence plus one, so 1, 2 and 5 give 6. A task with no
// rows, even in an empty table, starts at 1. The step is written to the table before it is
// returned, with a Send Keystrokes action and empty keystrokes.
TEST_F(ScriptStepsTest, ANewStepGoesAfterTheTasksLastAndIsAddedAtOnce) {
    struct Case {
        const char* name;
        Steps before;
        std::int64_t sequence;
    };
    const Case cases[] = {
        {"after 1, 2 and 5", {{1, 8, "x"}, {2, 1, "a"}, {2, 2, "b"}, {2, 5, "c"}, {3, 1, "y"}}, 6},
        {"a task with no steps", {{1, 8, "x"}, {3, 1, "y"}}, 1},
        {"an empty table", {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a table of its own, so that rows from earlier cases cannot change the
        // sequence.
        ScriptFixture fresh(prompter);
        fresh.add(c.before);
        const std::optional<Record> step = *runToCompletion(primeNewStep(fresh.store, 2));
        ASSERT_TRUE(step);
        EXPECT_EQ(step->number(scr::Id), 2);
        EXPECT_EQ(step->number(scr::Sequence), c.sequence);
        EXPECT_EQ(step->text(scr::Action), "Send Keystrokes");
        EXPECT_TRUE(step->origin()) << "added, so the form writes it back";
        Steps after = c.before;
        after.emplace_back(2, c.sequence, "");
        std::sort(after.begin(), after.end());
        EXPECT_EQ(fresh.all(), after);
    }
    EXPECT_TRUE(prompter.shown.empty());
}

// The step is already in the table when the form opens for insert, so cancelling must remove it;
// the typed keystrokes are never written.
TEST_F(ScriptStepsTest, CancellingANewStepLeavesTheScriptAsItWas) {
    const Steps before = {{2, 1, "a"}, {2, 2, "b"}};
    files.add(before);
    std::optional<Record> step = *runToCompletion(primeNewStep(files.store, 2));
    ASSERT_TRUE(step);
    FormSave form(files.store, scriptingFormKind(files.store), FormRequest::Insert, *step);
    step->setText(scr::Keystrokes, "typed, then thought better of it");
    runToCompletion(form.cancel(*step));
    EXPECT_EQ(files.all(), before);
}

// Answers through a function, which may mend the disk before answering.
class AnsweringPrompter final : public Prompter {
public:
    // Answers at once inside show, so the caller goes on with the answer before show returns.
    void show(const Message& message, std::function<void(int)> answered) override {
        shown.push_back(message);
        answered(answer(message));
    }
    std::function<int(const Message&)> answer;
    std::vector<Message> shown;
};

// Every write fails from the start of each case. The answer function asks for a retry until it has
// been asked c.questions times, then mends the disk and gives the case's last answer. Cancel
// leaves only the first row, while a retry after mending lets the add go through.
TEST_F(ScriptStepsTest, AFailingAddAsksAfterEveryThirdAttempt) {
    AnsweringPrompter asked;
    ScriptFixture failing(asked);
    failing.add({{2, 1, "a"}});
    struct Case {
        const char* name;
        int questions;  // the disk mends itself at the last one
        int lastAnswer;
        bool added;
    };
    const Case cases[] = {
        {"given up at once", 1, button::kCancel, false},
        {"retried once, then given up", 2, button::kCancel, false},
        {"retried until the add went through", 3, button::kRetry, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        asked.shown.clear();
        asked.answer = [&](const Message&) {
            if (static_cast<int>(asked.shown.size()) < c.questions) return button::kRetry;
            failing.fs.clearFailure();
            return c.lastAnswer;
        };
        failing.fs.failFrom(failing.fs.mutatingOperations());
        const std::optional<Record> step = *runToCompletion(primeNewStep(failing.store, 2));
        failing.fs.clearFailure();
        ASSERT_EQ(asked.shown.size(), static_cast<std::size_t>(c.questions));
        for (const Message& m : asked.shown) EXPECT_EQ(m.caption, "Auto Increment Error");
        EXPECT_EQ(step.has_value(), c.added);
        // Rows from earlier cases stay in the table, but only the last case adds one, so the
        // expected count is 2 there and 1 elsewhere.
        EXPECT_EQ(failing.all().size(), c.added ? 2u : 1u);
    }
}

// When the task's rows cannot be read, no step is primed and nothing is written.
TEST_F(ScriptStepsTest, ANewStepIsGivenUpWhenTheScriptCannotBeRead) {
    files.add({{2, 1, "a"}});
    files.fs.failReadsWith(EIO);
    const std::optional<Record> step = *runToCompletion(primeNewStep(files.store, 2));
    files.fs.failReadsWith(0);
    EXPECT_FALSE(step);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].caption, "Record Retrieval Error");
    EXPECT_EQ(files.all(), (Steps{{2, 1, "a"}}));
}

// The moved step and its neighbour trade places. Moving up gives the moved step its own sequence
// less one and gives the neighbour the moved step's old sequence, so A 3, B 7 become B 6, A 7.
// Moving down gives the neighbour the moved step's old sequence and the moved step that plus one,
// so A 3, B 7 become B 3, A 4. With no neighbour in the same task, nothing changes and the result
// is false.
TEST_F(ScriptStepsTest, MovingSwapsAStepWithItsNeighbourInTheSameTask) {
    struct Case {
        const char* name;
        Steps before;
        std::string moved;
        MoveDirection direction;
        Steps after;
    };
    const Case cases[] = {
        {"up past a gap keeps the gap",
         {{1, 3, "A"}, {1, 7, "B"}},
         "B",
         MoveDirection::Up,
         {{1, 6, "B"}, {1, 7, "A"}}},
        {"down past a gap",
         {{1, 3, "A"}, {1, 7, "B"}},
         "A",
         MoveDirection::Down,
         {{1, 3, "B"}, {1, 4, "A"}}},
        {"down between neighbours",
         {{1, 1, "A"}, {1, 2, "B"}, {1, 3, "C"}},
         "B",
         MoveDirection::Down,
         {{1, 1, "A"}, {1, 2, "C"}, {1, 3, "B"}}},
        {"up from the first step, with another task's step before it",
         {{1, 9, "other"}, {2, 1, "A"}, {2, 2, "B"}},
         "A",
         MoveDirection::Up,
         {{1, 9, "other"}, {2, 1, "A"}, {2, 2, "B"}}},
        {"down from the last step, with another task's step after it",
         {{2, 1, "A"}, {2, 2, "B"}, {3, 1, "other"}},
         "B",
         MoveDirection::Down,
         {{2, 1, "A"}, {2, 2, "B"}, {3, 1, "other"}}},
        {"down from the last step of the table",
         {{2, 1, "A"}, {2, 2, "B"}},
         "B",
         MoveDirection::Down,
         {{2, 1, "A"}, {2, 2, "B"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptFixture fresh(prompter);
        fresh.add(c.before);
        const bool moved =
            *runToCompletion(moveStep(fresh.store, fresh.positionOf(c.moved), c.direction));
        // The call reports true exactly in the cases whose table changes.
        EXPECT_EQ(moved, c.before != c.after);
        EXPECT_EQ(fresh.all(), c.after);
    }
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(ScriptStepsTest, AFailedMoveWriteIsReportedByItsStageAndKeepsTheEarlierWrites) {
    // Steps 3 and 7 of task 1; moving 7 up writes 3 -> 999996, 7 -> 6, then
    // 999996 -> 7. Failing every write from the n-th disk operation on meets
    // each stage in turn.
    const Steps before = {{1, 3, "A"}, {1, 7, "B"}};
    struct Seen {
        std::string text;
        Steps after;
    };
    // Messages are grouped by this prefix alone, since the error text that follows it varies.
    const std::size_t prefix = std::string_view("Unable to move (4): ").size();
    std::vector<Seen> seen;
    // Each pass starts from fresh rows and lets cut more disk operations succeed before every
    // later write fails, until some pass completes the move.
    for (std::uint64_t cut = 0;; ++cut) {
        ScriptFixture fresh(prompter);
        fresh.add(before);
        const std::string position = fresh.positionOf("B");
        prompter.shown.clear();
        fresh.fs.failFrom(fresh.fs.mutatingOperations() + cut);
        const bool moved = *runToCompletion(moveStep(fresh.store, position, MoveDirection::Up));
        fresh.fs.clearFailure();
        if (moved) {
            EXPECT_TRUE(prompter.shown.empty());
            break;
        }
        ASSERT_EQ(prompter.shown.size(), 1u) << "cut " << cut;
        EXPECT_EQ(prompter.shown[0].caption, "Scripting");
        // The first cut of a stage fails its first disk write: the steps
        // show what the stages before it wrote.
        const std::string stage = prompter.shown[0].text.substr(0, prefix);
        // Keeps only the first message of each stage, together with the rows that pass left
        // behind.
        if (seen.empty() || seen.back().text.substr(0, prefix) != stage) {
            seen.push_back({prompter.shown[0].text, fresh.all()});
        }
        // Stops the loop if no cut ever lets the move finish.
        ASSERT_LT(cut, 1000u) << "the move never went through";
    }
    // Three stages fail in turn. The rows kept show that the first write sent A to 999996, the
    // second moved B to 6, and the third, which would put A at 7, never landed.
    ASSERT_EQ(seen.size(), 3u);
    const std::string stages[] = {
        "Unable to move (4): ", "Unable to move (5): ", "Unable to move (6): "};
    const Steps kept[] = {
        before,
        {{1, 7, "B"}, {1, 999996, "A"}},
        {{1, 6, "B"}, {1, 999996, "A"}},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(stages[i]);
        EXPECT_EQ(seen[i].text.substr(0, prefix), stages[i]);
        EXPECT_GT(seen[i].text.size(), prefix) << "followed by the error text";
        EXPECT_EQ(seen[i].after, kept[i]);
    }
}

}  // namespace
}  // namespace chronoly
