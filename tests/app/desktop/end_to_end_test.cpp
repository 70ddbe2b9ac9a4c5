// The real programs together: chronolyctl puts tasks into a schedule, the
// desktop program (on the offscreen platform) performs them when they come
// due, and SIGTERM ends it cleanly.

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

#include "runtime/date_time.h"
#include "runtime/ini_file.h"
#include "store/file/file_io.h"
#include "store/file/table_handle.h"
#include "store/layout/tables.h"
#include "support/child_process.h"
#include "support/program_runs.h"
#include "support/stored_records.h"
#include "support/temp_directory.h"

namespace chronoly {
namespace {

using testing_support::TempDirectory;

namespace fs = std::filesystem;
using testing_support::ChildOptions;
using testing_support::ChildProcess;
using testing_support::fileText;
using testing_support::layoutIn;
using testing_support::recordsOf;

// Runs chronolyctl in `dir` and gives its first line of output, or nullopt
// when it failed.
std::optional<std::string> chronolyctl(const std::string& dir, std::vector<std::string> args) {
    // The program and "-C dir" go first, so every run names its data folder. args is taken by
    // value, so the caller's list is untouched.
    args.insert(args.begin(), {CHRONOLYCTL_PATH, "-C", dir});
    return testing_support::firstLineOfRun(args);
}

// A moment a few seconds from now, as chronolyctl takes it and as the
// record keeps it.
struct Due {
    // The date and time as text, in the forms chronolyctl takes for --date and --time.
    std::string date, time;
    // The same moment as the record keeps it, compared with the Date and Time fields.
    DayCount day = 0;
    TimeValue timeValue = 0;
};

Due secondsFromNow(int seconds) {
    // seconds may be negative: the headless test passes -24 * 3600 for yesterday.
    const std::time_t when = std::time(nullptr) + seconds;
    // localtime_r fills the caller's struct rather than a shared one.
    std::tm local{};
    ::localtime_r(&when, &local);
    char date[16], time[16];
    std::strftime(date, sizeof date, "%Y-%m-%d", &local);
    std::strftime(time, sizeof time, "%H:%M:%S", &local);
    // tm_year counts from 1900 and tm_mon from 0, hence the +1900 and +1.
    return {date, time, dayCountOf(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
            timeValueOf(local.tm_hour, local.tm_min, local.tm_sec, 0)};
}

// A history record carries both Completed and Disabled; a task waiting to run does not carry both.
bool isHistory(const Record& r) { return r.flag(sch::Completed) && r.flag(sch::Disabled); }

// The task (not a history record) with `id`.
const Record* taskWithId(const std::vector<Record>& records, std::int64_t id) {
    for (const Record& r : records) {
        // History records are skipped, so only the task itself is found.
        if (!isHistory(r) && r.number(sch::Id) == id) return &r;
    }
    return nullptr;
}

const Record* historyOf(const std::vector<Record>& records, const std::string& description) {
    for (const Record& r : records) {
        // Each task here has its own description, so that finds its one history record.
        if (isHistory(r) && r.text(sch::Description) == description) return &r;
    }
    return nullptr;
}

TEST(EndToEnd, DueTasksArePerformedRecordedAndMovedOnAndSigtermEndsTheProgramCleanly) {
    TempDirectory data("chronoly-data");
    TempDirectory work("chronoly-work");
    ASSERT_FALSE(data.path().empty());
    ASSERT_FALSE(work.path().empty());

    // Both come due a few seconds after the program has started.
    const Due due = secondsFromNow(4);
    const auto once = chronolyctl(
        data.path(), {"add", "--type", "Run Program", "--description", "once", "--command",
                      "echo once > once.txt", "--path", work.path(), "--schedule", "Once", "--date",
                      due.date, "--time", due.time, "--no-warn-if-missed"});
    // Each add prints the new task's id as its first line, and nullopt means the add failed.
    ASSERT_TRUE(once.has_value());
    const auto repeating = chronolyctl(data.path(), {"add",
                                                     "--type",
                                                     "Run Program",
                                                     "--description",
                                                     "repeating",
                                                     "--command",
                                                     "echo again >> again.txt",
                                                     "--path",
                                                     work.path(),
                                                     "--schedule",
                                                     "Custom",
                                                     "--every",
                                                     "1",
                                                     "--unit",
                                                     "minute(s)",
                                                     "--date",
                                                     due.date,
                                                     "--time",
                                                     due.time,
                                                     "--no-warn-if-missed"});
    ASSERT_TRUE(repeating.has_value());
    // stoll throws if that first line is not a number.
    const std::int64_t onceId = std::stoll(*once);
    const std::int64_t repeatingId = std::stoll(*repeating);

    ChildProcess chronoly({CHRONOLY_PATH, "-C", data.path(), "-platform", "offscreen"});
    ASSERT_TRUE(chronoly.started());

    // Passes come every 2.5 seconds, one task each.
    const TableLayout layout = layoutIn(scheduleTable(), data.path());
    std::vector<Record> records;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    // Done needs both commands' output files and a history record for each task.
    auto done = [&] {
        return fs::exists(work.file("once.txt")) && fs::exists(work.file("again.txt")) &&
               historyOf(records, "once") && historyOf(records, "repeating");
    };
    // Polls every 250 ms for up to 40 seconds, rereading the records each time so done() sees the
    // latest ones.
    while (std::chrono::steady_clock::now() < deadline) {
        records = recordsOf(layout);
        if (done()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    // If the deadline passes first, the test stops here.
    ASSERT_TRUE(done()) << "the tasks were not performed in time";
    // The pause gives the shell commands time to finish writing before their output is compared.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    // again.txt is appended to with >>, so one line shows the repeating task ran once in this
    // time; its next occurrence is a minute later.
    EXPECT_EQ(fileText(work.file("once.txt")), "once\n");
    EXPECT_EQ(fileText(work.file("again.txt")), "again\n");

    // The Once task is gone; the repeating one waits for its next minute.
    EXPECT_EQ(taskWithId(records, onceId), nullptr);
    const Record* next = taskWithId(records, repeatingId);
    ASSERT_NE(next, nullptr);
    // Date and Time are joined into one number. 8640000 per day and 6000 per minute fit a Time
    // counted in hundredths of a second (86400 * 100 and 60 * 100).
    const auto moment = [](const Record& r) {
        return r.number(sch::Date) * 8640000 + r.number(sch::Time);
    };
    EXPECT_GT(moment(*next), static_cast<std::int64_t>(due.day) * 8640000 + due.timeValue);
    // The next due moment must be a whole number of minutes after the first one: for the next
    // minute the difference is 6000.
    EXPECT_EQ(
        (moment(*next) - (static_cast<std::int64_t>(due.day) * 8640000 + due.timeValue)) % 6000, 0)
        << "whole minutes on";
    EXPECT_FALSE(next->flag(sch::Disabled));
    // A non-zero LastRunDate shows the run was noted on the task itself as well.
    EXPECT_NE(next->number(sch::LastRunDate), 0);

    // Each occurrence is a history record at its scheduled moment.
    int histories = 0;
    for (const Record& r : records) histories += isHistory(r);
    // Exactly two history records, one for each occurrence performed, with none doubled.
    EXPECT_EQ(histories, 2);
    for (const char* description : {"once", "repeating"}) {
        SCOPED_TRACE(description);
        const Record* history = historyOf(records, description);
        ASSERT_NE(history, nullptr);
        // The history keeps the scheduled moment, not the moment the task was actually performed.
        EXPECT_EQ(history->number(sch::Date), due.day);
        EXPECT_EQ(history->number(sch::Time), due.timeValue);
    }

    chronoly.signal(SIGTERM);
    const int status = chronoly.wait();
    // If a signal had ended the child, WIFEXITED is false: SIGTERM must lead to an ordinary exit
    // with status 0.
    ASSERT_TRUE(WIFEXITED(status))
        << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(EndToEnd, AFirstRunMakesItsFilesSilentlyAndCtrlCEndsItCleanly) {
    TempDirectory data("chronoly-first");
    ASSERT_FALSE(data.path().empty());
    ChildProcess chronoly({CHRONOLY_PATH, "-C", data.path(), "-platform", "offscreen"});
    ASSERT_TRUE(chronoly.started());
    // The tag file is the last one the start-up makes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Waits up to 20 seconds for the tag file; if it never comes, the asserts below fail.
    while (!fs::exists(data.file("TagFile_.KDB")) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(fs::exists(data.file("SM.KDB")));
    ASSERT_TRUE(fs::exists(data.file("TagFile_.KDB")));
    // Gives the program time after making its files before the interrupt arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // SIGINT, which Ctrl-C sends from a terminal, must also end the program with status 0.
    chronoly.signal(SIGINT);
    const int status = chronoly.wait();
    ASSERT_TRUE(WIFEXITED(status))
        << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(EndToEnd, HeadlessQuestionsAreAnsweredWithTheirDefaultAndTheRunGoesOn) {
    TempDirectory data("chronoly-headless");
    TempDirectory work("chronoly-headless-work");
    ASSERT_FALSE(data.path().empty());
    ASSERT_FALSE(work.path().empty());
    // Missed yesterday, and asks whether to run it now (the default of
    // chronolyctl add); the other comes due a few seconds after the start.
    const Due yesterday = secondsFromNow(-24 * 3600);
    const Due soon = secondsFromNow(4);
    ASSERT_TRUE(chronolyctl(
        data.path(), {"add", "--type", "Run Program", "--description", "missed", "--command",
                      "echo missed > missed.txt", "--path", work.path(), "--schedule", "Once",
                      "--date", yesterday.date, "--time", yesterday.time}));
    ASSERT_TRUE(chronolyctl(
        data.path(),
        {"add", "--type", "Run Program", "--description", "due", "--command", "echo due > due.txt",
         "--path", work.path(), "--schedule", "Once", "--date", soon.date, "--time", soon.time}));

    // readStderr makes the child's output readable through readAll below. The empty unset list
    // keeps the environment's display variables.
    ChildProcess chronoly({CHRONOLY_PATH, "-C", data.path(), "-platform", "offscreen"},
                          {.readStderr = true, .unset = {}});
    ASSERT_TRUE(chronoly.started());
    const TableLayout layout = layoutIn(scheduleTable(), data.path());
    std::vector<Record> records;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    auto done = [&] {
        return fs::exists(work.file("due.txt")) && historyOf(records, "missed") &&
               historyOf(records, "due");
    };
    while (std::chrono::steady_clock::now() < deadline) {
        records = recordsOf(layout);
        if (done()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    // EXPECT rather than ASSERT, so the child is still signalled and reaped when the wait times
    // out.
    EXPECT_TRUE(done()) << "a question held the passes up";
    chronoly.signal(SIGTERM);
    // Collects what the program writes, for up to 20 seconds, as it ends.
    const std::string said = chronoly.readAll(std::chrono::seconds(20));
    const int status = chronoly.wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // No, the default, was the answer: the missed task did not run.
    EXPECT_FALSE(fs::exists(work.file("missed.txt")));
    EXPECT_EQ(fileText(work.file("due.txt")), "due\n");
    // The question and its bracketed default answer are written out as one line, two spaces
    // included.
    EXPECT_NE(said.find("chronoly: Missed Task: missed was not run.  Run it now? [answered No]\n"),
              std::string::npos)
        << said;
}

TEST(EndToEnd, HeadlessRunsLeaveTheDesktopsPlacementAlone) {
    TempDirectory data("chronoly-placement");
    ASSERT_FALSE(data.path().empty());
    const std::string ini = data.file("RX40.INI");
    // A placement such as a windowed run saves. The headless run must leave it as it is.
    std::ofstream(ini) << "[Main]\nMaximize=No\nXPosit=300\nYPosit=200\nWidth=640\nHeight=480\n";
    const std::string before = fileText(ini);
    ChildProcess chronoly({CHRONOLY_PATH, "-C", data.path(), "-platform", "offscreen"});
    ASSERT_TRUE(chronoly.started());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(data.file("TagFile_.KDB")) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    chronoly.signal(SIGTERM);
    const int status = chronoly.wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // A byte-for-byte compare shows the file was not rewritten.
    EXPECT_EQ(fileText(ini), before);
}

// Without a display nothing of Qt's may show: the one line is ours.
TEST(EndToEnd, WithoutADisplayHelpAndVersionWorkAndAStartSaysWhatToDo) {
    // The child starts without these variables, so it can find no display and no platform chosen
    // through the environment.
    const ChildOptions noDisplay{.readStderr = true,
                                 .unset = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}};
    {
        ChildProcess help({CHRONOLY_PATH, "--help"}, noDisplay);
        const std::string text = help.readAll(std::chrono::seconds(20));
        const int status = help.wait();
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        // The help text must list the program's own options, the offscreen hint among them.
        for (const char* option :
             {"-C DIR", "--screenshot FILE", "-platform offscreen", "--help", "--version"}) {
            EXPECT_NE(text.find(option), std::string::npos) << option << " missing from\n" << text;
        }
    }
    {
        ChildProcess version({CHRONOLY_PATH, "--version"}, noDisplay);
        const std::string text = version.readAll(std::chrono::seconds(20));
        const int status = version.wait();
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_TRUE(text.starts_with("chronoly ")) << text;
    }
    TempDirectory data("chronoly-nodisplay");
    ASSERT_FALSE(data.path().empty());
    // No -platform option is given here, so the display check decides the start.
    ChildProcess chronoly({CHRONOLY_PATH, "-C", data.path()}, noDisplay);
    const std::string text = chronoly.readAll(std::chrono::seconds(20));
    const int status = chronoly.wait();
    // WTERMSIG is read only when the assert fails, which is when the child did not exit normally.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    // Status 1, and the text below must be the whole output, with nothing of Qt's.
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(text,
              "chronoly: no display found (DISPLAY is not set); to run without a display: "
              "chronoly -platform offscreen\n");
    // No SM.KDB shows the check came before any record file was made.
    EXPECT_FALSE(fs::exists(data.file("SM.KDB"))) << "nothing was started";
}

TEST(EndToEnd, AFolderThatCannotBeEnteredIsAStartFailure) {
    // A -C folder that does not exist ends the run with status 1.
    ChildProcess chronoly({CHRONOLY_PATH, "-C", "/nonexistent/chronoly", "-platform", "offscreen"});
    const int status = chronoly.wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace
}  // namespace chronoly
