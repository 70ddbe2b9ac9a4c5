// A task added the way a user adds one: the desktop program runs on an X
// display, "Generic &Add " is chosen from its menu with the keyboard, a
// "Display Message" task is entered page by page and finished; the task is
// then in the record file, and the program shows its message when it
// falls due.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/x11/x11_window_system.h"
#include "support/child_process.h"
#include "support/program_runs.h"
#include "support/temp_directory.h"
#include "support/x_session.h"

// Last: Xlib's macros (None, Status) would clash with what comes before.
#include "support/x_keyboard.h"

namespace chronoly {
namespace {

using namespace std::chrono_literals;
using testing_support::ChildProcess;
using testing_support::Keyboard;
using testing_support::TempDirectory;
using testing_support::waitFor;
using testing_support::XSession;

TEST(EndToEndWizard, AMessageTaskEnteredInTheGenericWizardIsStoredAndShown) {
    XSession session(true);
    ASSERT_EQ(session.failure(), "");
    TempDirectory data("chronoly-data");
    ASSERT_FALSE(data.path().empty());
    // The frame keeps the keyboard: no schedule browser over it at start-up.
    std::ofstream(data.path() + "/RX40.INI") << "[Settings]\nStartUpSchedule=1\n";

    unsetenv("QT_QPA_PLATFORM");
    ChildProcess chronoly({CHRONOLY_PATH, "-C", data.path()});
    ASSERT_TRUE(chronoly.started());
    X11WindowSystem windows(session.display());
    ASSERT_TRUE(windows.connected());
    const auto showing = [&windows](const std::string& title) {
        return [&windows, title] {
            for (const DesktopWindow& w : windows.titledWindows()) {
                if (w.title == title) return true;
            }
            return false;
        };
    };
    ASSERT_TRUE(waitFor(showing("Chronoly"), 30s));
    std::this_thread::sleep_for(500ms);

    Keyboard keys(session.display());
    ASSERT_TRUE(keys.connected());
    // Schedule > Wizards > Generic Add.
    keys.press(XK_s, XK_Alt_L);
    keys.press(XK_w);
    keys.press(XK_a);
    ASSERT_TRUE(waitFor(showing("Add Task Wizard"), 20s));
    std::this_thread::sleep_for(500ms);
    // Page 1: from "Both" up to "Display Message".
    keys.press(XK_Up);
    keys.press(XK_space);
    keys.press(XK_Return);
    // Page 2: the description.
    keys.press(XK_d, XK_Alt_L);
    keys.type("water the plants");
    keys.press(XK_Return);
    // Page 4: the message, then on with "&Next ->".
    keys.type("time to water the plants");
    keys.press(XK_n, XK_Alt_L);
    // Page 5 keeps today at the time the wizard opened; page 6 finishes.
    keys.press(XK_Return);
    keys.press(XK_Return);
    keys.press(XK_f, XK_Alt_L);

    std::string shown;
    const bool stored = waitFor(
        [&] {
            shown = testing_support::firstLineOfRun(
                        {CHRONOLYCTL_PATH, "-C", data.path(), "show", "1", "--json"})
                        .value_or("");
            return shown.find("water the plants") != std::string::npos;
        },
        20s);
    EXPECT_TRUE(stored) << shown;
    EXPECT_NE(shown.find("\"SCH:TASKTYPE\": \"Display Message\""), std::string::npos) << shown;
    EXPECT_NE(shown.find("\"SCH:DISABLED\": false"), std::string::npos) << shown;
    EXPECT_TRUE(waitFor(showing("Message"), 30s)) << "the task falls due and shows its message";

    chronoly.signal(SIGTERM);
    const int status = chronoly.wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace chronoly
