// Copies of the desktop program started at the same moment on one folder:
// whichever creates a file or a table first, the others open it, and every
// copy comes up without a message. And a copy started while another program
// holds the file: it waits, says so, and comes up.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "store/file/file_check.h"
#include "store/file/file_io.h"
#include "support/child_process.h"
#include "support/program_runs.h"
#include "support/temp_directory.h"

namespace chronoly {
namespace {

using testing_support::ChildProcess;
using testing_support::TempDirectory;

struct Folder {
    const char* name;
    bool scheduleOnly;  // SM.KDB holds the Schedule table and nothing else
};

class StartUpRaceTest : public testing::TestWithParam<Folder> {};

TEST_P(StartUpRaceTest, EveryCopyComesUpWithoutAMessage) {
    for (const int copies : {2, 3, 5}) {
        SCOPED_TRACE(std::to_string(copies) + " copies");
        TempDirectory dir("chronoly-race");
        ASSERT_FALSE(dir.path().empty());
        if (GetParam().scheduleOnly) {
            // chronolyctl makes the file with the table it needs, no more.
            ASSERT_TRUE(testing_support::firstLineOfRun(
                {CHRONOLYCTL_PATH, "-C", dir.path(), "add", "--type", "None", "--description",
                 "nothing", "--schedule", "Once", "--date", "2030-01-01"}));
        }
        // Each copy that comes up saves a picture of its frame and ends;
        // one that stops at a message never does.
        std::vector<std::unique_ptr<ChildProcess>> programs;
        for (int i = 0; i < copies; ++i) {
            programs.push_back(std::make_unique<ChildProcess>(std::vector<std::string>{
                CHRONOLY_PATH, "-C", dir.path(), "-platform", "offscreen", "--screenshot",
                dir.file("frame" + std::to_string(i) + ".png")}));
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
        for (int i = 0; i < copies; ++i) {
            const std::string picture = dir.file("frame" + std::to_string(i) + ".png");
            while (!std::filesystem::exists(picture) &&
                   std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            const bool cameUp = std::filesystem::exists(picture);
            EXPECT_TRUE(cameUp) << "copy " << i << " did not come up";
            if (!cameUp) programs[i]->signal(SIGKILL);
            const int status = programs[i]->wait();
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        for (const char* file : {"SM.KDB", "TagFile_.KDB"}) {
            const CheckReport report = checkRecordFile(realFileSystem(), dir.file(file));
            EXPECT_EQ(report.faults, std::vector<std::string>{}) << file;
        }
    }
}

// Another program holds SM.KDB locked past the open's own waits (2 s, then
// 10 s after "Recover=10"): the desktop program says it waits (headless, on
// stderr), and comes up once the file is free.
TEST(StartUpWhileLocked, TheProgramWaitsForTheHolderSaysSoAndComesUp) {
    TempDirectory dir("chronoly-held");
    ASSERT_FALSE(dir.path().empty());
    ASSERT_TRUE(testing_support::firstLineOfRun({CHRONOLYCTL_PATH, "-C", dir.path(), "add",
                                                 "--type", "None", "--description", "nothing",
                                                 "--schedule", "Once", "--date", "2030-01-01"}));
    constexpr int kHoldSeconds = 15;
    ChildProcess holder(
        {RECORD_FILE_WORKER, "hold-lock", dir.path(), std::to_string(kHoldSeconds)});
    ASSERT_EQ(holder.readLine(std::chrono::seconds(20)).value_or(""), "locked");
    const auto locked = std::chrono::steady_clock::now();

    testing_support::ChildOptions withStderr;
    withStderr.readStderr = true;
    const std::string picture = dir.file("frame.png");
    ChildProcess program(
        {CHRONOLY_PATH, "-C", dir.path(), "-platform", "offscreen", "--screenshot", picture},
        withStderr);
    bool said = false;
    while (auto line = program.readLine(std::chrono::seconds(10))) {
        if (line->find("chronoly: Waiting for SM.KDB, which another program holds locked") == 0) {
            said = true;
            break;
        }
    }
    EXPECT_TRUE(said);
    EXPECT_LT(std::chrono::steady_clock::now() - locked, std::chrono::seconds(kHoldSeconds));
    EXPECT_FALSE(std::filesystem::exists(picture)) << "not up while the file is held";
    EXPECT_EQ(holder.readLine(std::chrono::seconds(kHoldSeconds + 10)).value_or(""), "released");
    holder.wait();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(picture) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(std::filesystem::exists(picture)) << "came up once the file was free";
    if (!std::filesystem::exists(picture)) program.signal(SIGKILL);
    const int status = program.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(checkRecordFile(realFileSystem(), dir.file("SM.KDB")).sound());
}

INSTANTIATE_TEST_SUITE_P(Folders, StartUpRaceTest,
                         testing::Values(Folder{"Empty", false}, Folder{"ScheduleOnly", true}),
                         [](const testing::TestParamInfo<Folder>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
}  // namespace chronoly
