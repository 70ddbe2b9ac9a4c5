/*
 * Tests X11WindowSystem on a real X session: titled windows listed top first, activation raising,
 * titles cut to kMaximumTitleLength, a destroyed window's handle staying harmless, windows of a
 * given process left out, and close requests. WindowsUnderOpenbox shares one XSession(true) per
 * suite, and the last test builds its own XSession(false), the case it names as without a window
 * manager. ScriptsUnderOpenbox runs ScriptExecutor through FakeScriptEngine on an in-memory store,
 * so Wait, Set Focus and Close Program steps act on the stacking the window manager reports.
 */
#include "platform/x11/x11_window_system.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

#include "script/fake_script_engine.h"
#include "script/script_executor.h"
#include "store/file/memory_file_system.h"
#include "store/layout/tables.h"
#include "support/scripted_prompter.h"
#include "support/x_session.h"

namespace chronoly {
namespace {

using testing_support::TestWindow;
using testing_support::XSession;

std::vector<std::string> titles(const std::vector<DesktopWindow>& windows) {
    std::vector<std::string> out;
    for (const DesktopWindow& w : windows) out.push_back(w.title);
    return out;
}

class WindowsUnderOpenbox : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new XSession(true); }
    static void TearDownTestSuite() {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override { ASSERT_EQ(session_->failure(), ""); }

    // The caller owns the window; resetting the pointer destroys the TestWindow.
    std::unique_ptr<TestWindow> open(const std::string& title) {
        auto window = std::make_unique<TestWindow>(session_->display(), title);
        EXPECT_TRUE(window->connected());
        window->show();
        return window;
    }

    static XSession* session_;
};

XSession* WindowsUnderOpenbox::session_ = nullptr;

TEST_F(WindowsUnderOpenbox, TitledWindowsComeTopFirstAndActivationRaises) {
    X11WindowSystem windows(session_->display());
    ASSERT_TRUE(windows.connected());
    auto notes = open("Notes");
    auto untitled = open("");
    auto mail = open("Mail - Inbox");
    const std::vector<std::string> expected{"Mail - Inbox", "Notes"};
    // The untitled window is left out, and the newest window is first.
    EXPECT_EQ(titles(windows.titledWindows()), expected);

    windows.activate(static_cast<WindowHandle>(notes->id()));
    const std::vector<std::string> raised{"Notes", "Mail - Inbox"};
    // The window manager raises asynchronously, so the test pumps until the new order shows before
    // asserting.
    notes->pumpUntil([&] { return titles(windows.titledWindows()) == raised; });
    EXPECT_EQ(titles(windows.titledWindows()), raised);
}

TEST_F(WindowsUnderOpenbox, LongTitlesAreCutAndAVanishedWindowIsHarmless) {
    X11WindowSystem windows(session_->display());
    auto wide = open(std::string(200, 'w'));
    const std::vector<DesktopWindow> found = windows.titledWindows();
    ASSERT_FALSE(found.empty());
    // A 200-character title comes back cut to the maximum length.
    EXPECT_EQ(found.front().title, std::string(WindowSystem::kMaximumTitleLength, 'w'));
    const WindowHandle gone = found.front().handle;
    // After this the handle may name no window, so activate and requestClose on it must return
    // without failing.
    wide.reset();
    windows.activate(gone);
    windows.requestClose(gone);
    EXPECT_TRUE(windows.titledWindows().empty() || windows.titledWindows().front().handle != gone);
}

TEST_F(WindowsUnderOpenbox, TheProgramsOwnWindowsAreLeftOut) {
    auto status = open("Scripting Status");
    status->setProcess(::getpid());
    auto editor = open("Editor");
    // getpid()+1 marks Editor as another process's window, so only Scripting Status belongs to
    // this process.
    editor->setProcess(::getpid() + 1);
    X11WindowSystem everyone(session_->display());
    // Built with our pid, so windows marked with that pid are filtered out.
    X11WindowSystem ours(session_->display(), ::getpid());
    // Ours on top, where a Wait step would see it first.
    everyone.activate(static_cast<WindowHandle>(status->id()));
    ASSERT_TRUE(status->pumpUntil([&] {
        const std::vector<DesktopWindow> all = everyone.titledWindows();
        return !all.empty() && all.front().title == "Scripting Status";
    }));
    // Even when topmost, our own window is skipped, so a step looking at the top sees Editor.
    EXPECT_EQ(titles(ours.titledWindows()), std::vector<std::string>{"Editor"});
}

TEST_F(WindowsUnderOpenbox, AClosedWindowIsAskedToClose) {
    X11WindowSystem windows(session_->display());
    auto editor = open("Editor");
    windows.requestClose(static_cast<WindowHandle>(editor->id()));
    EXPECT_TRUE(editor->pumpUntil([&] { return editor->closeRequested; }));
}

// The executor against real windows: the steps see what the window
// manager stacks, not a model of it.
class ScriptsUnderOpenbox : public WindowsUnderOpenbox {
protected:
    void SetUp() override {
        WindowsUnderOpenbox::SetUp();
        // The scripting table must open before addScript can add records to it.
        ASSERT_TRUE(runToCompletion(store.useTable(store.scripting()))->opened);
    }
    // Steps get sequence numbers from 1 in the given order. A Wait step keeps its pattern in
    // WaitForWindow and every other action in FocusOnWindow.
    void addScript(std::int32_t task,
                   const std::vector<std::pair<std::string, std::string>>& steps) {
        std::int32_t sequence = 1;
        for (const auto& [action, window] : steps) {
            Record r(scriptingTable());
            r.setNumber(scr::Id, task);
            r.setNumber(scr::Sequence, sequence++);
            r.setText(scr::Action, action);
            r.setText(action == step_action::kWait ? scr::WaitForWindow : scr::FocusOnWindow,
                      window);
            ASSERT_TRUE(store.scripting().add(r));
        }
    }
    // Advances the clock by 51 before each queue pass, then pumps the window for 200 so the window
    // manager's reaction arrives before the next check.
    void tick(TestWindow& pumped) {
        clock.advance(51);
        ASSERT_TRUE(runToCompletion(executor.processScriptQueue()));
        pumped.pump(200);
    }

    MemoryFileSystem fs;
    RecordFileRegistry registry{fs};
    testing_support::ScriptedPrompter prompter;
    RecordStore store{prompter, registry};
    SettableClock clock{Moment{dayCountOf(2026, 12, 12), timeValueOf(9, 0, 0, 0)}};
    X11WindowSystem windows{session_->display()};
    testing::FakeScriptEngine engine{store, clock, &windows};
    ScriptExecutor& executor = engine.executor;
};

TEST_F(ScriptsUnderOpenbox, AWaitEndsOnlyWhenItsWindowIsOnTopThenCloseProgramClosesIt) {
    auto dialog = open("Connect to the server");
    auto notes = open("Notes");  // on top of the dialog
    // "Connect To*" must match "Connect to the server", so matching ignores case, as "terminal*"
    // does below.
    addScript(5, {{"Wait", "Connect To*"}, {"Close Program", ""}});
    // 33 lies outside the below-32 range the launcher tests use for failures.
    ASSERT_EQ(*runToCompletion(executor.runTaskProgram(5, "dialer", "")), 33);
    for (int i = 0; i < 3; ++i) tick(*dialog);
    // Three passes later both steps are still queued and no target window is chosen, because the
    // dialog is not on top.
    EXPECT_EQ(executor.queue().size(), 2u);  // still waiting below Notes
    EXPECT_EQ(executor.targetWindow(), 0u);

    windows.activate(static_cast<WindowHandle>(dialog->id()));
    dialog->pumpUntil([&] {
        const std::vector<DesktopWindow> top = windows.titledWindows();
        return !top.empty() && top.front().handle == dialog->id();
    });
    // The first pass with the dialog on top ends the Wait and makes it the target. The second pass
    // runs Close Program on that target only.
    tick(*dialog);
    EXPECT_EQ(executor.targetWindow(), static_cast<WindowHandle>(dialog->id()));
    tick(*dialog);
    EXPECT_TRUE(dialog->pumpUntil([&] { return dialog->closeRequested; }));
    EXPECT_FALSE(notes->closeRequested);
    EXPECT_FALSE(executor.hasSteps());
}

TEST_F(ScriptsUnderOpenbox, SetFocusBringsTheMatchingWindowToTheTop) {
    auto terminal = open("Terminal - build");
    auto notes = open("Notes");
    addScript(6, {{"Set Focus", "terminal*"}});
    ASSERT_EQ(*runToCompletion(executor.runTaskProgram(6, "build", "")), 33);
    tick(*terminal);
    EXPECT_EQ(executor.targetWindow(), static_cast<WindowHandle>(terminal->id()));
    terminal->pumpUntil([&] {
        const std::vector<std::string> now = titles(windows.titledWindows());
        return !now.empty() && now.front() == "Terminal - build";
    });
    const std::vector<std::string> top = titles(windows.titledWindows());
    ASSERT_FALSE(top.empty());
    EXPECT_EQ(top.front(), "Terminal - build");
}

// Without a window manager, order follows the root's children with the last shown on top. The
// raise takes effect at once, so no pumping is needed between activate and the check.
TEST(WindowsWithoutWindowManager, TheRootsChildrenAreListedTopFirst) {
    XSession session(false);
    ASSERT_EQ(session.failure(), "");
    X11WindowSystem windows(session.display());
    TestWindow first(session.display(), "First");
    first.show();
    TestWindow second(session.display(), "Second");
    second.show();
    const std::vector<std::string> expected{"Second", "First"};
    EXPECT_EQ(titles(windows.titledWindows()), expected);
    windows.activate(static_cast<WindowHandle>(first.id()));
    const std::vector<std::string> raised{"First", "Second"};
    EXPECT_EQ(titles(windows.titledWindows()), raised);
    windows.requestClose(static_cast<WindowHandle>(second.id()));
    EXPECT_TRUE(second.pumpUntil([&] { return second.closeRequested; }));
}

}  // namespace
}  // namespace chronoly
