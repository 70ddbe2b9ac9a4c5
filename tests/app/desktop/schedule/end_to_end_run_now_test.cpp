// "Run Now" the way a user runs a task: the desktop program starts on an X
// display with the schedule browser open, the task is run from the
// browser's menu with the keyboard; its program writes a file, a History
// record tells of the run, and the task's next date stays as it was.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/x11/x11_window_system.h"
#include "store/file/file_io.h"
#include "store/file/table_handle.h"
#include "store/layout/tables.h"
#include "support/child_process.h"
#include "support/program_runs.h"
#include "support/stored_records.h"
#include "support/temp_directory.h"
#include "support/x_session.h"

// Last: Xlib's macros (None, Status) would clash with what comes before.
#include "support/x_keyboard.h"

namespace chronoly {
namespace {

using namespace std::chrono_literals;
using testing_support::ChildProcess;
using testing_support::Keyboard;
using testing_support::layoutIn;
using testing_support::recordsOf;
using testing_support::TempDirectory;
using testing_support::waitFor;
using testing_support::XSession;

std::string chronolyctl(const std::string& dir, std::vector<std::string> args) {
    args.insert(args.begin(), {CHRONOLYCTL_PATH, "-C", dir});
    return testing_support::firstLineOfRun(args).value_or("");
}

TEST(EndToEndRunNow, TheTaskRunsFromTheBrowserAndKeepsItsNextDate) {
    XSession session(true);
    ASSERT_EQ(session.failure(), "");
    TempDirectory data("chronoly-data");
    TempDirectory work("chronoly-work");
    ASSERT_FALSE(data.path().empty());
    ASSERT_FALSE(work.path().empty());
    // Next year: the scheduler leaves it alone meanwhile.
    const std::string id =
        chronolyctl(data.path(), {"add", "--type", "Run Program", "--description", "write a file",
                                  "--command", "echo ran > ran.txt", "--path", work.path(),
                                  "--schedule", "Once", "--date", "2099-03-03", "--time", "09:00"});
    ASSERT_EQ(id, "1");
    const std::string before = chronolyctl(data.path(), {"show", "1", "--json"});
    ASSERT_NE(before.find("2099-03-03"), std::string::npos) << before;
    // The browser opens at start-up on the whole schedule.
    std::ofstream(data.path() + "/RX40.INI") << "[Settings]\nFullSchedule=1\n";

    unsetenv("QT_QPA_PLATFORM");
    ChildProcess chronoly({CHRONOLY_PATH, "-C", data.path()});
    ASSERT_TRUE(chronoly.started());
    X11WindowSystem windows(session.display());
    ASSERT_TRUE(windows.connected());
    WindowHandle browser = 0;
    ASSERT_TRUE(waitFor(
        [&] {
            for (const DesktopWindow& w : windows.titledWindows()) {
                if (w.title == "View Schedule") browser = w.handle;
            }
            return browser != 0;
        },
        30s));
    std::this_thread::sleep_for(1s);
    windows.activate(browser);
    std::this_thread::sleep_for(500ms);

    Keyboard keys(session.display());
    ASSERT_TRUE(keys.connected());
    // The list's menu, then "Run &Now".
    keys.press(XK_Menu);
    std::this_thread::sleep_for(300ms);
    keys.press(XK_n);

    const std::string ran = work.path() + "/ran.txt";
    EXPECT_TRUE(waitFor([&] { return std::filesystem::exists(ran); }, 20s));
    const TableLayout layout = layoutIn(historyTable(), data.path());
    std::vector<Record> history;
    EXPECT_TRUE(waitFor(
        [&] {
            history = recordsOf(layout);
            return !history.empty();
        },
        20s));
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].number(his::Id), 1);
    EXPECT_TRUE(history[0].flag(his::Completed));
    EXPECT_EQ(history[0].text(his::Description), "write a file");
    const std::string after = chronolyctl(data.path(), {"show", "1", "--json"});
    EXPECT_NE(after.find("2099-03-03"), std::string::npos) << after;

    chronoly.signal(SIGTERM);
    const int status = chronoly.wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace chronoly
