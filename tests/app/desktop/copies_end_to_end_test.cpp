// Three copies of the desktop program on one folder, as a user who starts
// Chronoly twice (or on two machines) has them: every task due is
// performed by one of them, once, and recorded once.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <memory>
#include <thread>

#include "store/file/file_check.h"
#include "store/file/file_io.h"
#include "support/shared_folder_runs.h"
#include "support/temp_directory.h"

namespace chronoly {
namespace {

using testing_support::ChildProcess;
using testing_support::TempDirectory;

TEST(Copies, ThreeDesktopProgramsPerformEachTaskOnce) {
    constexpr int kTasks = 9;
    TempDirectory dir("chronoly-three");
    ASSERT_FALSE(dir.path().empty());
    const std::string log = dir.file("performed.txt");
    const std::time_t start = std::time(nullptr) + 3;
    for (int n = 1; n <= kTasks; ++n) {
        std::vector<std::string> args =
            testing_support::numberedTaskArguments(n, start + n % 3, log);
        if (n % 3 == 0) {
            args.insert(args.end(),
                        {"--schedule", "Custom", "--every", "1", "--unit", "minute(s)"});
        } else {
            args.insert(args.end(), {"--schedule", "Once"});
        }
        ASSERT_EQ(testing_support::runChronolyctl(CHRONOLYCTL_PATH, dir.path(), args), 0);
    }
    std::vector<std::unique_ptr<ChildProcess>> copies;
    for (int i = 0; i < 3; ++i) {
        copies.push_back(std::make_unique<ChildProcess>(
            std::vector<std::string>{CHRONOLY_PATH, "-C", dir.path(), "-platform", "offscreen"}));
    }
    // A pass every 2.5 seconds performs at most one task in each copy.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    while (std::ssize(testing_support::numbersIn(log)) < kTasks &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    // Two more passes of every copy, in which nothing may come again.
    std::this_thread::sleep_for(std::chrono::seconds(5));
    for (auto& copy : copies) copy->signal(SIGTERM);
    for (auto& copy : copies) copy->wait();

    const auto performed = testing_support::numbersIn(log);
    const auto recorded = testing_support::historyOfNumberedTasks(CHRONOLYCTL_PATH, dir.path());
    for (int n = 1; n <= kTasks; ++n) {
        SCOPED_TRACE("task " + std::to_string(n));
        EXPECT_EQ(performed.count(n) ? performed.at(n) : 0, 1);
        EXPECT_EQ(recorded.count(n) ? recorded.at(n) : 0, 1);
    }
    const CheckReport report = checkRecordFile(realFileSystem(), dir.file("SM.KDB"));
    EXPECT_EQ(report.faults, std::vector<std::string>{});
}

}  // namespace
}  // namespace chronoly
