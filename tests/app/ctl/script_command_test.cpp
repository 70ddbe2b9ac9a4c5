/*
 * Checks the script command: listing a task's steps as text or JSON, adding one step with the next
 * free sequence number, and removing one step. The fixture stores tasks and steps directly, reads
 * steps back sorted by (task ID, sequence), and reads SM.KDB's raw bytes to prove a refused
 * command writes nothing. Added steps are compared field by field with a blank step filled in per
 * case, so fields the action does not use must stay at the blank's values. Concurrent adds, the
 * last possible sequence and a directory without SM.KDB are covered too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "app/ctl/commands.h"
#include "app/ctl/task_test_support.h"

namespace chronoly::ctl::testing {
namespace {

// Stored as task 2's step, it leaves no higher number for add to give.
constexpr std::int64_t kLastSequence = 99999999999;  // 11 digits in 6 packed bytes

class ChronolyctlScript : public TaskCommandTest {
protected:
    // Tasks 1 .. `count`, enough for the steps to belong to.
    void storeTaskIds(std::int64_t count) {
        // Every task gets the same "Once" date and time; only the IDs matter to the steps.
        std::vector<Record> tasks;
        for (std::int64_t id = 1; id <= count; ++id) {
            tasks.push_back(task(id, "Once", dayCountOf(2025, 3, 10), timeValueOf(9, 0, 0, 0)));
        }
        storeTasks(tasks);
    }

    // Sets only the owner, sequence and action; every other field keeps the value a new Record
    // has.
    Record step(std::int64_t taskId, std::int64_t sequence, const std::string& action) const {
        Record s(scriptingLayout);
        s.setNumber(scr::Id, taskId);
        s.setNumber(scr::Sequence, sequence);
        s.setText(scr::Action, action);
        return s;
    }

    // Fills Keystrokes with "step <sequence>" so stored steps differ in content as well as number.
    Record keys(std::int64_t taskId, std::int64_t sequence) const {
        Record s = step(taskId, sequence, "Send Keystrokes");
        s.setText(scr::Keystrokes, "step " + std::to_string(sequence));
        return s;
    }

    // Every stored step, by task and sequence.
    std::vector<Record> storedSteps() {
        std::vector<Record> steps = storedRecords(scriptingLayout);
        // Sorted by the (Id, Sequence) pair, e.g. {2,5} comes after {2,2} and before {4,9},
        // whatever the stored order.
        std::sort(steps.begin(), steps.end(), [](const Record& a, const Record& b) {
            return std::make_tuple(a.number(scr::Id), a.number(scr::Sequence)) <
                   std::make_tuple(b.number(scr::Id), b.number(scr::Sequence));
        });
        return steps;
    }

    // (task ID, sequence) of every stored step, in that order.
    std::vector<std::pair<std::int64_t, std::int64_t>> storedKeys() {
        std::vector<std::pair<std::int64_t, std::int64_t>> keys;
        for (const Record& s : storedSteps()) {
            keys.emplace_back(s.number(scr::Id), s.number(scr::Sequence));
        }
        return keys;
    }

    std::string fileBytes() {
        // Read in binary, so the comparison sees every byte as stored.
        std::ifstream in(dir.file("SM.KDB"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

using StepKeys = std::vector<std::pair<std::int64_t, std::int64_t>>;

// Field by field, so that a difference names its field.
void expectSameStep(const Record& stored, const Record& expected) {
    const TableLayout& layout = expected.layout();
    // Goes over every field of the layout, comparing text or number by the field's type, so an
    // unexpected value in any field fails.
    for (std::size_t i = 0; i < layout.fields.size(); ++i) {
        const int index = static_cast<int>(i);
        if (layout.fields[i].isText()) {
            EXPECT_EQ(stored.text(index), expected.text(index)) << layout.fields[i].name;
        } else {
            EXPECT_EQ(stored.number(index), expected.number(index)) << layout.fields[i].name;
        }
    }
}

// Each case adds the first step of a task of its own, so each must get 1.
TEST_F(ChronolyctlScript, AddStoresTheActionAndOnlyTheFieldsItUses) {
    // 80 bytes is the longest a title may be; the refused cases show 81 rejected.
    const std::string k80(80, 'w');
    struct Case {
        std::string name;
        std::vector<std::string> options;
        // Applied to a blank first step of the case's task, so anything not set here must be
        // stored as blank.
        std::function<void(Record&)> fill;  // over a blank step
    };
    const Case cases[] = {
        {"keys",
         {"--keys", "[AltF]o"},
         [](Record& s) {
             s.setText(scr::Action, "Send Keystrokes");
             s.setText(scr::Keystrokes, "[AltF]o");
         }},
        {"wait without a window",
         {"--wait", "0"},
         [](Record& s) { s.setText(scr::Action, "Wait"); }},
        {"wait for a window, options in either order",
         {"--window", "Connect To*", "--wait", "99999"},
         [](Record& s) {
             // With --window given, the seconds and the window pattern are both stored.
             s.setText(scr::Action, "Wait");
             s.setNumber(scr::SecondsToWait, 99999);
             s.setText(scr::WaitForWindow, "Connect To*");
         }},
        {"focus, a title as long as the field",
         {"--focus", k80},
         [&](Record& s) {
             s.setText(scr::Action, "Set Focus");
             s.setText(scr::FocusOnWindow, k80);
         }},
        {"dde",
         {"--dde", "Excel", "System", "[Open(\"a.xls\")]"},
         [](Record& s) {
             // DdeType is not set by add; the listing test sets it directly.
             s.setText(scr::Action, "DDE (Dynamic Data Exchange)");
             s.setText(scr::DdeApplicationName, "Excel");
             s.setText(scr::DdeApplicationTopic, "System");
             s.setText(scr::DdeCommand, "[Open(\"a.xls\")]");
         }},
        {"dde on no particular topic, joined value form",
         {"--dde=WinWord", "", "[FileNew]"},
         [](Record& s) {
             // The value joined to --dde is the application; the empty TOPIC leaves that field as
             // the blank has it.
             s.setText(scr::Action, "DDE (Dynamic Data Exchange)");
             s.setText(scr::DdeApplicationName, "WinWord");
             s.setText(scr::DdeCommand, "[FileNew]");
         }},
        {"close", {"--close"}, [](Record& s) { s.setText(scr::Action, "Close Program"); }},
    };
    // One task per case, so case i adds to task i.
    storeTaskIds(std::size(cases));

    std::int64_t id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The ID is raised before each case, so case 1 uses task 1 and every case adds its task's
        // first step and prints "1".
        ++id;
        std::vector<std::string> args = {"script", "add", std::to_string(id)};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const RunResult r = run(args);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.out, "1\n");
        EXPECT_EQ(r.err, "");

        std::vector<Record> stored = storedSteps();
        // Steps from earlier cases remain stored, so only this task's step is kept for the
        // comparison.
        std::erase_if(stored, [&](const Record& s) { return s.number(scr::Id) != id; });
        ASSERT_EQ(stored.size(), 1u);
        Record expected = step(id, 1, "");
        c.fill(expected);
        expectSameStep(stored[0], expected);
    }
}

// The new step follows the task's highest, whatever the gaps and whatever
// the neighbouring tasks hold, on either side of it.
TEST_F(ChronolyctlScript, AddNumbersAfterTheTasksHighestStep) {
    // Task 2's steps are stored out of order with a gap (5, 1, 2), and task 4 has only 9.
    storeTaskIds(4);
    storeRecords(scriptingLayout, {keys(2, 5), keys(4, 9), keys(2, 1), keys(2, 2)});
    const struct {
        std::int64_t task;
        std::string printed;
    } cases[] = {
        {1, "1\n"},  // none of its own; task 2's follow
        {3, "1\n"},  // none of its own; between tasks 2 and 4
        {2, "6\n"},  // after 1, 2 and 5
        {4, "10\n"}, {1, "2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.task);
        const RunResult r = run({"script", "add", std::to_string(c.task), "--close"});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, c.printed);
    }
    // Besides the added steps, the stored ones (2,1), (2,2), (2,5) and (4,9) are left as they
    // were.
    EXPECT_EQ(storedKeys(),
              (StepKeys{{1, 1}, {1, 2}, {2, 1}, {2, 2}, {2, 5}, {2, 6}, {3, 1}, {4, 9}, {4, 10}}));
}

// Copies of the program adding to one script at once must each get a
// number of their own, none failing for a number another has just taken.
TEST_F(ChronolyctlScript, ConcurrentAddsEachGetTheirOwnSequence) {
    storeTaskIds(1);
    storeRecords(scriptingLayout, {keys(1, 1)});
    constexpr int kCopies = 3;
    constexpr int kAddsEach = 4;
    // One result vector per thread, so no two threads push to the same vector.
    std::vector<std::vector<RunResult>> results(kCopies);
    std::vector<std::thread> copies;
    for (int c = 0; c < kCopies; ++c) {
        // Each thread runs the command four times in turn; the three threads run alongside one
        // another.
        copies.emplace_back([&, c] {
            for (int i = 0; i < kAddsEach; ++i) {
                results[c].push_back(run({"script", "add", "1", "--keys", "x"}));
            }
        });
    }
    // All threads finish before any result is read.
    for (std::thread& copy : copies) copy.join();

    std::vector<std::string> printed;
    for (const auto& copy : results) {
        for (const RunResult& r : copy) {
            EXPECT_EQ(r.code, 0);
            EXPECT_EQ(r.err, "");
            printed.push_back(r.out);
        }
    }
    StepKeys expected;
    std::vector<std::string> expectedPrinted;
    // Sequences 1 to 13 must all be stored. 1 was stored beforehand, so the printed numbers must
    // be 2 to 13, each once.
    for (std::int64_t sequence = 1; sequence <= 1 + kCopies * kAddsEach; ++sequence) {
        expected.emplace_back(1, sequence);
        if (sequence > 1) expectedPrinted.push_back(std::to_string(sequence) + "\n");
    }
    // Which copy got which number depends on timing, so both lists are sorted before the
    // comparison.
    std::sort(printed.begin(), printed.end());
    std::sort(expectedPrinted.begin(), expectedPrinted.end());
    EXPECT_EQ(printed, expectedPrinted);
    EXPECT_EQ(storedKeys(), expected);
}

// The steps come in playing order with the fields their action uses; what
// a step holds in the fields of other actions stays out, and an action the
// player does not know shows alone.
TEST_F(ChronolyctlScript, ListShowsEachStepWithTheFieldsOfItsAction) {
    storeTaskIds(2);
    // FocusOnWindow belongs to Set Focus, so "left over" on a keystroke step must not be shown.
    Record typed = keys(1, 1);
    typed.setText(scr::Keystrokes, "[AltF]o");
    typed.setText(scr::FocusOnWindow, "left over");
    Record waitFor = step(1, 2, "Wait");
    waitFor.setNumber(scr::SecondsToWait, 10);
    waitFor.setText(scr::WaitForWindow, "Connect To*");
    Record focus = step(1, 3, "Set Focus");
    focus.setText(scr::FocusOnWindow, "C:\\temp");
    Record dde = step(1, 7, "DDE (Dynamic Data Exchange)");
    dde.setText(scr::DdeType, "Execute");
    dde.setText(scr::DdeApplicationName, "Excel");
    dde.setText(scr::DdeApplicationTopic, "System");
    dde.setText(scr::DdeCommand, "[Open(\"a\tb\")]");
    // Stored out of order and mixed with task 2's step, which must not appear.
    storeRecords(scriptingLayout, {step(1, 12, "Close Program"), dde, keys(2, 4), focus,
                                   step(1, 4, "Wait"), typed, step(1, 13, "beep"), waitFor});

    const RunResult text = run({"script", "1"});
    EXPECT_EQ(text.code, 0);
    EXPECT_EQ(text.err, "");
    // Gaps in the sequence stay visible (4, 7, 12). A backslash prints doubled and a tab as \t. A
    // Wait step without a window omits it, and DdeType is not shown.
    EXPECT_EQ(text.out,
              "SEQUENCE  ACTION                       DETAILS\n"
              "       1  Send Keystrokes              keys=[AltF]o\n"
              "       2  Wait                         seconds=10  window=Connect To*\n"
              "       3  Set Focus                    window=C:\\\\temp\n"
              "       4  Wait                         seconds=0\n"
              "       7  DDE (Dynamic Data Exchange)  application=Excel  topic=System  "
              "command=[Open(\"a\\tb\")]\n"
              "      12  Close Program\n"
              "      13  beep\n");

    const RunResult json = run({"script", "--json", "1"});
    EXPECT_EQ(json.code, 0);
    EXPECT_EQ(json.err, "");
    expectValidJson(json.out);
    // Unlike the text form, JSON keeps an empty "window" on the second Wait; the unknown "beep"
    // action carries only its sequence.
    EXPECT_EQ(json.out,
              "[{\"sequence\": 1, \"action\": \"Send Keystrokes\", \"keys\": \"[AltF]o\"}, "
              "{\"sequence\": 2, \"action\": \"Wait\", \"seconds\": 10, \"window\": \"Connect "
              "To*\"}, "
              "{\"sequence\": 3, \"action\": \"Set Focus\", \"window\": \"C:\\\\temp\"}, "
              "{\"sequence\": 4, \"action\": \"Wait\", \"seconds\": 0, \"window\": \"\"}, "
              "{\"sequence\": 7, \"action\": \"DDE (Dynamic Data Exchange)\", \"application\": "
              "\"Excel\", \"topic\": \"System\", \"command\": \"[Open(\\\"a\\tb\\\")]\"}, "
              "{\"sequence\": 12, \"action\": \"Close Program\"}, "
              "{\"sequence\": 13, \"action\": \"beep\"}]\n");
}

TEST_F(ChronolyctlScript, TaskWithoutStepsListsNothing) {
    storeTaskIds(2);
    storeRecords(scriptingLayout, {keys(2, 1)});
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {{{"script", "1"}, ""}, {{"script", "1", "--json"}, "[]\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const RunResult r = run(c.args);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
    }
}

// Only the step named goes; the others keep their numbers, so the next
// step still follows the highest.
TEST_F(ChronolyctlScript, RemoveDeletesOnlyThatStep) {
    storeTaskIds(2);
    storeRecords(scriptingLayout, {keys(1, 1), keys(1, 2), keys(2, 2), keys(1, 3)});

    // Removes task 1's step 2 only; task 2's step 2 stays.
    const RunResult r = run({"script", "remove", "1", "2"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(storedKeys(), (StepKeys{{1, 1}, {1, 3}, {2, 2}}));

    // The highest remaining step is 3, so the next add prints 4 and does not reuse the freed 2.
    EXPECT_EQ(run({"script", "add", "1", "--close"}).out, "4\n");
}

TEST_F(ChronolyctlScript, RefusedCommandsChangeNothing) {
    storeTaskIds(2);
    storeRecords(scriptingLayout, {keys(1, 1), keys(1, 2), keys(2, kLastSequence)});
    // Captured once; every refused case must leave the file byte for byte as it was.
    const std::string before = fileBytes();
    const std::string k81(81, 'x');
    // Usage errors end with the command's usage line, as bad() appends it.
    const std::string usage = usageLine(*findCommand("script"));
    const std::string kinds = "--keys, --wait, --focus, --dde or --close";
    // Exit code 2 goes with bad(), which adds the usage line; exit code 1 goes with failed(),
    // which reports a missing task or step without it.
    const auto bad = [&](const std::string& problem) {
        return "chronolyctl script: " + problem + "\n" + usage + "\n";
    };
    const auto failed = [](const std::string& problem) {
        return "chronolyctl script: " + problem + "\n";
    };
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string err;
    };
    // Argument and option problems are found with code 2 and lookups with code 1. The last case
    // refuses task 2, whose highest step is kLastSequence.
    const Case cases[] = {
        {{}, 2, bad("missing ID")},
        {{"add"}, 2, bad("missing ID")},
        {{"remove", "1"}, 2, bad("missing SEQUENCE")},
        {{"x1"}, 2, bad("bad task ID 'x1' (a whole number from 1)")},
        {{"add", "0", "--close"}, 2, bad("bad task ID '0' (a whole number from 1)")},
        {{"1", "2"}, 2, bad("unexpected argument '2'")},
        {{"remove", "1", "2", "3"}, 2, bad("unexpected argument '3'")},
        {{"remove", "1", "0"}, 2, bad("bad sequence '0' (a whole number from 1)")},
        {{"remove", "1", "first"}, 2, bad("bad sequence 'first' (a whole number from 1)")},
        {{"1", "--close"}, 2, bad("option --close does not go with listing the steps")},
        {{"add", "1", "--json", "--close"}, 2, bad("option --json does not go with 'script add'")},
        {{"remove", "1", "2", "--keys", "x"},
         2,
         bad("option --keys does not go with 'script remove'")},
        {{"add", "1"}, 2, bad("no step given (one of " + kinds + ")")},
        {{"add", "1", "--window", "Notepad"}, 2, bad("no step given (one of " + kinds + ")")},
        {{"add", "1", "--keys", "a", "--close"},
         2,
         bad("one step at a time: give one of " + kinds)},
        {{"add", "1", "--keys", "a", "--keys", "b"},
         2,
         bad("one step at a time: give one of " + kinds)},
        {{"add", "1", "--focus", "Notepad", "--window", "Notepad"},
         2,
         bad("--window needs --wait")},
        {{"add", "1", "--wait", "100000"},
         2,
         bad("bad --wait '100000' (a whole number from 0 to 99999)")},
        {{"add", "1", "--wait", "-1"}, 2, bad("bad --wait '-1' (a whole number from 0 to 99999)")},
        {{"add", "1", "--wait", "2.5"},
         2,
         bad("bad --wait '2.5' (a whole number from 0 to 99999)")},
        {{"add", "1", "--keys", k81}, 2, bad("--keys holds at most 80 bytes (81 given)")},
        {{"add", "1", "--wait", "5", "--window", k81},
         2,
         bad("--window holds at most 80 bytes (81 given)")},
        {{"add", "1", "--focus", k81}, 2, bad("--focus holds at most 80 bytes (81 given)")},
        {{"add", "1", "--dde", "Excel", k81, "[Beep]"},
         2,
         bad("--dde TOPIC holds at most 80 bytes (81 given)")},
        {{"add", "1", "--keys", "  "}, 2, bad("--keys cannot be blank")},
        {{"add", "1", "--focus", ""}, 2, bad("--focus cannot be blank")},
        {{"add", "1", "--dde", "", "System", "[Beep]"},
         2,
         bad("--dde APPLICATION cannot be blank")},
        {{"add", "1", "--dde", "Excel", "System", " "}, 2, bad("--dde COMMAND cannot be blank")},
        {{"add", "1", "--dde", "Excel", "System"},
         2,
         bad("option --dde needs APPLICATION TOPIC COMMAND")},
        {{"add", "1", "--keys", "a", "b"}, 2, bad("unexpected argument 'b'")},
        {{"42"}, 1, failed("no task with ID 42")},
        {{"add", "42", "--close"}, 1, failed("no task with ID 42")},
        {{"remove", "42", "1"}, 1, failed("no task with ID 42")},
        {{"remove", "1", "3"}, 1, failed("no step 3 of task 1")},
        {{"remove", "2", "1"}, 1, failed("no step 1 of task 2")},
        {{"add", "2", "--close"},
         1,
         failed("task 2 has no room for another step (step 99999999999 is the last number there "
                "is)")},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // "script" is put first, so every case lists only what follows it.
        args.insert(args.begin(), "script");
        SCOPED_TRACE(::testing::PrintToString(args));
        const RunResult r = run(args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
        // Compared after every case, so the first case that writes shows up at once.
        EXPECT_EQ(fileBytes(), before);
    }
}

// Listing, adding and removing each fail with exit code 1 when SM.KDB is absent.
TEST_F(ChronolyctlScript, WithoutAScheduleNoFileIsMade) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"script", "1"},
                                                 {"script", "add", "1", "--close"},
                                                 {"script", "remove", "1", "1"}}) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const RunResult r = run(args);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, "chronolyctl script: there is no schedule here (no SM.KDB)\n");
        // None of the three may create the schedule file.
        EXPECT_FALSE(scheduleFileExists());
    }
}

}  // namespace
}  // namespace chronoly::ctl::testing
