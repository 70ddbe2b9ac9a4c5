// A task's script played by the real desktop program on a real X display:
// the program it starts comes up, the script waits for its window, types
// into it and closes it.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/child_process.h"
#include "support/program_runs.h"
#include "support/temp_directory.h"
#include "support/x_session.h"

namespace chronoly {
namespace {

using testing_support::ChildProcess;
using testing_support::fileText;
using testing_support::TempDirectory;
using testing_support::XSession;

std::optional<std::string> chronolyctl(const std::string& dir, std::vector<std::string> args) {
    args.insert(args.begin(), {CHRONOLYCTL_PATH, "-C", dir});
    return testing_support::firstLineOfRun(args);
}

std::string localTime(int secondsFromNow, const char* format) {
    const std::time_t when = std::time(nullptr) + secondsFromNow;
    std::tm local{};
    ::localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

TEST(EndToEndScript, TheScriptWaitsForTheProgramTypesIntoItAndClosesIt) {
    XSession session(true);
    ASSERT_EQ(session.failure(), "");
    TempDirectory data("chronoly-data");
    ASSERT_FALSE(data.path().empty());
    const std::string typed = data.file("typed.txt");

    // The task's command has 80 characters: the pad is started from the
    // data folder.
    std::filesystem::create_symlink(TYPING_PAD_PATH, data.file("typing_pad"));
    const std::string command = "./typing_pad \"Typing Pad - notes\" typed.txt";
    const auto id =
        chronolyctl(data.path(), {"add", "--type", "Run Program", "--description", "pad",
                                  "--command", command, "--path", data.path(), "--schedule", "Once",
                                  "--date", localTime(4, "%Y-%m-%d"), "--time",
                                  localTime(4, "%H:%M:%S"), "--no-warn-if-missed"});
    ASSERT_TRUE(id.has_value());
    for (std::vector<std::string> step :
         {std::vector<std::string>{"--wait", "0", "--window", "typing pad*"},
          std::vector<std::string>{"--keys", "Hello there[EnterKey]"},
          std::vector<std::string>{"--close"}}) {
        step.insert(step.begin(), {"script", "add", *id});
        ASSERT_TRUE(chronolyctl(data.path(), step).has_value()) << step[3];
    }

    // On the display itself, as a user runs it, beside another program's
    // window: the Wait step has that to look past while the pad starts
    // (Chronoly's own windows do not count, and with no titled window at
    // all a Wait ends at once).
    testing_support::TestWindow other(session.display(), "Notes");
    ASSERT_TRUE(other.connected());
    other.show();
    unsetenv("QT_QPA_PLATFORM");
    ChildProcess chronoly({CHRONOLY_PATH, "-C", data.path()});
    ASSERT_TRUE(chronoly.started());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline &&
           fileText(typed).find("closed") == std::string::npos) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    EXPECT_EQ(fileText(typed), "Hello there\nclosed\n");

    chronoly.signal(SIGTERM);
    const int status = chronoly.wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace chronoly
