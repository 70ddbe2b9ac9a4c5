/*
 * Drives the script executor through a fake engine that shares one record store and one settable
 * clock, so each test writes Scripting rows, starts a task with run, moves the clock and calls
 * tick to play queued steps. Starting a task launches its program and queues only that task's
 * steps. Each tick examines only the head of the queue and plays at most one due step against fake
 * windows, a recording key injector and fake application commands. The window target chosen by one
 * step persists for later steps and later scripts. The last test checks the title pattern match
 * that Wait and Set Focus rely on.
 */
#include "script/script_executor.h"

#include <gtest/gtest.h>

#include "fake_script_engine.h"
#include "store/file/memory_file_system.h"
#include "store/layout/tables.h"
#include "support/scripted_prompter.h"

namespace chronoly {
namespace {

using namespace chronoly::testing;
using testing_support::ScriptedPrompter;

// Every test in this file runs on this one day; the clock starts at noon on it, and some
// due-moment cases carry over into the next day.
const DayCount kToday = dayCountOf(2026, 12, 12);
// Time values count hundredths of a second: a 10-second wait loaded at noon is expected to fall
// due at at(12, 0) + 1000.
TimeValue at(int h, int m, int s = 0, int c = 0) { return timeValueOf(h, m, s, c); }

// One step to write: the action name as stored, one text whose column depends on the action, and
// the seconds to wait.
struct StepDraft {
    StepDraft(std::string a, std::string t = {}, int s = 0)
        : action(std::move(a)), text(std::move(t)), seconds(s) {}
    std::string action;
    std::string text;  // keystrokes, the window to wait for or focus, or the DDE command
    int seconds;
};

class ScriptExecutorTest : public ::testing::Test {
protected:
    // addStep can only write once the Scripting table is open, so a failure here aborts the test.
    void SetUp() override {
        ASSERT_TRUE(runToCompletion(store.useTable(store.scripting()))->opened);
    }

    // Writes one Scripting row keyed by task and sequence. Only the column that belongs to the
    // action receives the text, so a Close Program or unknown action leaves every text column
    // empty. DDE steps always name the same application and topic, which the DDE test expects to
    // see received.
    void addStep(std::int32_t task, std::int32_t sequence, const StepDraft& draft) {
        Record r(scriptingTable());
        r.setNumber(scr::Id, task);
        r.setNumber(scr::Sequence, sequence);
        r.setText(scr::Action, draft.action);
        r.setNumber(scr::SecondsToWait, draft.seconds);
        if (draft.action == step_action::kSendKeystrokes) r.setText(scr::Keystrokes, draft.text);
        if (draft.action == step_action::kWait) r.setText(scr::WaitForWindow, draft.text);
        if (draft.action == step_action::kSetFocus) r.setText(scr::FocusOnWindow, draft.text);
        if (draft.action == step_action::kDde) {
            r.setText(scr::DdeApplicationName, "org.example.Editor");
            r.setText(scr::DdeApplicationTopic, "/org/example/Editor");
            r.setText(scr::DdeCommand, draft.text);
        }
        ASSERT_TRUE(store.scripting().add(r));
    }
    // Numbers the steps 1, 2, 3 and on in the order given, so two drafts become sequences 1 and 2
    // of the task.
    void addScript(std::int32_t task, const std::vector<StepDraft>& steps) {
        std::int32_t sequence = 1;
        for (const StepDraft& step : steps) addStep(task, sequence++, step);
    }

    // Starts the task's program with /tmp as its folder and returns the start result that the call
    // yields.
    int run(std::int32_t task, const std::string& command = "editor") {
        return *runToCompletion(executor.runTaskProgram(task, command, "/tmp"));
    }
    // Runs one pass over the queue to its end; a pass that must be seen suspended uses
    // startDetached instead.
    void tick() { ASSERT_TRUE(runToCompletion(executor.processScriptQueue())); }
    // The keys that reached the injector, without the restore entries
    // (virtual key 0) that only bring the modifiers back.
    std::vector<KeyEvent> playedKeys() {
        // Pulls whatever the executor has handed to the injector so far; events recorded by an
        // earlier call stay in the list.
        injector.play();
        std::vector<KeyEvent> out;
        for (const KeyEvent& e : injector.events) {
            if (e.virtualKey != 0) out.push_back(e);
        }
        return out;
    }
    // Ticks until the queue is empty or `limit` ticks have passed, each
    // just over half a second after the one before.
    void tickThrough(int limit = 20) {
        // 51 hundredths is one more than the 50 that a keystroke or close step is delayed, so each
        // tick finds such a head strictly past due. A limit of 1 therefore plays at most the head
        // step.
        for (int i = 0; i < limit && executor.hasSteps(); ++i) {
            clock.advance(51);
            tick();
        }
    }
    // Reads the queue as (task, sequence) pairs in playing order, without changing the entries.
    std::vector<std::pair<std::int64_t, std::int64_t>> queued() const {
        std::vector<std::pair<std::int64_t, std::int64_t>> out;
        for (const ScriptQueueEntry& e : executor.queue().snapshot()) {
            out.emplace_back(e.step.number(scr::Id), e.step.number(scr::Sequence));
        }
        return out;
    }

    // Members are built in declaration order: the registry needs the file system, the store needs
    // the prompter and the registry, and the engine needs the store and the clock, so reordering
    // them would hand out references to objects not yet built.
    MemoryFileSystem fs;
    RecordFileRegistry registry{fs};
    ScriptedPrompter prompter;
    RecordStore store{prompter, registry};
    SettableClock clock{Moment{kToday, at(12, 0)}};
    FakeScriptEngine engine{store, clock};
    // These name the engine's own fakes, so a test sets up windows or reads logs on the same
    // objects the executor uses.
    FakeProgramStarter& starter = engine.starter;
    FakeWindowSystem& windows = engine.windows;
    RecordingKeyInjector& injector = engine.injector;
    FakeApplicationCommands& commands = engine.commands;
    ScriptExecutor& executor = engine.executor;
};

// Steps of tasks 4 and 6 stay out of the queue, and task 5's sequences 9, 2 and 4 come out as 2,
// 4, 9. The trailing blanks of the command are dropped before the program starts in the given
// folder.
TEST_F(ScriptExecutorTest, StartingATaskQueuesOnlyItsOwnStepsInSequenceOrder) {
    addStep(4, 1, {"Close Program"});
    addStep(5, 9, {"Close Program"});
    addStep(5, 2, {"Send Keystrokes", "b"});
    addStep(5, 4, {"Send Keystrokes", "c"});
    addStep(6, 1, {"Close Program"});
    EXPECT_EQ(run(5, "editor notes.txt   "), 33);
    EXPECT_EQ(starter.started, std::vector<std::string>{"editor notes.txt in [/tmp]"});
    const std::vector<std::pair<std::int64_t, std::int64_t>> expected{{5, 2}, {5, 4}, {5, 9}};
    EXPECT_EQ(queued(), expected);
}

// A task with no rows still starts its program; only the queue stays empty.
TEST_F(ScriptExecutorTest, ATaskWithoutStepsStartsItsProgramAndQueuesNothing) {
    addStep(4, 1, {"Close Program"});
    run(5);
    EXPECT_EQ(starter.started.size(), 1u);
    EXPECT_FALSE(executor.hasSteps());
}

// The start result 2 comes back from run and is also kept on the queued entry, so a failed start
// does not cancel the script.
TEST_F(ScriptExecutorTest, AFailedStartStillQueuesTheScriptWithTheStartResult) {
    addScript(5, {{"Send Keystrokes", "a"}});
    starter.result = 2;
    EXPECT_EQ(run(5), 2);
    ASSERT_EQ(executor.queue().size(), 1u);
    EXPECT_EQ(executor.queue().front()->startResult, 2);
}

// Each step falls due a fixed delay after the moment its task was loaded. Keystrokes loaded at
// noon are due 50 hundredths later, and a 10-second wait 1000 later. A 30-second wait loaded at
// 23:59:50 adds 3000, passes midnight and lands at 00:00:20 the next day. With a day of 8,640,000
// hundredths, the close loaded at 8'639'981 reaches 8,640,031 and lands at 31 on the next day.
TEST_F(ScriptExecutorTest, DueMomentsCountFromTheLoadAndWrapPastMidnight) {
    struct Case {
        TimeValue loadedAt;
        StepDraft step;
        DayCount dueDate;
        TimeValue dueTime;
    };
    const Case cases[] = {
        {at(12, 0), {"Send Keystrokes", "a"}, kToday, at(12, 0) + 50},
        {at(12, 0), {"Wait", "", 10}, kToday, at(12, 0) + 1000},
        {at(12, 0), {"Wait", "", 0}, kToday, at(12, 0)},
        {8'639'981, {"Close Program"}, kToday + 1, 31},
        {at(23, 59, 50), {"Wait", "", 30}, kToday + 1, at(0, 0, 20)},
        {at(23, 59, 59, 49), {"Set Focus", "x"}, kToday, 8'640'000},
    };
    // Entries from earlier cases stay queued, so each case takes a new task number and reads its
    // own entry from the back of the queue.
    std::int32_t task = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(task);
        addScript(task, {c.step});
        clock.set(kToday, c.loadedAt);
        run(task);
        const ScriptQueueEntry entry = executor.queue().snapshot().back();
        EXPECT_EQ(entry.dueDate, c.dueDate);
        EXPECT_EQ(entry.dueTime, c.dueTime);
        ++task;
    }
}

// Both delays count from the same load moment, so the second wait is due at 12:00:15 rather than
// 25 seconds after noon.
TEST_F(ScriptExecutorTest, EveryStepOfAScriptIsTimedFromTheStartNotFromTheStepBefore) {
    addScript(5, {{"Wait", "", 10}, {"Wait", "", 15}});
    run(5);
    const std::vector<ScriptQueueEntry> entries = executor.queue().snapshot();
    EXPECT_EQ(entries[0].dueTime, at(12, 0, 10));
    EXPECT_EQ(entries[1].dueTime, at(12, 0, 15));
}

// A head due at 12:00:10 does not run at exactly 12:00:10 but does run one hundredth later. A tick
// plays a single step, so the close behind the wait needs a tick of its own.
TEST_F(ScriptExecutorTest, OnlyTheFirstEntryIsExaminedAndOnlyStrictlyAfterItsDueTime) {
    addScript(5, {{"Wait", "", 10}, {"Close Program"}});
    run(5);
    clock.set(kToday, at(12, 0, 10));
    tick();  // the wait is due only after 12:00:10
    EXPECT_EQ(executor.queue().size(), 2u);
    clock.advance(1);
    tick();
    EXPECT_EQ(executor.queue().size(), 1u);  // one step per tick
    tick();
    EXPECT_FALSE(executor.hasSteps());
}

// Loaded at 8'639'981, the close is due at 31 on the next day. The last moment of today does not
// reach it, while 32 on the next day is strictly past it.
TEST_F(ScriptExecutorTest, AStepDueOnALaterDayWaitsForThatDay) {
    addScript(5, {{"Close Program"}});
    clock.set(kToday, 8'639'981);
    run(5);
    clock.set(kToday, 8'640'000);
    tick();
    EXPECT_TRUE(executor.hasSteps());
    clock.set(kToday + 1, 32);
    tick();
    EXPECT_FALSE(executor.hasSteps());
}

// With no window title and no seconds, the wait ends on the first tick past its due moment and
// asks the window system nothing.
TEST_F(ScriptExecutorTest, AWaitWithoutAWindowEndsOnItsFirstTick) {
    addScript(5, {{"Wait", "", 0}});
    run(5);
    clock.advance(1);
    tick();
    EXPECT_FALSE(executor.hasSteps());
    EXPECT_TRUE(windows.log.empty());
}

// A focus first sets the target to window 7. The later wait finds no windows at all, so it ends at
// once and clears the target to 0.
TEST_F(ScriptExecutorTest, AWaitForAWindowWhenNoTitledWindowExistsEndsAtOnceWithoutTarget) {
    windows.windows = {{7, "Editor"}};
    addScript(5, {{"Set Focus", "Editor"}});
    run(5);
    tickThrough();
    EXPECT_EQ(executor.targetWindow(), 7u);
    windows.windows.clear();
    addScript(6, {{"Wait", "Connect To*"}});
    run(6);
    tickThrough(1);
    EXPECT_FALSE(executor.hasSteps());
    EXPECT_EQ(executor.targetWindow(), 0u);
}

// Window 9 matches regardless of case but is second in stacking order, so the wait goes on through
// five ticks. Once 9 is on top, the wait ends, makes 9 the target and activates it, and the
// executor keeps the list it saw.
TEST_F(ScriptExecutorTest, AWaitForConnectToEndsOnlyWhenThatWindowIsOnTop) {
    windows.windows = {{3, "Untitled - Notes"}, {9, "CONNECT TO the server"}};
    addScript(5, {{"Wait", "Connect To*"}, {"Close Program"}});
    run(5);
    tickThrough(5);
    EXPECT_EQ(executor.queue().size(), 2u);  // still waiting, and the close behind it
    EXPECT_EQ(executor.targetWindow(), 0u);
    windows.windows = {{9, "connect to the server"}, {3, "Untitled - Notes"}};
    clock.advance(50);
    tick();
    EXPECT_EQ(executor.queue().size(), 1u);
    EXPECT_EQ(executor.targetWindow(), 9u);
    EXPECT_EQ(windows.log, std::vector<std::string>{"activate 9"});
    const std::vector<DesktopWindow> seen{{9, "connect to the server"}, {3, "Untitled - Notes"}};
    EXPECT_EQ(executor.windowList(), seen);
}

// "mail*" matches both mail windows. The first one in the list, window 2, wins and is the only
// window activated.
TEST_F(ScriptExecutorTest, SetFocusActivatesTheFirstMatchInStackingOrder) {
    windows.windows = {{1, "Notes"}, {2, "Mail - Inbox"}, {3, "Mail - Drafts"}};
    addScript(5, {{"Set Focus", "mail*"}});
    run(5);
    tickThrough();
    EXPECT_EQ(executor.targetWindow(), 2u);
    EXPECT_EQ(windows.log, std::vector<std::string>{"activate 2"});
}

// "Notes" matches window 1 exactly and not "*Notes". The second step finds nothing and only leaves
// the queue, keeping target 1. The third step then targets 2.
TEST_F(ScriptExecutorTest, SetFocusWithoutAMatchLeavesTheTargetAlone) {
    windows.windows = {{1, "Notes"}, {2, "*Notes"}};
    addScript(5,
              {{"Set Focus", "Notes"}, {"Set Focus", "Nothing like it"}, {"Set Focus", "*notes"}});
    run(5);
    tickThrough(1);
    EXPECT_EQ(executor.targetWindow(), 1u);
    tickThrough(1);
    EXPECT_EQ(executor.targetWindow(), 1u);
    EXPECT_EQ(executor.queue().size(), 1u);
    tickThrough();
    EXPECT_EQ(executor.targetWindow(), 2u);  // a leading asterisk matches only itself
}

// The target belongs to the executor, not to one script, so task 6's close acts on the window that
// task 5 focused.
TEST_F(ScriptExecutorTest, CloseProgramClosesTheWindowAnEarlierScriptFocused) {
    windows.windows = {{4, "Terminal"}};
    addScript(5, {{"Set Focus", "Terminal"}});
    addScript(6, {{"Close Program"}});
    run(5);
    run(6);
    tickThrough();
    EXPECT_EQ(windows.log, (std::vector<std::string>{"activate 4", "close 4"}));
}

// The first close has no target and does nothing. The focus targets the scheduler's own window 40,
// and the second close skips it, so only the activation is logged.
TEST_F(ScriptExecutorTest, CloseProgramNeverClosesTheSchedulersOwnWindowNorANoTarget) {
    windows.windows = {{40, "Chronoly"}};
    executor.setOwnWindow(40);
    addScript(5, {{"Close Program"}, {"Set Focus", "Chronoly"}, {"Close Program"}});
    run(5);
    tickThrough();
    EXPECT_EQ(windows.log, std::vector<std::string>{"activate 40"});
    EXPECT_FALSE(executor.hasSteps());
}

// Queued entries keep the order in which their tasks were started. After 100 hundredths, task 6's
// keystroke is past due, but the head is task 5's 5-second wait, so nothing plays until that wait
// ends.
TEST_F(ScriptExecutorTest, ScriptsStartedTogetherPlayOneAfterTheOther) {
    addScript(5, {{"Wait", "", 5}, {"Send Keystrokes", "a"}});
    addScript(6, {{"Send Keystrokes", "b"}});
    run(5);
    run(6);
    const std::vector<std::pair<std::int64_t, std::int64_t>> order{{5, 1}, {5, 2}, {6, 1}};
    EXPECT_EQ(queued(), order);
    clock.advance(100);
    tick();  // task 6's step is due, but waits behind task 5's wait
    EXPECT_EQ(executor.queue().size(), 3u);
    tickThrough();
    using K = KeyEvent::Kind;
    const std::vector<KeyEvent> expected{
        {K::KeyDown, 'A'}, {K::KeyUp, 'A'}, {K::KeyDown, 'B'}, {K::KeyUp, 'B'}};
    EXPECT_EQ(playedKeys(), expected);
}

// Lowercase letters become their key codes without Shift, and [EnterKey] becomes the single key
// expected below. The empty second step plays no keys and raises no message.
TEST_F(ScriptExecutorTest, SendKeystrokesHandsTheTextToTheKeyPlayer) {
    addScript(5, {{"Send Keystrokes", "hi[EnterKey]"}, {"Send Keystrokes", ""}});
    run(5);
    tickThrough();
    using K = KeyEvent::Kind;
    const std::vector<KeyEvent> expected{{K::KeyDown, 'H'}, {K::KeyUp, 'H'},    {K::KeyDown, 'I'},
                                         {K::KeyUp, 'I'},   {K::KeyDown, 0x0D}, {K::KeyUp, 0x0D}};
    EXPECT_EQ(playedKeys(), expected);
    EXPECT_TRUE(prompter.shown.empty());
}

// The injector refuses install, so the keystroke step reports the error and leaves the queue, and
// the close stays for the next tick.
TEST_F(ScriptExecutorTest, KeysThatCannotBeInjectedAreReportedAndTheScriptGoesOn) {
    injector.available = false;
    addScript(5, {{"Send Keystrokes", "x"}, {"Close Program"}});
    run(5);
    tickThrough(1);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, "Internal error 01");
    EXPECT_EQ(prompter.shown[0].caption, "Script Error");
    EXPECT_EQ(executor.queue().size(), 1u);
}

// Task 5's command goes out while the partner runs and is received. Task 6's command is tried
// after the partner stops, so it is attempted but not received. Neither step raises a message.
TEST_F(ScriptExecutorTest, DdeStepsSendTheirCommandAndEndWhetherOrNotThePartnerRuns) {
    commands.running = {"org.example.Editor"};
    addScript(5, {{"DDE (Dynamic Data Exchange)", "save"}});
    run(5);
    addScript(6, {{"DDE (Dynamic Data Exchange)", "quit"}});
    run(6);
    tickThrough(1);
    commands.running.clear();
    tickThrough();
    ASSERT_EQ(commands.received.size(), 1u);
    EXPECT_EQ(commands.received[0].application, "org.example.Editor");
    EXPECT_EQ(commands.received[0].topic, "/org/example/Editor");
    EXPECT_EQ(commands.received[0].command, "save");
    EXPECT_EQ(commands.attempted.size(), 2u);
    EXPECT_FALSE(executor.hasSteps());
    EXPECT_TRUE(prompter.shown.empty());
}

// While the answer is held back, the tick stays suspended with the step already removed, and it
// finishes only when the pending answer arrives.
TEST_F(ScriptExecutorTest, ATickWaitingForTheBusEndsWhenThePartnerAnswers) {
    commands.running = {"org.example.Editor"};
    commands.answerLater = true;
    addScript(5, {{"DDE (Dynamic Data Exchange)", "save"}});
    run(5);
    clock.advance(51);
    bool finished = false;
    startDetached(executor.processScriptQueue(), [&] { finished = true; });
    EXPECT_FALSE(finished);
    EXPECT_FALSE(executor.hasSteps());
    commands.answerPending();
    EXPECT_TRUE(finished);
}

// Action names must match exactly, so an empty name, a change of case and a leading blank all
// count as unknown. The message joins its fixed text with the action as stored, and only the bad
// step is removed.
TEST_F(ScriptExecutorTest, AnUnknownActionIsReportedAndRemoved) {
    struct Case {
        std::string action;
        std::string text;
    };
    const Case cases[] = {
        {"", "Invalid script option:  "},
        {"Send keystrokes", "Invalid script option:  Send keystrokes"},
        {" Wait", "Invalid script option:   Wait"},
    };
    std::int32_t task = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        addScript(task, {{c.action}, {"Close Program"}});
        run(task++);
        prompter.shown.clear();
        tickThrough(1);
        ASSERT_EQ(prompter.shown.size(), 1u);
        EXPECT_EQ(prompter.shown[0].text, c.text);
        EXPECT_EQ(prompter.shown[0].caption, "Script Error");
        EXPECT_EQ(executor.queue().size(), 1u);  // the rest of the script stays
        // Plays the remaining close so that the next case starts from an empty queue.
        tickThrough();
    }
}

// Matching ignores case and the pattern's trailing blanks. Without an asterisk, the whole title
// must match. With one, only the part before the first asterisk must match the start of the title,
// and a title shorter than that part counts as padded with blanks. An asterisk in first place is
// an ordinary character.
TEST(WindowTitleMatches, ExactPrefixAndLiteralAsterisk) {
    struct Case {
        const char* pattern;
        const char* title;
        bool matches;
    };
    const Case cases[] = {
        {"Untitled - Notes", "untitled - notes", true},
        {"Untitled - Notes   ", "Untitled - Notes", true},
        {"Untitled", "Untitled - Notes", false},
        {"Connect To*", "Connect To Server", true},
        {"Connect To*", "CONNECT TO", true},
        {"Connect To*", "Connect", false},
        {"Connect To*", "Connection", false},
        {"Ab  *", "Ab", true},  // the missing characters are blanks in the pattern
        {"Abc*", "Ab", false},
        {"*", "Anything", false},
        {"*Notes", "*notes", true},
        {"*Notes", "My Notes", false},
        {"Mail*Inbox*", "Mail - Drafts", true},  // the first asterisk counts
        {"", "", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(windowTitleMatches(c.pattern, c.title), c.matches)
            << c.pattern << " / " << c.title;
    }
}

}  // namespace
}  // namespace chronoly
