/*
 * Runs the built chronolyctl program at CHRONOLYCTL_PATH as its own process and checks its exit
 * code, stdout and stderr, to show that main passes all three through. runProgram starts it with
 * posix_spawn and sends both streams into files in a scratch directory. It waits for the process
 * to end, then reads the files back. The cases run in order against one data directory, so a task
 * added by one process is seen by the next.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/ctl/ctl_test_support.h"

// Passed to posix_spawn so that the child gets this process's environment.
extern char** environ;

namespace chronoly::ctl::testing {
namespace {

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the built program with its stdout and stderr going to files of
// `scratch`.
RunResult runProgram(const std::vector<std::string>& args, const TempDirectory& scratch) {
    const std::string outPath = scratch.file("stdout");
    const std::string errPath = scratch.file("stderr");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptors 1 and 2 are opened in the child before the program starts. O_TRUNC clears what
    // the previous case wrote.
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    std::vector<std::string> argv = {CHRONOLYCTL_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    // posix_spawn takes non-const char pointers, so they point into argv's own strings. argv must
    // live until the spawn call has returned.
    for (std::string& arg : argv) pointers.push_back(arg.data());
    pointers.push_back(nullptr);

    RunResult result;
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, CHRONOLYCTL_PATH, &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << CHRONOLYCTL_PATH;
        return result;
    }
    int status = 0;
    // If the child ends by a signal, result.code keeps RunResult's default.
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.code = WEXITSTATUS(status);
    result.out = fileText(outPath);
    result.err = fileText(errPath);
    return result;
}

TEST(ChronolyctlBinary, MainHandsOverStreamsAndExitCode) {
    TempDirectory data;
    TempDirectory scratch;
    ASSERT_FALSE(data.path().empty());
    ASSERT_FALSE(scratch.path().empty());
    writeSampleFile(data.path());
    const std::string file = data.file("SM.KDB");
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string out;
        std::string err;
    };
    // The add's id 3 follows the sample file's highest task id. The next case's two run times
    // depend on that add: 09:00 on the 10th and on the day after. A usage error exits with code 2,
    // and an unopenable file exits with 1.
    const Case cases[] = {
        {{"check", file}, 0, "ok: 3 tables, 4 records\n", ""},
        // -C makes the file name relative to the data directory.
        {{"-C", data.path(), "dump", "SM.KDB", "categories"}, 0, "[Categories]\n", ""},
        {{"-C", data.path(), "check", "missing.KDB"},
         1,
         "Cannot open missing.KDB: File Not Found (2)\n",
         ""},
        {{"-C", data.path(), "dump", "missing.KDB"},
         1,
         "",
         "chronolyctl dump: missing.KDB: File Not Found (2)\n"},
        {{"dump"},
         2,
         "",
         "chronolyctl dump: missing FILE\nusage: chronolyctl dump FILE [TABLE] [--json]\n"},
        // A task added by one process is read back by the next.
        {{"-C", data.path(), "add", "--date", "2025-03-10", "--time", "09:00", "--description",
          "From a process"},
         0,
         "3\n",
         ""},
        {{"-C", data.path(), "next", "3", "-n", "2"},
         0,
         "2025-03-10  09:00:00  Monday\n2025-03-11  09:00:00  Tuesday\n",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const RunResult r = runProgram(c.args, scratch);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
}

}  // namespace
}  // namespace chronoly::ctl::testing
