#pragma once
// chronolyctl as a function, so that tests run it in process:
//
//   chronolyctl [-C DIR]... COMMAND [ARGUMENTS]
//
// `-C DIR` changes the working directory of this process before the command
// runs (the commands work on the record files of the current directory).
// The exit code is 0 on success, 1 when the command failed, 2 for a usage
// error; what a command prints goes to `out`, what went wrong to `err`.

#include <ostream>
#include <span>
#include <string>

#include "app/ctl/command_line.h"
#include "runtime/clock.h"

namespace chronoly::ctl {

// `args` are the arguments after the program name. "Now" is the system's
// local time, or `clock`'s.
int runChronolyctl(std::span<const std::string> args, std::ostream& out, std::ostream& err);
int runChronolyctl(std::span<const std::string> args, const Clock& clock, std::ostream& out,
                   std::ostream& err);

// The program's usage and command list, and one command's help.
void printOverview(std::ostream& out);
void printCommandHelp(const CommandInfo& command, std::ostream& out);

}  // namespace chronoly::ctl
