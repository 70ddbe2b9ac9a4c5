#pragma once
// The commands of chronolyctl. Each is one function in a file of its own,
// registered with its usage and help in the command table.

#include <ostream>
#include <span>
#include <string_view>

#include "app/ctl/command_line.h"

namespace chronoly::ctl {

int runAdd(const CommandLine& line, const Clock& clock, std::ostream& out, std::ostream& err);
int runCheck(const CommandLine& line, const Clock& clock, std::ostream& out, std::ostream& err);
int runDump(const CommandLine& line, const Clock& clock, std::ostream& out, std::ostream& err);
int runExport(const CommandLine& line, const Clock& clock, std::ostream& out, std::ostream& err);
int runHelp(const CommandLine& line, const Clock& clock, std::ostream& out, std::ostream& err);
int runHistory(const CommandLine& line, const Clock& clock, std::ostream& out, std::ostream& err);
int runList(const CommandLine& line, const Clock& clock, std::ostream& out, std::ostream& err);
int runNext(const CommandLine& line, const Clock& clock, std::ostream& out, std::ostream& err);
int runReport(const CommandLine& line, const Clock& clock, std::ostream& out, std::ostream& err);
int runRemove(const CommandLine& line, const Clock& clock, std::ostream& out, std::ostream& err);
int runScript(const CommandLine& line, const Clock& clock, std::ostream& out, std::ostream& err);
int runShow(const CommandLine& line, const Clock& clock, std::ostream& out, std::ostream& err);

// Whether the argument after `next --after DATE` is its time.
bool continuesWithTime(std::string_view next);

// Every command, in the order the help lists them.
std::span<const CommandInfo> commandTable();
const CommandInfo* findCommand(std::string_view name);

}  // namespace chronoly::ctl
