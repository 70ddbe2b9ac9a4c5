// Several copies of the scheduler on one folder, as real processes: each
// occurrence is performed by exactly one of them and recorded once, a
// question is asked by one copy only, and a copy killed or stopped at any
// point of a pass leaves the others going and nothing performed twice.
// The copies run the real engine with a fast timer (scheduler_copy), so
// that every scenario can run several times in a few seconds.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <ctime>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "store/file/file_check.h"
#include "store/file/file_io.h"
#include "support/child_process.h"
#include "support/shared_folder_runs.h"
#include "support/temp_directory.h"

namespace chronoly {
namespace {

using testing_support::ChildProcess;
using testing_support::TempDirectory;
using Clock = std::chrono::steady_clock;

constexpr int kTasks = 20;

int chronolyctl(const std::string& dir, std::vector<std::string> args, std::string* out = nullptr) {
    return testing_support::runChronolyctl(CHRONOLYCTL_PATH, dir, std::move(args), out);
}

struct Scenario {
    const char* name;
    int copies;
    // The crash asked of the first copy, and whether it is killed from
    // outside half way.
    const char* crash;
    bool killHalfWay;
};

class SharingProcessTest : public testing::TestWithParam<Scenario> {
protected:
    void SetUp() override { ::signal(SIGPIPE, SIG_IGN); }

    // Twenty "Run Program" tasks that come due within the next few
    // seconds, each appending its number to performed.txt: every fifth
    // asks first, every fourth repeats every minute.
    void addTasks(const TempDirectory& dir) {
        const std::time_t start = std::time(nullptr) + 1;
        for (int n = 1; n <= kTasks; ++n) {
            const std::time_t due = start + n % 3;
            std::vector<std::string> args =
                testing_support::numberedTaskArguments(n, due, dir.file("performed.txt"));
            if (n % 4 == 0) {
                args.insert(args.end(),
                            {"--schedule", "Custom", "--every", "1", "--unit", "minute(s)"});
            } else {
                args.insert(args.end(), {"--schedule", "Once"});
            }
            if (n % 5 == 0) args.push_back("--ask-first");
            ASSERT_EQ(chronolyctl(dir.path(), args), 0);
        }
    }

    static std::map<int, int> performed(const TempDirectory& dir) {
        return testing_support::numbersIn(dir.file("performed.txt"));
    }
    static std::map<int, int> history(const TempDirectory& dir) {
        return testing_support::historyOfNumberedTasks(CHRONOLYCTL_PATH, dir.path());
    }
};

TEST_P(SharingProcessTest, EachOccurrenceIsPerformedAndRecordedOnce) {
    const Scenario scenario = GetParam();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempDirectory dir("chronoly-copies");
        ASSERT_FALSE(dir.path().empty());
        addTasks(dir);
        if (HasFatalFailure()) return;

        std::vector<std::unique_ptr<ChildProcess>> copies;
        for (int i = 0; i < scenario.copies; ++i) {
            std::vector<std::string> argv{SCHEDULER_COPY_PATH, dir.path(), "100"};
            if (i == 0 && *scenario.crash) argv.emplace_back(scenario.crash);
            copies.push_back(std::make_unique<ChildProcess>(argv, true));
        }
        // Every question is answered Yes, a few timer ticks after it came;
        // each is asked once unless its copy died while asking.
        std::map<std::string, int> asked;
        std::vector<std::pair<ChildProcess*, Clock::time_point>> toAnswer;
        std::set<ChildProcess*> ended;
        bool killed = false;
        const auto deadline = Clock::now() + std::chrono::seconds(25);
        while (Clock::now() < deadline) {
            for (auto& copy : copies) {
                if (ended.count(copy.get())) continue;
                while (auto line = copy->readLine(std::chrono::milliseconds(5))) {
                    if (line->rfind("ask ", 0) == 0) {
                        ++asked[line->substr(4)];
                        toAnswer.emplace_back(copy.get(),
                                              Clock::now() + std::chrono::milliseconds(400));
                    }
                }
            }
            for (auto it = toAnswer.begin(); it != toAnswer.end();) {
                if (Clock::now() < it->second) {
                    ++it;
                    continue;
                }
                it->first->writeLine("yes");
                it = toAnswer.erase(it);
            }
            const auto done = performed(dir);
            if (scenario.killHalfWay && !killed && done.size() >= kTasks / 2) {
                copies[0]->signal(SIGKILL);
                copies[0]->wait();
                ended.insert(copies[0].get());
                killed = true;
            }
            if (std::ssize(done) >= kTasks - 1 && std::ssize(history(dir)) == kTasks) break;
        }
        // Time for a copy that would perform something again to do so.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        for (auto& copy : copies) copy->signal(SIGKILL);
        for (auto& copy : copies) copy->wait();

        const auto done = performed(dir);
        const auto recorded = history(dir);
        int missing = 0;
        for (int n = 1; n <= kTasks; ++n) {
            SCOPED_TRACE("task " + std::to_string(n));
            EXPECT_EQ(recorded.count(n) ? recorded.at(n) : 0, 1) << "history records";
            const int times = done.count(n) ? done.at(n) : 0;
            EXPECT_LE(times, 1) << "performed twice";
            missing += times == 0;
        }
        // Only a copy that dies between recording an occurrence and
        // performing it leaves it unperformed, and there is one such death.
        const bool crashes = *scenario.crash || scenario.killHalfWay;
        EXPECT_LE(missing, crashes ? 1 : 0);
        if (!crashes) {
            for (const auto& [question, times] : asked) {
                EXPECT_EQ(times, 1) << question << " asked by more than one copy";
            }
            EXPECT_EQ(std::ssize(asked), kTasks / 5);
        }
        const CheckReport report = checkRecordFile(realFileSystem(), dir.file("SM.KDB"));
        EXPECT_EQ(report.faults, std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Copies, SharingProcessTest,
    testing::Values(Scenario{"TwoCopies", 2, "", false}, Scenario{"ThreeCopies", 3, "", false},
                    Scenario{"OneOfThreeKilledHalfWay", 3, "", true},
                    Scenario{"OneDiesWhileAsking", 2, "die-asking", false},
                    Scenario{"OneDiesBeforePerforming", 2, "die-before-performing", false},
                    Scenario{"OneDiesAfterPerforming", 2, "die-after-performing", false},
                    Scenario{"OneStopsWhileAsking", 2, "stop-asking", false}),
    [](const testing::TestParamInfo<Scenario>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace chronoly
