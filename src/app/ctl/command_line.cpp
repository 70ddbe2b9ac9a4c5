/*
 * Checks the arguments that follow a command's name against that command's CommandInfo entry and
 * fills a CommandLine, whose accessors the command then queries for operands and options. It also
 * supplies the helpers that turn a problem into a message on `err` and an exit code.
 * parseCommandArguments must run first: it resets the line, records the entry in `line->command`
 * (which `failure` reads), and stops at the first problem. It returns that problem as text, which
 * the caller can pass to usageError.
 */
#include "app/ctl/command_line.h"

#include <algorithm>
#include <charconv>

namespace chronoly::ctl {

namespace {

// Matches the name exactly and with case, as typed before any '='. A nullptr result sends the
// caller to the "unknown option" error.
const OptionInfo* findOption(const CommandInfo& command, std::string_view name) {
    const auto it = std::find_if(command.options.begin(), command.options.end(),
                                 [&](const OptionInfo& o) { return o.name == name; });
    return it == command.options.end() ? nullptr : &*it;
}

// A lone "-" has size 1, so it counts as an operand, not an option.
bool looksLikeOption(std::string_view arg) { return arg.size() > 1 && arg.front() == '-'; }

}  // namespace

bool CommandLine::has(std::string_view option) const {
    return std::any_of(options.begin(), options.end(),
                       [&](const auto& o) { return o.first == option; });
}

// Searching from the back makes "--pdf a --pdf b" yield "b".
std::optional<std::string> CommandLine::value(std::string_view option) const {
    const auto it = std::find_if(options.rbegin(), options.rend(),
                                 [&](const auto& o) { return o.first == option; });
    if (it == options.rend()) return std::nullopt;
    return it->second;
}

std::optional<std::string> CommandLine::operand(std::size_t index) const {
    if (index >= operands.size()) return std::nullopt;
    return operands[index];
}

std::string parseCommandArguments(const CommandInfo& command, std::span<const std::string> args,
                                  CommandLine* line) {
    *line = CommandLine{};
    line->command = &command;
    // Help wins over every other problem, so that a user who got the
    // arguments wrong can always ask how they go.
    const auto end = std::find(args.begin(), args.end(), "--");
    // Only arguments before the first "--" count: in "x -- --help", "--help" becomes an operand.
    if (std::find(args.begin(), end, "--help") != end) {
        line->helpWanted = true;
        return {};
    }

    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && looksLikeOption(arg)) {
            // "--at=9:00" splits into name "--at" and value "9:00". With no '=', substr(0, npos)
            // takes the whole argument as the name.
            const std::size_t equals = arg.find('=');
            const std::string name = arg.substr(0, equals);
            const OptionInfo* option = findOption(command, name);
            if (option == nullptr) return "unknown option '" + name + "'";
            if (option->valueName.empty()) {
                if (equals != std::string::npos) return "option " + name + " takes no value";
                line->options.emplace_back(name, std::string());
            } else {
                std::string value;
                if (equals != std::string::npos) {
                    value = arg.substr(equals + 1);
                } else if (i + 1 < args.size()) {
                    // For "-n 3" this takes "3" and advances i past it. The next argument is taken
                    // whatever it is, even "--" or "--json".
                    value = args[++i];
                } else {
                    return "option " + name + " needs a value " + std::string(option->valueName);
                }
                // At most one following argument is joined. This also happens after the '=' form,
                // so "--after=D T" becomes "D T".
                if (option->continuesValue != nullptr && i + 1 < args.size() &&
                    option->continuesValue(args[i + 1])) {
                    value += ' ';
                    value += args[++i];
                }
                line->options.emplace_back(name, std::move(value));
            }
        } else if (line->operands.size() < command.operands.size()) {
            line->operands.push_back(arg);
        } else {
            return "unexpected argument '" + arg + "'";
        }
    }
    // Names the first operand not given: "next" with no arguments gives "missing ID".
    if (line->operands.size() < command.requiredOperands) {
        return "missing " + std::string(command.operands[line->operands.size()]);
    }
    return {};
}

std::optional<std::int64_t> parseWholeNumber(std::string_view text, std::int64_t lowest,
                                             std::int64_t highest) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    // from_chars accepts a leading '-' but not '+' or blanks. `stop != end` rejects "12x", and
    // empty text yields an error code.
    const auto [stop, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || stop != end || value < lowest || value > highest) return std::nullopt;
    return value;
}

std::string usageLine(const CommandInfo& command) {
    // Appended piece by piece: GCC 12 at -O3 warns (-Wrestrict) about the
    // temporaries of "a" + string.
    std::string text = "usage: ";
    text += kProgramName;
    text += ' ';
    text += command.name;
    if (!command.synopsis.empty()) {
        text += ' ';
        text += command.synopsis;
    }
    return text;
}

int usageError(const CommandInfo& command, std::string_view problem, std::ostream& err) {
    err << kProgramName << ' ' << command.name << ": " << problem << '\n'
        << usageLine(command) << '\n';
    return exit_code::kUsage;
}

int failure(const CommandLine& line, std::string_view message, std::ostream& err) {
    // `line.command` is set only by parseCommandArguments; a default CommandLine holds nullptr
    // here.
    err << kProgramName << ' ' << line.command->name << ": " << message << '\n';
    return exit_code::kFailure;
}

}  // namespace chronoly::ctl
