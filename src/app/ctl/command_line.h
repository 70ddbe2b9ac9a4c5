#pragma once
// How chronolyctl describes its commands and reads their arguments.
//
// Every command is one entry of the command table (command_table.cpp): its
// name, usage, help and options, and the function that runs it. The
// function gets the arguments already checked against the entry, so it never
// parses argv itself and every command treats options, `--` and `--help`
// alike.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/clock.h"

namespace chronoly::ctl {

namespace exit_code {
inline constexpr int kSuccess = 0;
inline constexpr int kFailure = 1;  // the command ran and failed; stderr says why
inline constexpr int kUsage = 2;    // the arguments were wrong; stderr shows the usage
}  // namespace exit_code

inline constexpr std::string_view kProgramName = "chronolyctl";

struct OptionInfo {
    std::string_view name;       // as typed: "--json"
    std::string_view valueName;  // "WHEN" for an option that takes a value; empty for a flag
    std::string_view help;
    // For a value that may span two arguments (`--after 2025-03-10 08:00`):
    // whether the argument after the value continues it. It is then joined
    // to the value with a blank, so that the quoted one-argument form reads
    // the same.
    bool (*continuesValue)(std::string_view next) = nullptr;
};

struct CommandLine;
// Commands take "now" from `clock`, so that tests can fix it.
using CommandFunction = int (*)(const CommandLine& line, const Clock& clock, std::ostream& out,
                                std::ostream& err);

struct CommandInfo {
    std::string_view name;      // "dump"
    std::string_view synopsis;  // the usage after the name: "FILE [TABLE] [--json]"
    std::string_view summary;   // one line for the command list
    std::string_view help;      // paragraphs for `chronolyctl COMMAND --help`
    // Operand names in order; the first `requiredOperands` must be given.
    std::span<const std::string_view> operands;
    std::size_t requiredOperands = 0;
    std::span<const OptionInfo> options;
    CommandFunction run = nullptr;
};

// One command's arguments, checked against its table entry.
struct CommandLine {
    const CommandInfo* command = nullptr;
    std::vector<std::string> operands;
    // Options in the order given; a flag's value is empty.
    std::vector<std::pair<std::string, std::string>> options;
    bool helpWanted = false;

    bool has(std::string_view option) const;
    // The value of the option's last occurrence.
    std::optional<std::string> value(std::string_view option) const;
    // The operand at `index`, or nullopt when that optional one was left out.
    std::optional<std::string> operand(std::size_t index) const;
};

// Reads the arguments that follow a command's name. Options may come before,
// between or after operands; `--` ends them. An option's value follows it
// (`--at 9:00`) or is joined by `=` (`--at=9:00`). `--help` anywhere before
// `--` asks for the command's help, and the other arguments are not judged.
// Returns the usage error in words, or an empty text when the arguments fit.
std::string parseCommandArguments(const CommandInfo& command, std::span<const std::string> args,
                                  CommandLine* line);

// A whole number from `lowest` to `highest` as typed, digits only after an
// optional minus; nullopt for anything else.
std::optional<std::int64_t> parseWholeNumber(std::string_view text, std::int64_t lowest,
                                             std::int64_t highest);

// The usage line of a command: "usage: chronolyctl dump FILE [TABLE] [--json]".
std::string usageLine(const CommandInfo& command);

// Writes "chronolyctl dump: <problem>" and the command's usage line to `err`;
// returns the usage exit code, so that a command can end with it.
int usageError(const CommandInfo& command, std::string_view problem, std::ostream& err);

// Writes "chronolyctl dump: <message>" to `err`; returns the failure exit code.
int failure(const CommandLine& line, std::string_view message, std::ostream& err);

}  // namespace chronoly::ctl
