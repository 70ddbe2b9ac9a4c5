#pragma once
// chronolyctl as a function, so that tests run it in process:
//
//   chronolyctl [--user] [-C DIR]... COMMAND [ARGUMENTS]
//
// `--user` works in the folder the desktop program's menu entry starts it
// on ($XDG_DATA_HOME/chronoly), creating it when missing. `-C DIR` changes the working directory of
// this process before the command runs (the commands work on the record files of the current
// directory). The exit code is 0 on success, 1 when the command failed, 2 for a usage error; what a
// command prints goes to `out`, what went wrong to `err`.

#include <array>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "app/ctl/command_line.h"
#include "runtime/clock.h"

namespace chronoly::ctl {

// `args` are the arguments after the program name. "Now" is the system's
// local time, or `clock`'s.
int runChronolyctl(std::span<const std::string> args, std::ostream& out, std::ostream& err);
int runChronolyctl(std::span<const std::string> args, const Clock& clock, std::ostream& out,
                   std::ostream& err);

// What --help says of the program as a whole; the manual page says the same.
inline constexpr std::string_view kSynopsis = "[--user] [-C DIR]... COMMAND [ARGUMENTS]";
inline constexpr std::string_view kProgramSummary = "inspect and change Chronoly's schedule";
inline constexpr std::string_view kProgramDescription =
    "Works on the record files (.KDB) of the current directory, or with --user\n"
    "on those of the folder Chronoly uses when started from the menu.";
inline constexpr std::array<OptionInfo, 3> kProgramOptions = {{
    {"--user", "", "work where the menu's Chronoly does: $XDG_DATA_HOME/chronoly"},
    {"-C", "DIR", "change to directory DIR first (after --user: relative to it)"},
    {"--help", "", "show this help"},
}};

// The program's usage and command list, and one command's help.
void printOverview(std::ostream& out);
void printCommandHelp(const CommandInfo& command, std::ostream& out);

}  // namespace chronoly::ctl
