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

inline constexpr std::string_view kUserOptionHelp =
    "work in the user's own folder, $XDG_DATA_HOME/chronoly (by default "
    "~/.local/share/chronoly), where Chronoly keeps its schedule when started from the "
    "applications menu or at log-in";

// The program's usage and command list, and one command's help.
void printOverview(std::ostream& out);
void printCommandHelp(const CommandInfo& command, std::ostream& out);

}  // namespace chronoly::ctl
