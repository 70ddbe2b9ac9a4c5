#include <algorithm>
#include <array>

#include "app/ctl/commands.h"

namespace chronoly::ctl {

namespace {

constexpr std::array<std::string_view, 1> kFileOperand = {"FILE"};
constexpr std::array<std::string_view, 2> kFileTableOperands = {"FILE", "TABLE"};
constexpr std::array<std::string_view, 1> kCommandOperand = {"COMMAND"};

constexpr std::array<OptionSpec, 1> kDumpOptions = {{
    {"--json", "", "write one JSON object: per table, keyed by its name, an array of records"},
}};

constexpr std::array<CommandSpec, 3> kCommands = {{
    {
        .name = "check",
        .synopsis = "FILE",
        .summary = "check that a record file is sound",
        .help = "Reads the whole of FILE (its header, every page and entry, the free space,\n"
                "and for every table its definition, records, keys and memos) and checks\n"
                "that they fit together.\n"
                "\n"
                "A sound file prints one line, 'ok: N tables, M records', and exits 0.\n"
                "Otherwise every fault found is printed on a line of its own and the exit\n"
                "code is 1; a file that cannot be opened is such a fault.",
        .operands = kFileOperand,
        .requiredOperands = 1,
        .options = {},
        .run = runCheck,
    },
    {
        .name = "dump",
        .synopsis = "FILE [TABLE] [--json]",
        .summary = "print the records of a record file",
        .help = "Prints every record of TABLE in FILE, or of every table when TABLE is left\n"
                "out, in record-number order. TABLE is matched without regard to case.\n"
                "Fields and memos are named as the table's definition stored in FILE names\n"
                "them, so any record file can be dumped; group fields are left out.\n"
                "\n"
                "Text output has a line '[TABLE]' for each table, then a line per record of\n"
                "NAME=VALUE fields separated by tabs. Texts lose their trailing blanks, and\n"
                "a tab, CR, LF or backslash in a text is written \\t, \\r, \\n or \\\\, so\n"
                "that a record always stays on one line.\n"
                "\n"
                "JSON output has numbers as numbers and texts as strings; a byte that is\n"
                "not part of valid UTF-8 is read as the Latin-1 character of that value.",
        .operands = kFileTableOperands,
        .requiredOperands = 1,
        .options = kDumpOptions,
        .run = runDump,
    },
    {
        .name = "help",
        .synopsis = "[COMMAND]",
        .summary = "show the commands, or the help of one",
        .help = "Without COMMAND, lists the commands; with it, shows that command's help,\n"
                "as 'chronolyctl COMMAND --help' does.",
        .operands = kCommandOperand,
        .requiredOperands = 0,
        .options = {},
        .run = runHelp,
    },
}};

}  // namespace

std::span<const CommandSpec> commandTable() { return kCommands; }

const CommandSpec* findCommand(std::string_view name) {
    const auto it = std::find_if(kCommands.begin(), kCommands.end(),
                                 [&](const CommandSpec& c) { return c.name == name; });
    return it == kCommands.end() ? nullptr : &*it;
}

}  // namespace chronoly::ctl
