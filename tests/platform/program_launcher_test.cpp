/*
 * Tests how LinuxProgramLauncher turns a stored command into arguments and starts it.
 * launchArguments sends a command that begins with START and a blank to the document opener and
 * everything else to the shell with -c. The start tests check that the program runs in the given
 * folder without moving ours, receives the command and folder byte for byte, is detached into its
 * own session with stdin on /dev/null, leaves no child behind, and maps each failure to a
 * launch_code value. Started programs run on their own, so the tests poll for files the programs
 * write. The last test forks so that closeInheritedDescriptors can be tried without disturbing the
 * test's own descriptors.
 */
#include "platform/program_launcher.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

#include "support/temp_directory.h"

namespace chronoly {
namespace {

using testing_support::TempDirectory;

namespace fs = std::filesystem;

struct ArgumentCase {
    std::string command;
    std::vector<std::string> expected;
};

TEST(LauncherArguments, ShellCommandsAndStartCommands) {
    // The first field is the shell, the second the opener.
    const LauncherOptions options{"/bin/sh", "xdg-open"};
    // START matches in any case. The rest of the line is trimmed, and one pair of surrounding
    // quotes is removed, so the opener gets a single argument even when it contains blanks.
    const ArgumentCase cases[] = {
        {"backup.sh --all > log.txt", {"/bin/sh", "-c", "backup.sh --all > log.txt"}},
        {"START report.pdf", {"xdg-open", "report.pdf"}},
        {"start My Letter.odt", {"xdg-open", "My Letter.odt"}},
        {"Start   \"/home/me/a b.txt\"  ", {"xdg-open", "/home/me/a b.txt"}},
        {"START https://example.org/", {"xdg-open", "https://example.org/"}},
        // Only START followed by a blank opens a document.
        {"STARTUP.sh", {"/bin/sh", "-c", "STARTUP.sh"}},
        {"restart now", {"/bin/sh", "-c", "restart now"}},
    };
    for (const ArgumentCase& c : cases) {
        EXPECT_EQ(launchArguments(c.command, options), c.expected) << c.command;
    }
}

// The contents of `path` once it exists and `done` (if given) too: the
// started program runs on its own, so the test waits for its traces.
std::optional<std::string> awaitFile(const std::string& path, const std::string& done = {}) {
    // Polls every 20 ms for up to 10 seconds. On timeout it gives nullopt, which makes the
    // comparison fail instead of hanging the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        // A file can exist before its writer has finished, so a separate done marker, when given,
        // must appear too.
        if (fs::exists(path) && (done.empty() || fs::exists(done))) {
            std::ifstream in(path);
            std::ostringstream text;
            text << in.rdbuf();
            return text.str();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
}

void writeScript(const std::string& path, const std::string& text, mode_t mode) {
    // The file is written and closed before chmod sets the mode; chmod's result is not checked.
    std::ofstream(path) << text;
    ::chmod(path.c_str(), mode);
}

class LauncherStart : public ::testing::Test {
protected:
    // An empty path means the temporary folder could not be made.
    void SetUp() override { ASSERT_FALSE(dir.path().empty()); }
    TempDirectory dir;
    TempDirectory elsewhere;
};

TEST_F(LauncherStart, RunsTheCommandInItsFolderAndLeavesOursAlone) {
    const fs::path before = fs::current_path();
    LinuxProgramLauncher launcher;
    // Writing to tmp.txt and then renaming makes where.txt appear only once it is complete, so
    // awaitFile never reads a partial line.
    EXPECT_EQ(launcher.start("pwd > tmp.txt && mv tmp.txt where.txt", dir.path()),
              launch_code::kStarted);
    EXPECT_EQ(fs::current_path(), before);
    EXPECT_EQ(awaitFile(dir.file("where.txt")), dir.path() + "\n");
}

// Any task may run any command as this user, so what reaches the shell is
// exactly what the user stored: blanks, quotes, $, ; and line breaks stay
// the shell's to read, in the command and in the folder's name alike.
TEST_F(LauncherStart, CommandAndFolderReachTheShellAsStored) {
    // The folder name has a double blank, single and double quotes, a dollar, a semicolon and a
    // line break, any of which would change the meaning if the launcher quoted or split it.
    const std::string folder = dir.file("odd  'q' \"d\" $HOME; x\nline");
    ASSERT_TRUE(fs::create_directory(folder));
    // Expected output: "a  b" keeps both blanks, '$HOME' stays literal, 'c;d' stays one word, and
    // basename of $PWD gives back the odd folder name. The line break runs the second printf as a
    // new command.
    const std::string command =
        "printf '%s|' \"a  b\" '$HOME' 'c;d' \"$(basename \"$PWD\")\" > out.tmp\n"
        "printf 'second\\n' >> out.tmp; mv out.tmp out.txt";
    LinuxProgramLauncher launcher;
    EXPECT_EQ(launcher.start(command, folder), launch_code::kStarted);
    EXPECT_EQ(awaitFile(folder + "/out.txt"),
              "a  b|$HOME|c;d|odd  'q' \"d\" $HOME; x\nline|second\n");
}

TEST_F(LauncherStart, WithoutAFolderTheProgramStartsInOurs) {
    const fs::path before = fs::current_path();
    // Our own working directory is moved and put back before any assertion, so a failure cannot
    // leave later tests in the wrong folder.
    fs::current_path(dir.path());
    LinuxProgramLauncher launcher;
    const int code = launcher.start("pwd > tmp.txt && mv tmp.txt where.txt", "");
    fs::current_path(before);
    EXPECT_EQ(code, launch_code::kStarted);
    EXPECT_EQ(awaitFile(dir.file("where.txt")), dir.path() + "\n");
}

TEST_F(LauncherStart, TheProgramIsDetachedReadsNothingAndLeavesNoChild) {
    LinuxProgramLauncher launcher;
    // Reading stdin ends at once: it is /dev/null, not the terminal.
    const std::string command =
        "cat > stdin.txt; cut -d' ' -f6 /proc/$$/stat > session.txt; touch done";
    ASSERT_EQ(launcher.start(command, dir.path()), launch_code::kStarted);
    EXPECT_EQ(awaitFile(dir.file("stdin.txt"), dir.file("done")), "");
    const auto session = awaitFile(dir.file("session.txt"));
    ASSERT_TRUE(session.has_value());
    // A session id different from ours shows the program was put in a new session.
    EXPECT_NE(std::stol(*session), static_cast<long>(::getsid(0)));
    // The process we forked has been reaped and the program is not ours.
    int status = 0;
    // With no children left, waitpid(-1, WNOHANG) fails with ECHILD. Any unreaped or still-owned
    // process would make it return 0 or a pid.
    EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(LauncherStart, StartOpensTheDocumentWithTheOpener) {
    // The opener lives outside dir, so only the launcher's opener option can find it. It writes
    // its argument count and first argument.
    const std::string opener = elsewhere.file("opener");
    writeScript(
        opener,
        "#!/bin/sh\nprintf '%s:%s' \"$#\" \"$1\" > opened.tmp && mv opened.tmp opened.txt\n", 0755);
    LinuxProgramLauncher launcher({"/bin/sh", opener});
    EXPECT_EQ(launcher.start("START \"My Letter.odt\"", dir.path()), launch_code::kStarted);
    // "1:" shows the quoted name arrived as one argument without its quotes.
    EXPECT_EQ(awaitFile(dir.file("opened.txt")), "1:My Letter.odt");
}

// Each case breaks one thing: a missing shell or opener gives kFileNotFound, both for a bare name
// searched on PATH and for a full path. A missing folder, or a folder that is a regular file,
// gives kPathNotFound. A shell without execute permission gives kAccessDenied, and an executable
// file that is no runnable program gives kBadFormat.
TEST_F(LauncherStart, FailuresGiveCodesBelow32) {
    const std::string notExecutable = elsewhere.file("not-executable");
    writeScript(notExecutable, "#!/bin/sh\n", 0644);
    const std::string noProgram = elsewhere.file("no-program");
    // The explicit length keeps all 10 bytes, so the file holds content that cannot be run.
    writeScript(noProgram, std::string("\x01\x02\x03garbage", 10), 0755);
    struct Case {
        const char* what;
        LauncherOptions options;
        std::string command;
        std::string directory;
        int code;
    };
    const Case cases[] = {
        {"missing shell", {"/nonexistent/sh", "xdg-open"}, "true", "", launch_code::kFileNotFound},
        {"missing folder", {}, "true", dir.file("missing"), launch_code::kPathNotFound},
        {"folder is a file", {}, "true", notExecutable, launch_code::kPathNotFound},
        {"shell not executable",
         {notExecutable, "xdg-open"},
         "true",
         "",
         launch_code::kAccessDenied},
        {"shell no program", {noProgram, "xdg-open"}, "true", "", launch_code::kBadFormat},
        {"opener not in PATH",
         {"/bin/sh", "chronoly-no-such-opener"},
         "START a.txt",
         "",
         launch_code::kFileNotFound},
        {"missing opener",
         {"/bin/sh", "/nonexistent/xdg-open"},
         "START a.txt",
         "",
         launch_code::kFileNotFound},
    };
    for (const Case& c : cases) {
        LinuxProgramLauncher launcher(c.options);
        EXPECT_EQ(launcher.start(c.command, c.directory), c.code) << c.what;
    }
    int status = 0;
    // Failed starts must also reap whatever they forked.
    EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1) << "a failed start leaves no child either";
}

// Runs `body` in a child process and gives whether it returned true there:
// what it does to descriptors must not touch the test's own.
bool inChild(const std::function<bool()>& body) {
    // The child leaves with _exit, so it skips exit handlers and gtest's cleanup, which belong to
    // the parent.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(body() ? 0 : 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that crashes or exits non-zero both count as false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Same signature as CloseRangeCall; always failing forces closeInheritedDescriptors onto the path
// it uses when close_range cannot help.
int failingCloseRange(unsigned, unsigned, int) {
    errno = EINVAL;  // a kernel without CLOSE_RANGE_CLOEXEC
    return -1;
}

TEST(InheritedDescriptors, NoneButTheReportPipeOutlivesTheExec) {
    struct Case {
        const char* what;
        CloseRangeCall closeRange;
    };
    const Case cases[] = {{"close_range", systemCloseRange},
                          {"close_range failing", failingCloseRange}};
    // Both the real close_range and the failing one must give the same result.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(inChild([&c] {
            const int inherited = ::open("/dev/null", O_RDONLY);
            const int report = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            closeInheritedDescriptors(report, 1024, c.closeRange);
            // Gone, or going at the exec.
            const int flags = ::fcntl(inherited, F_GETFD);
            const bool inheritedGoes = flags == -1 || (flags & FD_CLOEXEC);
            // inherited above 2 confirms the test descriptor is not a standard stream. The report
            // descriptor must still be open, because it is the one kept across the exec.
            return inherited > 2 && inheritedGoes && ::fcntl(report, F_GETFD) != -1;
        }));
    }
}

}  // namespace
}  // namespace chronoly
