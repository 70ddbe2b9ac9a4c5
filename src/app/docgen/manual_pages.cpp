/*
 * Builds the roff text of both manual pages and the bash completion script from the desktop option
 * table and from chronolyctl's program options and command table. Each page is a header, a name
 * and synopsis, a description and the options, followed by the fixed FILES and SEE ALSO sections.
 * Every table text goes through roffText, so characters roff treats specially print literally. The
 * completion script embeds the command names and, for each command, its options, its first operand
 * and its options that take a FILE or DIR.
 */
#include "app/docgen/manual_pages.h"

#include <set>
#include <sstream>

#include "app/ctl/commands.h"
#include "app/ctl/ctl.h"
#include "app/desktop/desktop_arguments.h"

namespace chronoly::docgen {

namespace {

// The title is the name with only ASCII letters upper-cased: chronolyctl gives CHRONOLYCTL. The
// date field is left empty and the version goes in the source field.
std::string header(std::string_view name, std::string_view version) {
    std::string upper(name);
    for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return ".TH " + upper + " 1 \"\" \"Chronoly " + std::string(version) + "\" \"User Commands\"\n";
}

// The NAME line reads "name \- summary", then the synopsis follows with the program name in bold.
std::string nameAndSynopsis(std::string_view name, std::string_view summary,
                            std::string_view synopsis) {
    return ".SH NAME\n" + roffText(name) + " \\- " + roffText(summary) + "\n.SH SYNOPSIS\n.B " +
           roffText(name) + "\n" + roffText(synopsis) + "\n";
}

// One .TP item: the option in bold, its value name in italics when it has one, and its help text
// as the indented paragraph.
template <typename Option>
std::string optionList(const Option& option) {
    std::string out = ".TP\n.B " + roffText(option.name);
    if (!option.valueName.empty()) out += " \\fI" + roffText(option.valueName) + "\\fR";
    return out + "\n" + roffText(option.help) + "\n";
}

// Shared by both pages. It is appended without passing through roffText, so its minus signs are
// written already escaped.
const char* const kFiles =
    ".SH FILES\n"
    ".TP\n.I SM.KDB\nthe tasks, their history and scripts, categories and the to\\-do list, "
    "in the folder Chronoly works in\n"
    ".TP\n.I TagFile_.KDB\nthe saved selections\n"
    ".TP\n.I RX40.INI\nthe settings and the windows' placement\n"
    ".TP\n.I $XDG_DATA_HOME/chronoly\nthe folder of the menu's Chronoly and of \\-\\-user "
    "(by default ~/.local/share/chronoly)\n"
    ".TP\n.I $XDG_CONFIG_HOME/autostart/chronoly.desktop\nthe entry that starts Chronoly at "
    "log\\-in, written by Setup\n";

// A shell word list of the option names.
template <typename Options>
std::string names(const Options& options) {
    std::string out;
    // Space-separated without a leading blank: names a and b give "a b".
    for (const auto& option : options) out += (out.empty() ? "" : " ") + std::string(option.name);
    return out;
}

}  // namespace

std::string roffText(std::string_view text) {
    std::string out;
    // Starts true, so the text's very first character is treated as a line start.
    bool lineStart = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Two newlines in a row become a paragraph break and are consumed together: "a\n\nb" gives
        // "a\n.PP\nb". A third newline in a row stays a plain newline.
        if (c == '\n' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += "\n.PP\n";
            ++i;
            lineStart = true;
            continue;
        }
        // A period or apostrophe at a line start would be read as a roff request, so the
        // zero-width escape \& goes in front of it.
        if (lineStart && (c == '.' || c == '\'')) out += "\\&";
        lineStart = c == '\n';
        // A backslash becomes \e, a printable backslash. A '-' becomes \-, so it prints as a minus
        // sign and not as a hyphen.
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else {
            out += c;
        }
    }
    return out;
}

std::string chronolyManPage(std::string_view version) {
    std::string page = header(kDesktopProgramName, version);
    page += nameAndSynopsis(kDesktopProgramName, kDesktopSummary, kDesktopSynopsis);
    page += ".SH DESCRIPTION\n" + roffText(kDesktopDescription) + "\n";
    page += ".PP\nIts manual is the Help menu: contents, search and how to use help.\n";
    page += ".SH OPTIONS\n";
    for (const DesktopOption& option : kDesktopOptions) page += optionList(option);
    // -platform is not drawn from the desktop table, so it is written here with its escapes
    // already in place, after the listed options.
    page +=
        ".TP\n.B \\-platform \\fIname\\fR\nand Qt's other options: for example "
        "\\-platform offscreen to run without a display\n";
    page += kFiles;
    page += ".SH \"SEE ALSO\"\n.BR chronolyctl (1)\n";
    return page;
}

std::string chronolyctlManPage(std::string_view version) {
    std::string page = header(ctl::kProgramName, version);
    page += nameAndSynopsis(ctl::kProgramName, ctl::kProgramSummary, ctl::kSynopsis);
    page += ".SH DESCRIPTION\n" + roffText(ctl::kProgramDescription) + "\n";
    page += ".SH OPTIONS\n";
    for (const ctl::OptionInfo& option : ctl::kProgramOptions) page += optionList(option);
    page += ".SH COMMANDS\n";
    // Each command gets a subsection headed by its name and synopsis, then its help text, then its
    // own options.
    for (const ctl::CommandInfo& command : ctl::commandTable()) {
        page += ".SS \"" + roffText(command.name) + " " + roffText(command.synopsis) + "\"\n";
        page += roffText(command.help) + "\n";
        for (const ctl::OptionInfo& option : command.options) page += optionList(option);
    }
    page +=
        ".SH \"EXIT STATUS\"\n0 when the command succeeded, 1 when it ran and failed "
        "(standard error says why), 2 for a usage error.\n";
    page += kFiles;
    page += ".SH \"SEE ALSO\"\n.BR chronoly (1)\n";
    return page;
}

std::string chronolyctlCompletion() {
    std::ostringstream out;
    std::string commands;
    // The command names are joined once. They are used both at the top level and for an operand
    // named COMMAND.
    for (const ctl::CommandInfo& command : ctl::commandTable()) {
        commands += (commands.empty() ? "" : " ") + std::string(command.name);
    }
    // The generated function scans the words before the cursor. -C with its folder, and --user,
    // are collected in folder, so the task-ID lookup reads the same store. The first word not
    // starting with '-' is the command. Until there is one, it completes directories after -C,
    // else program options and command names.
    out << "# bash completion for chronolyctl: commands, options, task IDs.\n"
        << "# Written from chronolyctl's own command table when it is built.\n"
        << "\n"
        << "_chronolyctl_task_ids() {\n"
        << "    chronolyctl \"$@\" list --all 2> /dev/null | awk 'NR > 1 { print $1 }'\n"
        << "}\n"
        << "\n"
        << "_chronolyctl() {\n"
        << "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
        << "    local i command='' folder=()\n"
        << "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
        << "        case ${COMP_WORDS[i]} in\n"
        << "            -C) folder+=(-C \"${COMP_WORDS[i+1]}\"); ((i++)) ;;\n"
        << "            --user) folder+=(--user) ;;\n"
        << "            -*) ;;\n"
        << "            *) command=${COMP_WORDS[i]}; break ;;\n"
        << "        esac\n"
        << "    done\n"
        << "    if [[ -z $command ]]; then\n"
        << "        if [[ $prev == -C ]]; then\n"
        << "            COMPREPLY=($(compgen -d -- \"$cur\"))\n"
        << "        else\n"
        << "            COMPREPLY=($(compgen -W '" << names(ctl::kProgramOptions) << " " << commands
        << "' -- \"$cur\"))\n"
        << "        fi\n"
        << "        return\n"
        << "    fi\n"
        << "    local options='' operand='' files=''\n"
        << "    case $command in\n";
    // One case arm per command: its options plus --help, the name of its first operand only, and a
    // '|'-joined list of the options whose value is a FILE or DIR. The script tests the previous
    // word against that list as an @(...) pattern.
    for (const ctl::CommandInfo& command : ctl::commandTable()) {
        std::string fileOptions;
        for (const ctl::OptionInfo& option : command.options) {
            if (option.valueName == "FILE" || option.valueName == "DIR") {
                fileOptions += (fileOptions.empty() ? "" : "|") + std::string(option.name);
            }
        }
        const std::string operand =
            command.operands.empty() ? std::string() : std::string(command.operands.front());
        out << "        " << command.name << ") options='" << names(command.options)
            << (command.options.empty() ? "" : " ") << "--help' operand='" << operand << "' files='"
            << fileOptions << "' ;;\n";
    }
    // The order decides. A file option's value comes first, then an option word, then the operand
    // by its name. ID completes task IDs, where script also offers add and remove; FILE completes
    // file names and COMMAND completes command names. Any other operand gets nothing.
    out << "    esac\n"
        << "    if [[ -n $files && $prev == @($files) ]]; then\n"
        << "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
        << "    elif [[ $cur == -* ]]; then\n"
        << "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
        << "    elif [[ $operand == ID ]]; then\n"
        << "        local words=$(_chronolyctl_task_ids \"${folder[@]}\")\n"
        << "        [[ $command == script ]] && words=\"add remove $words\"\n"
        << "        COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"))\n"
        << "    elif [[ $operand == FILE ]]; then\n"
        << "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
        << "    elif [[ $operand == COMMAND ]]; then\n"
        << "        COMPREPLY=($(compgen -W '" << commands << "' -- \"$cur\"))\n"
        << "    fi\n"
        << "}\n"
        << "complete -F _chronolyctl chronolyctl\n";
    return out.str();
}

}  // namespace chronoly::docgen
