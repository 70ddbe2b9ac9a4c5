// A task's program started as the due-task pass and Run Now start it:
// through the script executor and the system's launcher, with a failure to
// start shown as its run code.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/task_program.h"
#include "fake_script_engine.h"
#include "platform/program_launcher.h"
#include "store/file/memory_file_system.h"
#include "store/layout/tables.h"
#include "support/scripted_prompter.h"
#include "support/temp_directory.h"

namespace chronoly {
namespace {

using testing_support::ScriptedPrompter;
using testing_support::TempDirectory;

// The executor as the scheduler reaches it.
class ExecutorLauncher final : public ProgramLauncher {
public:
    // Holds the executor by reference, so the executor must outlive this launcher; the test builds
    // both in the same scope for that reason.
    explicit ExecutorLauncher(ScriptExecutor& executor) : executor_(executor) {}
    // Passes the task ID, command and folder straight on, so the run code the test checks is
    // exactly the one the executor's runTaskProgram returns.
    Task<int> runTaskProgram(std::int32_t taskId, std::string command,
                             std::string directory) override {
        return executor_.runTaskProgram(taskId, std::move(command), std::move(directory));
    }

private:
    ScriptExecutor& executor_;
};

// Polls for up to ten seconds, every 20 milliseconds, because a started command runs on its own
// and may write its file after startTaskProgram has already returned.
bool appears(const std::string& path) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (std::filesystem::exists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST(TaskProgramStart, AProgramThatCannotStartIsReportedWithItsRunCode) {
    TempDirectory dir("chronoly-start");
    ASSERT_FALSE(dir.path().empty());
    // The folder name holds a blank, so the quoted case shows that the quotes keep the script's
    // path as one word.
    const std::string blanks = dir.file("a folder");
    std::filesystem::create_directory(blanks);
    // The script writes into the file named by its first argument; the quoted case passes
    // quoted.txt, relative to the working folder.
    std::ofstream(blanks + "/say hello") << "#!/bin/sh\necho hello > \"$1\"\n";
    ::chmod((blanks + "/say hello").c_str(), 0755);
    // It has a shebang line but mode 0644, so the missing execute bit is the only thing that can
    // stop it from starting.
    std::ofstream(dir.file("not-executable")) << "#!/bin/sh\n";
    ::chmod(dir.file("not-executable").c_str(), 0644);

    // Each case pairs a command and a working folder with the expected run code; an empty folder
    // is stored in the task's path exactly as given.
    struct Case {
        const char* what;
        std::string command;
        std::string folder;
        int code;            // 0: started
        std::string leaves;  // a file a started command makes
    };
    const Case cases[] = {
        {"missing program", "chronoly-no-such-program --now", "", 2, ""},
        {"missing program by path", dir.file("missing") + " x", "", 2, ""},
        {"a directory", dir.path() + " x", "", 5, ""},
        {"no execute bit", dir.file("not-executable"), "", 5, ""},
        {"a relative path in the folder", "./not-executable", dir.path(), 5, ""},
        {"missing folder", "true", dir.file("no-such-folder"), 3, ""},
        {"quoted path with blanks", "\"" + blanks + "/say hello\" quoted.txt", dir.path(), 0,
         "quoted.txt"},
        {"pipeline", "echo piped | tr a-z A-Z > piped.txt", dir.path(), 0, "piped.txt"},
        {"shell word first", "cd . && echo cd > cd.txt", dir.path(), 0, "cd.txt"},
        {"assignment first", "X=var; echo $X > var.txt", dir.path(), 0, "var.txt"},
    };
    MemoryFileSystem fs;
    RecordFileRegistry registry(fs);
    ScriptedPrompter prompter;
    RecordStore store(prompter, registry);
    SettableClock clock(Moment{dayCountOf(2026, 12, 12), timeValueOf(12, 0, 0, 0)});
    testing::FakeScriptEngine engine(store, clock);
    LinuxProgramLauncher system;
    ScriptExecutor executor({store, clock, system, engine.windows, engine.keys, engine.commands});
    ExecutorLauncher launcher(executor);
    // Every case reuses the one executor and prompter; clearing prompter.shown before each run
    // keeps one case's message from being counted in the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Record task(scheduleTable());
        task.setNumber(sch::Id, 7);
        task.setText(sch::Command, c.command);
        task.setText(sch::Path, c.folder);
        prompter.shown.clear();
        // runToCompletion drives the coroutine to its end; an empty optional means it did not
        // finish, which the next assertion rejects.
        const std::optional<int> code = runToCompletion(startTaskProgram(launcher, prompter, task));
        ASSERT_TRUE(code.has_value());
        if (c.code == 0) {
            // A started command has no fixed code, only one of at least 32, and it must show no
            // message at all.
            EXPECT_GE(*code, 32);
            EXPECT_TRUE(prompter.shown.empty());
            EXPECT_TRUE(appears(dir.file(c.leaves)));
        } else {
            EXPECT_EQ(*code, c.code);
            // A failure shows exactly one message, titled with the run code and naming the command
            // as the task stores it.
            ASSERT_EQ(prompter.shown.size(), 1u);
            EXPECT_EQ(prompter.shown[0],
                      plainMessage("Run code " + std::to_string(c.code),
                                   "Error Starting " + task.rawText(sch::Command)));
        }
    }
}

}  // namespace
}  // namespace chronoly
