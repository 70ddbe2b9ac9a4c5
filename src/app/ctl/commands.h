#pragma once
// The commands of chronolyctl. Each is one function in a file of its own,
// registered with its usage and help in the command table.

#include <ostream>
#include <span>
#include <string_view>

#include "app/ctl/command_line.h"

namespace chronoly::ctl {

int runCheck(const CommandLine& line, std::ostream& out, std::ostream& err);
int runDump(const CommandLine& line, std::ostream& out, std::ostream& err);
int runHelp(const CommandLine& line, std::ostream& out, std::ostream& err);

// Every command, in the order the help lists them.
std::span<const CommandSpec> commandTable();
const CommandSpec* findCommand(std::string_view name);

}  // namespace chronoly::ctl
