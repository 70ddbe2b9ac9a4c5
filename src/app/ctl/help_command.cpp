/*
 * Prints the program overview when no operand is given and one command's help when a command is
 * named; an unknown name is a usage error of help itself.
 */
#include "app/ctl/commands.h"
#include "app/ctl/ctl.h"

namespace chronoly::ctl {

int runHelp(const CommandLine& line, const Clock& /*clock*/, std::ostream& out, std::ostream& err) {
    const std::optional<std::string> name = line.operand(0);
    if (!name) {
        printOverview(out);
        return exit_code::kSuccess;
    }
    const CommandInfo* command = findCommand(*name);
    if (command == nullptr) {
        return usageError(*line.command, "unknown command '" + *name + "'", err);
    }
    printCommandHelp(*command, out);
    return exit_code::kSuccess;
}

}  // namespace chronoly::ctl
