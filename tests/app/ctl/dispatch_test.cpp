/*
 * Runs chronolyctl in process through runCtl and checks how it dispatches. Usage errors exit 2
 * with a message and a usage text on stderr, help exits 0 on stdout, and a failing -C exits 1. The
 * working directory stays as it was unless the arguments were accepted and the directory could be
 * entered. The help tests walk commandTable, so each command and option listed there is covered
 * without new cases. Tests that enter a directory put the process back with
 * std::filesystem::current_path, since runCtl leaves it in the folder chronolyctl entered.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "app/ctl/commands.h"
#include "app/ctl/ctl_test_support.h"
#include "runtime/xdg_folders.h"

namespace chronoly::ctl::testing {
namespace {

// The usage that follows a top-level error; an error inside a command is followed by that
// command's own one-line usage instead, as the cases below show.
const std::string kProgramUsage =
    "usage: chronolyctl [--user] [-C DIR]... COMMAND [ARGUMENTS]\n"
    "Run 'chronolyctl --help' for the list of commands.\n";

// Empty when getcwd fails, so two failing calls would compare equal.
std::string currentDirectory() {
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) != nullptr ? buffer : "";
}

TEST(ChronolyctlDispatch, UsageErrorsExitTwoWithTheUsageOnStderr) {
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // Each case must exit 2 with stdout empty and stderr matching exactly; 'dump --json' alone
    // reports a missing FILE, so the option is never taken for the file name.
    const Case cases[] = {
        {{"-C", "/"}, "chronolyctl: no command given\n" + kProgramUsage},
        {{"-C"}, "chronolyctl: option -C needs a directory\n" + kProgramUsage},
        {{"frobnicate"}, "chronolyctl: unknown command 'frobnicate'\n" + kProgramUsage},
        {{"--frobnicate", "check", "F"},
         "chronolyctl: unknown option '--frobnicate'\n" + kProgramUsage},
        {{"check"}, "chronolyctl check: missing FILE\nusage: chronolyctl check FILE\n"},
        {{"check", "F", "G"},
         "chronolyctl check: unexpected argument 'G'\nusage: chronolyctl check FILE\n"},
        {{"check", "-x", "F"},
         "chronolyctl check: unknown option '-x'\nusage: chronolyctl check FILE\n"},
        {{"dump", "--json"},
         "chronolyctl dump: missing FILE\nusage: chronolyctl dump FILE [TABLE] [--json]\n"},
        {{"dump", "F", "--xml"},
         "chronolyctl dump: unknown option '--xml'\nusage: chronolyctl dump FILE [TABLE] "
         "[--json]\n"},
        {{"dump", "--json=yes", "F"},
         "chronolyctl dump: option --json takes no value\n"
         "usage: chronolyctl dump FILE [TABLE] [--json]\n"},
        {{"dump", "F", "T", "U"},
         "chronolyctl dump: unexpected argument 'U'\nusage: chronolyctl dump FILE [TABLE] "
         "[--json]\n"},
        {{"help", "frobnicate"},
         "chronolyctl help: unknown command 'frobnicate'\nusage: chronolyctl help [COMMAND]\n"},
    };
    // Taken before the loop: the first case carries '-C /', so a directory change made before the
    // command was checked would show here.
    const std::string before = currentDirectory();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const RunResult r = runCtl(c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
    }
    EXPECT_EQ(currentDirectory(), before);  // -C waits until the arguments are known good
}

TEST(ChronolyctlDispatch, HelpGoesToStdoutAndSucceeds) {
    struct Case {
        std::vector<std::string> args;
        std::string firstLine;
    };
    // A vector, because one case per command and per way of asking for its help is appended below.
    std::vector<Case> cases = {
        {{}, "usage: chronolyctl [--user] [-C DIR]... COMMAND [ARGUMENTS]"},
        {{"--help"}, "usage: chronolyctl [--user] [-C DIR]... COMMAND [ARGUMENTS]"},
        {{"-C", "/nonexistent", "--help"},
         "usage: chronolyctl [--user] [-C DIR]... COMMAND [ARGUMENTS]"},
        {{"help"}, "usage: chronolyctl [--user] [-C DIR]... COMMAND [ARGUMENTS]"},
        // Help wins over arguments that would be wrong.
        {{"dump", "--xml", "--help"}, "usage: chronolyctl dump FILE [TABLE] [--json]"},
        {{"check", "A", "B", "--help"}, "usage: chronolyctl check FILE"},
    };
    // For each command, both 'NAME --help' and 'help NAME' must print 'usage: chronolyctl NAME
    // SYNOPSIS' as the first line.
    for (const CommandInfo& command : commandTable()) {
        const std::string usage =
            "usage: chronolyctl " + std::string(command.name) + " " + std::string(command.synopsis);
        cases.push_back({{std::string(command.name), "--help"}, usage});
        cases.push_back({{"help", std::string(command.name)}, usage});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const RunResult r = runCtl(c.args);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.err, "");
        // When the output holds no line break, find gives npos and the whole output is compared.
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')), c.firstLine);
        EXPECT_EQ(r.out.back(), '\n');
    }
}

TEST(ChronolyctlDispatch, OverviewListsEveryCommandAndEachHelpItsOptions) {
    const std::string overview = runCtl({"--help"}).out;
    for (const CommandInfo& command : commandTable()) {
        // A command must appear in the overview as an indented '  NAME ' line; each option must
        // start an indented line in the command's own help.
        EXPECT_NE(overview.find("\n  " + std::string(command.name) + " "), std::string::npos)
            << command.name;
        const std::string help = runCtl({std::string(command.name), "--help"}).out;
        for (const OptionInfo& option : command.options) {
            EXPECT_NE(help.find("\n  " + std::string(option.name)), std::string::npos)
                << command.name << " " << option.name;
        }
    }
}

TEST(ChronolyctlDispatch, DoubleDashEndsTheOptions) {
    // After '--', '--help' is a file name, so check runs and fails to open it; that report goes to
    // stdout with exit 1, unlike a usage error.
    const RunResult r = runCtl({"check", "--", "--help"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "Cannot open --help: File Not Found (2)\n");
    EXPECT_EQ(r.err, "");
}

TEST(ChronolyctlDispatch, DirectoryThatCannotBeEnteredIsAFailure) {
    const std::string before = currentDirectory();
    // A -C that cannot be entered is a run-time failure (exit 1), not a usage error, and the
    // directory stays as it was.
    const RunResult r = runCtl({"-C", "/nonexistent-chronolyctl", "check", "SM.KDB"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "chronolyctl: cannot change to directory /nonexistent-chronolyctl: No such file or "
              "directory\n");
    EXPECT_EQ(currentDirectory(), before);
}

// --user works where the menu's Chronoly does, made when missing; -C after
// it is relative to it.
TEST(ChronolyctlDispatch, UserWorksInTheDataFolderOfTheLauncher) {
    TempDirectory scratch("ctl-user");
    const std::string before = currentDirectory();
    // Saved for the restore at the end; an unset variable and an empty one are both restored as
    // unset.
    const std::string saved = std::string(environmentValue("XDG_DATA_HOME"));
    ::setenv("XDG_DATA_HOME", scratch.file("share").c_str(), 1);
    const std::string folder = scratch.file("share/chronoly");

    // The add runs while share/chronoly does not exist yet, so --user must create it before SM.KDB
    // can be written there.
    RunResult r = runCtl({"--user", "add", "--description", "Water the plants"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(folder + "/SM.KDB"));
    EXPECT_EQ(currentDirectory(), folder);
    // runCtl stays in the folder it entered; going back keeps the later steps relative to the
    // test's own directory.
    std::filesystem::current_path(before);

    std::filesystem::create_directories(folder + "/plans");
    // 'plans' is resolved against the data folder; the working directory shows it even though list
    // exits 1.
    r = runCtl({"--user", "-C", "plans", "list"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(currentDirectory(), folder + "/plans");
    std::filesystem::current_path(before);

    ::setenv("XDG_DATA_HOME", scratch.file("share/chronoly/SM.KDB").c_str(), 1);
    r = runCtl({"--user", "list"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("chronolyctl: cannot create "), std::string::npos) << r.err;
    EXPECT_EQ(currentDirectory(), before);

    if (saved.empty()) {
        ::unsetenv("XDG_DATA_HOME");
    } else {
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    }
}

}  // namespace
}  // namespace chronoly::ctl::testing
