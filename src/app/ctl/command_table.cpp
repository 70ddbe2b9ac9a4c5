/*
 * Defines every chronolyctl command as one constant CommandInfo entry: its name, usage synopsis,
 * one-line summary, help text, operand names, how many operands are required, its accepted options
 * and the function that runs it. The operand and option arrays are built first, because each entry
 * only holds spans over them. Those arrays live in an anonymous namespace with static storage, so
 * the spans stay valid for the whole program. Outside code reaches the table through two
 * functions: commandTable returns the whole list and findCommand returns one entry by name.
 * parseCommandArguments reads only `operands`, `requiredOperands` and `options`; the text fields
 * are for usage and help output.
 */
#include <algorithm>
#include <array>

#include "app/ctl/commands.h"

namespace chronoly::ctl {

namespace {

// Used by "check", whose FILE is required. Its one slot means a second non-option argument is
// refused as unexpected.
constexpr std::array<std::string_view, 1> kFileOperand = {"FILE"};
// Used by "dump" with requiredOperands 1. TABLE fills the second slot when given, otherwise
// operand(1) returns nullopt.
constexpr std::array<std::string_view, 2> kFileTableOperands = {"FILE", "TABLE"};
// Used by "help". "help dump" puts "dump" in this slot, while "help --help" sets helpWanted before
// any operand is read.
constexpr std::array<std::string_view, 1> kCommandOperand = {"COMMAND"};

// Shared by next, remove and show, each requiring it. The ID stays the text as typed, since the
// parser does no number check.
constexpr std::array<std::string_view, 1> kIdOperand = {"ID"};
constexpr std::array<std::string_view, 1> kReportOperand = {"REPORT"};

// The parser has no notion of a required option, so the "--pdf FILE" in the report synopsis is not
// enforced at this level. Given twice, value() returns the last one.
constexpr std::array<OptionInfo, 1> kReportOptions = {{
    {"--pdf", "FILE", "write the report's pages into the PDF file FILE"},
}};

// An empty valueName makes --json a flag. "--json=yes" is refused as taking no value, while
// repeating "--json" is accepted and has() is true.
constexpr std::array<OptionInfo, 1> kDumpOptions = {{
    {"--json", "", "write one JSON object: per table, keyed by its name, an array of records"},
}};

// The array size must equal the initializer count. Here all 21 options are listed, and each except
// the last five takes one argument as its value. None sets continuesValue, so "--description two
// words" must be quoted, or "words" lands as an operand, which "add" (no operand slots) refuses.
constexpr std::array<OptionInfo, 21> kAddOptions = {{
    {"--type", "TYPE", "Run Program, Display Message, Both (the default) or None"},
    {"--description", "TEXT", "what the task is (at most 40 bytes)"},
    {"--category", "NAME", "one of the categories set up in Chronoly"},
    {"--command", "COMMAND", "the program to run, with its arguments (at most 80 bytes)"},
    {"--path", "DIR", "the folder to run it in (at most 80 bytes)"},
    {"--message", "TEXT", "the message to display (at most 1000 bytes)"},
    {"--schedule", "SCHEDULE",
     "Once, Day of Week (the default), Day of Month, Monthly, Yearly or Custom"},
    {"--days", "DAYS",
     "weekdays for Day of Week and Day of Month: sun,mon,tue,wed,thu,fri,sat, or none"},
    {"--ordinals", "WHICH",
     "for Day of Month, which of those weekdays: 1st,2nd,3rd,4th,last, or none"},
    {"--every", "N", "for Custom, repeat every N units (1 to 99999; default 1)"},
    {"--unit", "UNIT", "for Custom: minute(s), hour(s) (the default), day(s) ... year(s)"},
    {"--date", "YYYY-MM-DD", "the first date to perform the task (default today)"},
    {"--time", "HH:MM[:SS]", "the time of day to perform it (default now)"},
    {"--alarm", "FILE", "play this sound file as an alarm"},
    {"--warn-date", "YYYY-MM-DD", "give an advance warning on this date"},
    {"--warn-time", "HH:MM[:SS]", "the time of the advance warning (needs --warn-date)"},
    {"--warn-if-missed", "", "warn when the task was not run on its date (the default)"},
    {"--no-warn-if-missed", "", "do not warn when the task was missed"},
    {"--ask-first", "", "ask before performing the task whether to skip it"},
    {"--skip-next", "", "skip the next occurrence"},
    {"--disabled", "", "add the task disabled: it is kept but never performed"},
}};

// Export requires no operand, so FILE may be left out. A lone "-" reaches this slot because
// looksLikeOption needs more than one character.
constexpr std::array<std::string_view, 1> kCalendarFileOperand = {"FILE"};

// --ical is a flag. The parser does not require it, although the synopsis shows it.
constexpr std::array<OptionInfo, 1> kExportOptions = {{
    {"--ical", "", "write iCalendar (RFC 5545), the format calendar programs import"},
}};

// The three flags may be combined and given in any order, before or after "--" is irrelevant since
// list takes no operands.
constexpr std::array<OptionInfo, 3> kListOptions = {{
    {"--all", "", "also the disabled tasks, the unscheduled ones and the history"},
    {"--selected", "", "the tasks selected in Chronoly's search instead, whatever their state"},
    {"--json", "", "write a JSON array of tasks"},
}};

// Same flag name as dump's --json, but each command's entry carries its own OptionInfo, so help
// text differs per command.
constexpr std::array<OptionInfo, 1> kShowOptions = {{
    {"--json", "", "write one JSON object, keyed by field name"},
}};

// "-n" is matched exactly like the long names, so "-n5" is an unknown option while "-n 5" and
// "-n=5" both give value "5". The fourth member of --after sets continuesValue to
// continuesWithTime: in "--after D T", "D" is taken as the value and "T" is appended after a blank
// when that function accepts it.
constexpr std::array<OptionInfo, 3> kNextOptions = {{
    {"-n", "COUNT", "how many occurrences (default 5)"},
    {"--after", "YYYY-MM-DD [HH:MM[:SS]]", "the first occurrence after this moment",
     continuesWithTime},
    {"--json", "", "write a JSON array of occurrences"},
}};

// History takes no operands, so any non-option argument is refused as unexpected.
constexpr std::array<OptionInfo, 1> kHistoryOptions = {{
    {"--json", "", "write a JSON array of history records"},
}};

// `script ID`, `script add ID` (with TOPIC and COMMAND after --dde's
// APPLICATION) and `script remove ID SEQUENCE`: the parser only counts the
// operands, and runScript reads them by subcommand.
constexpr std::array<std::string_view, 4> kScriptOperands = {"ID", "ARGUMENT", "ARGUMENT",
                                                             "ARGUMENT"};

// All seven options are accepted by every script form. Which of them apply is left to the command.
// "--dde APP TOPIC COMMAND" consumes only "APP" as the value, since the valueName is display text,
// so "script add 7 --dde APP TOPIC COMMAND" fills the four operand slots with add, 7, TOPIC and
// COMMAND. "--wait 30 --window Notes" gives two separate options.
constexpr std::array<OptionInfo, 7> kScriptOptions = {{
    {"--json", "", "list: write a JSON array of steps"},
    {"--keys", "TEXT", "add: type TEXT into the focused window ([AltB] for Alt+B)"},
    {"--wait", "SECONDS", "add: hold the script till SECONDS (0-99999) after its start"},
    {"--window", "TITLE", "with --wait: then also till window TITLE is on top"},
    {"--focus", "TITLE", "add: bring window TITLE to the front"},
    {"--dde", "APPLICATION TOPIC COMMAND", "add: have APPLICATION execute COMMAND on TOPIC"},
    {"--close", "", "add: close the window a Set Focus or Wait step brought up"},
}};

// The size 12 must match the entries listed, or an extra slot would be a value-initialized
// CommandInfo with an empty name and a null run. Designated initializers must follow the member
// order of CommandInfo. `.operands = {}` and `.options = {}` give empty spans, so such commands
// accept no operands or no options. The names must stay distinct, because findCommand returns the
// first match.
constexpr std::array<CommandInfo, 12> kCommands = {{
    {
        .name = "add",
        .synopsis = "[OPTIONS]",
        .summary = "add a task and print its ID",
        .help = "Adds a task to the schedule of the current directory, creating SM.KDB when\n"
                "there is none, and prints the new task's ID. What no option gives is what\n"
                "Chronoly's schedule form gives a new task: today, now, 'Day of Week' on\n"
                "every day with 'last' ticked, warn if missed, type 'Both', every 1 hour(s).\n"
                "A task of type 'None' runs at 23:59:54.99, as the form sets it.\n"
                "\n"
                "Texts are matched without regard to case. Options that only count for\n"
                "another schedule type (--days, --ordinals, --every, --unit) are refused\n"
                "rather than kept unused. A date that does not fit the schedule type is\n"
                "kept, with a warning. Nothing is written unless every value is good.",
        .operands = {},
        .requiredOperands = 0,
        .options = kAddOptions,
        .run = runAdd,
    },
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
        .name = "export",
        .synopsis = "--ical [FILE]",
        .summary = "write the schedule for calendar programs",
        .help = "Writes the enabled tasks as an iCalendar file to FILE, or to the standard\n"
                "output when FILE is left out or '-'. Each task is one event whose\n"
                "repetition gives exactly the occurrences 'next' lists: a rule where one\n"
                "expresses the task's schedule, and the occurrences no rule covers (a first\n"
                "date off the task's weekdays, a monthly task on the 31st spilling into\n"
                "the next month) listed one by one. Times are local, as Chronoly's are;\n"
                "hundredths of a second are left out.\n"
                "\n"
                "The event's title is the task's description; its details name the task\n"
                "type, the program it runs and its message; its category is the task's.\n"
                "A file is replaced whole, so that a calendar reading it never sees half.",
        .operands = kCalendarFileOperand,
        .requiredOperands = 0,
        .options = kExportOptions,
        .run = runExport,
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
    {
        .name = "history",
        .synopsis = "[--json]",
        .summary = "list the occurrences performed, newest first",
        .help = "Lists the history records the scheduler keeps in the schedule, one for each\n"
                "occurrence it performed (completed and disabled), newest first: by the date\n"
                "and time of the occurrence, then by ID. The columns and JSON fields are\n"
                "those of 'list'.",
        .operands = {},
        .requiredOperands = 0,
        .options = kHistoryOptions,
        .run = runHistory,
    },
    {
        .name = "list",
        .synopsis = "[--all] [--selected] [--json]",
        .summary = "list the enabled tasks in the order they come due",
        .help = "Lists the enabled tasks in the order the scheduler takes them: by next date\n"
                "and time. With --all, then the enabled tasks that have no date, time or\n"
                "disabled flag (the scheduler never sees them), the disabled tasks, and the\n"
                "history records of occurrences performed, with a STATE column.\n"
                "\n"
                "Text output has one task a line under a heading: ID, DATE, TIME, TYPE,\n"
                "SCHEDULE and DESCRIPTION; '-' stands for no date or time. JSON output is\n"
                "an array of objects with id, date, time, type, schedule, description,\n"
                "category, state, disabled, completed, skip_next, last_run_date and\n"
                "last_run_time; a missing date or time is null.\n"
                "\n"
                "With --selected, lists the tasks selected (tagged) by the search of the\n"
                "desktop program instead, in the order they were added to the schedule;\n"
                "with --all as well, with the STATE column.",
        .operands = {},
        .requiredOperands = 0,
        .options = kListOptions,
        .run = runList,
    },
    {
        .name = "next",
        .synopsis = "ID [-n COUNT] [--after YYYY-MM-DD [HH:MM[:SS]]] [--json]",
        .summary = "show when a task comes next",
        .help = "Shows the next COUNT occurrences of task ID as the scheduler would perform\n"
                "them, each performed when due; the task is not changed. The first is the\n"
                "task's next date and time, or with --after the first occurrence the\n"
                "schedule gives after that moment (midnight when no time is given). A\n"
                "'Once' task has one occurrence at most.\n"
                "\n"
                "Text output has one occurrence a line: date, time and weekday. JSON output\n"
                "is an array of objects with date, time and weekday.",
        .operands = kIdOperand,
        .requiredOperands = 1,
        .options = kNextOptions,
        .run = runNext,
    },
    {
        .name = "remove",
        .synopsis = "ID",
        .summary = "delete a task and its script",
        .help = "Deletes task ID and the steps of its script together, as Chronoly's delete\n"
                "does. Prints nothing when it succeeds.",
        .operands = kIdOperand,
        .requiredOperands = 1,
        .options = {},
        .run = runRemove,
    },
    {
        .name = "report",
        .synopsis = "{date|category|brief|categories|todo} --pdf FILE",
        .summary = "write a printed report into a PDF file",
        .help = "Writes the pages of one of Chronoly's printed reports into FILE, the same\n"
                "pages the desktop program previews and prints, without needing a display:\n"
                "  date        the schedule by date and time, every field of each task\n"
                "  category    the schedule by category and description, the same way\n"
                "  brief       the schedule in brief: date, time, category, description\n"
                "  categories  the list of categories\n"
                "  todo        the to-do list: not done first, by priority, then text\n"
                "Every record of the table is printed. Prints the number of pages and\n"
                "records written.",
        .operands = kReportOperand,
        .requiredOperands = 1,
        .options = kReportOptions,
        .run = runReport,
    },
    {
        .name = "script",
        .synopsis = "ID [--json] | add ID STEP | remove ID SEQUENCE",
        .summary = "list, add or delete the steps of a task's script",
        .help = "Lists the script of task ID: the steps Chronoly plays against the task's\n"
                "program once it has started it, in playing order. Text output has one step\n"
                "a line under a heading: SEQUENCE, ACTION, and DETAILS with the fields the\n"
                "action uses as NAME=VALUE, two blanks apart (blank ones left out). JSON\n"
                "output is an array of objects with sequence, action and those fields: keys\n"
                "(Send Keystrokes); seconds and window (Wait); window (Set Focus);\n"
                "application, topic and command (DDE); none for Close Program.\n"
                "\n"
                "'script add' adds a step after the task's last and prints its sequence.\n"
                "STEP is one of --keys, --wait (with --window to wait for a window too),\n"
                "--focus, --dde or --close. Every wait counts from the start of the\n"
                "script, not from the step before. A TITLE ending in '*' matches the\n"
                "windows whose titles begin with what comes before it, case aside. Texts\n"
                "hold at most 80 bytes and are refused rather than cut; nothing is written\n"
                "unless every value is good.\n"
                "\n"
                "'script remove' deletes step SEQUENCE; the others keep their numbers.",
        .operands = kScriptOperands,
        .requiredOperands = 1,
        .options = kScriptOptions,
        .run = runScript,
    },
    {
        .name = "show",
        .synopsis = "ID [--json]",
        .summary = "show every field of a task",
        .help = "Shows every field of task ID under the Schedule table's field names, and\n"
                "its message: dates as YYYY-MM-DD, times as HH:MM:SS (with hundredths when\n"
                "there are any), flags as yes or no. JSON output is one object with the\n"
                "same names, flags as booleans and a missing date or time as null.",
        .operands = kIdOperand,
        .requiredOperands = 1,
        .options = kShowOptions,
        .run = runShow,
    },
}};

}  // namespace

// The span refers to the static array, so it stays valid after the call.
std::span<const CommandInfo> commandTable() { return kCommands; }

const CommandInfo* findCommand(std::string_view name) {
    // A linear search, exact and case-sensitive: "Dump" finds nothing.
    const auto it = std::find_if(kCommands.begin(), kCommands.end(),
                                 [&](const CommandInfo& c) { return c.name == name; });
    // nullptr for an unknown name, which callers must check before reading the entry or calling
    // its `run`.
    return it == kCommands.end() ? nullptr : &*it;
}

}  // namespace chronoly::ctl
