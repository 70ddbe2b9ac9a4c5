/*
 * Runs chronolyctl from its argument list. The program options before the command are read first;
 * then the command is found in the command table, its own arguments are parsed, and only then is
 * the working directory changed and the command run. Usage errors write the synopsis to err and
 * return kUsage before anything touches the process. Every path that prints to out ends in
 * finished, which turns output that could not be written into a failure. printOverview and
 * printCommandHelp build their rows from kProgramOptions, the command table and each command's
 * options.
 */
#include "app/ctl/ctl.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "app/ctl/commands.h"
#include "runtime/help_rows.h"
#include "runtime/xdg_folders.h"

namespace chronoly::ctl {

namespace {

// With a value name "-C" and "DIR" give "-C DIR"; with an empty one "--user" stays "--user".
std::string optionName(const OptionInfo& option) {
    return option.valueName.empty()
               ? std::string(option.name)
               : std::string(option.name) + " " + std::string(option.valueName);
}

// Used only before a command is known, so the hint points to the program's help, not a command's.
int programUsageError(std::string_view problem, std::ostream& err) {
    err << kProgramName << ": " << problem << '\n'
        << "usage: " << kProgramName << ' ' << kSynopsis << '\n'
        << "Run '" << kProgramName << " --help' for the list of commands.\n";
    return exit_code::kUsage;
}

// A command that printed everything but whose output never arrived (a full
// disk, a closed pipe) has not succeeded.
int finished(int code, std::ostream& out, std::ostream& err) {
    out.flush();
    if (out) return code;
    err << kProgramName << ": cannot write the output\n";
    // A command's own failure code is kept; only a success becomes kFailure.
    return code == exit_code::kSuccess ? exit_code::kFailure : code;
}

}  // namespace

void printOverview(std::ostream& out) {
    out << "usage: " << kProgramName << ' ' << kSynopsis << "\n"
        << "\n"
        << kProgramDescription << "\n"
        << "\n"
        << "Options:\n";
    std::vector<std::string> names;
    for (const OptionInfo& option : kProgramOptions) names.push_back(optionName(option));
    std::vector<HelpRow> options;
    // Names and options are paired index for index.
    for (std::size_t i = 0; i < names.size(); ++i)
        options.push_back({names[i], kProgramOptions[i].help});
    printHelpRows(out, options);
    out << "\nCommands:\n";
    std::vector<HelpRow> rows;
    for (const CommandInfo& command : commandTable())
        rows.push_back({command.name, command.summary});
    printHelpRows(out, rows);
    out << "\nRun '" << kProgramName << " COMMAND --help' for the help of one command.\n";
}

void printCommandHelp(const CommandInfo& command, std::ostream& out) {
    out << usageLine(command) << "\n\n" << command.help << "\n\nOptions:\n";
    std::vector<std::string> names;
    for (const OptionInfo& option : command.options) names.push_back(optionName(option));
    std::vector<HelpRow> rows;
    for (std::size_t i = 0; i < names.size(); ++i)
        rows.push_back({names[i], command.options[i].help});
    rows.push_back({"--help", "show this help"});
    printHelpRows(out, rows);
}

int runChronolyctl(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    const SystemClock clock;
    return runChronolyctl(args, clock, out, err);
}

int runChronolyctl(std::span<const std::string> args, const Clock& clock, std::ostream& out,
                   std::ostream& err) {
    // No arguments at all shows the overview and succeeds instead of being a usage error.
    if (args.empty()) {
        printOverview(out);
        return finished(exit_code::kSuccess, out, err);
    }
    std::vector<std::string> directories;
    bool user = false;
    std::size_t next = 0;
    // Options count only before the command name; the loop stops at the first other argument,
    // leaving next on it. "--user --help" prints the overview without preparing any folder.
    for (; next < args.size(); ++next) {
        const std::string& arg = args[next];
        if (arg == "--help") {
            printOverview(out);
            return finished(exit_code::kSuccess, out, err);
        }
        if (arg == "--user") {
            user = true;
        } else if (arg == "-C") {
            if (next + 1 == args.size())
                return programUsageError("option -C needs a directory", err);
            directories.push_back(args[++next]);
        } else if (arg.size() > 1 && arg.front() == '-') {
            return programUsageError("unknown option '" + arg + "'", err);
        } else {
            break;
        }
    }
    // For example "--user" or "-C dir" alone.
    if (next == args.size()) return programUsageError("no command given", err);

    const CommandInfo* command = findCommand(args[next]);
    if (command == nullptr) return programUsageError("unknown command '" + args[next] + "'", err);
    CommandLine line;
    // Everything after the command name belongs to the command, even arguments that look like
    // program options.
    const std::string problem = parseCommandArguments(*command, args.subspan(next + 1), &line);
    if (!problem.empty()) return usageError(*command, problem, err);
    if (line.helpWanted) {
        printCommandHelp(*command, out);
        return finished(exit_code::kSuccess, out, err);
    }

    // Only now, so that a usage error leaves the process where it was.
    if (user) {
        const PreparedFolder folder = preparedUserDataDirectory();
        if (!folder.error.empty()) {
            err << kProgramName << ": " << folder.error << '\n';
            return exit_code::kFailure;
        }
        // Put first whatever the order on the line, so "-C a --user" still changes to the user
        // folder and then to a inside it.
        directories.insert(directories.begin(), folder.path.string());
    }
    // Each change is relative to the previous one, and a failure returns before the command runs.
    for (const std::string& directory : directories) {
        if (::chdir(directory.c_str()) != 0) {
            err << kProgramName << ": cannot change to directory " << directory << ": "
                << std::strerror(errno) << '\n';
            return exit_code::kFailure;
        }
    }
    return finished(command->run(line, clock, out, err), out, err);
}

}  // namespace chronoly::ctl
