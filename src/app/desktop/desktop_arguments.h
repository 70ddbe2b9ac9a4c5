#pragma once
// The command line of the desktop program chronoly, without Qt, so that
// its manual page is written from the same table as its --help:
//
//   chronoly [--user] [-C DIR]... [--screenshot FILE] [Qt options such as -platform offscreen]
//   chronoly --help | --version
//
// It works on the record files and RX40.INI of the current directory; with
// --user, of the user's own folder (what the menu entry and the autostart
// entry ask for), then of each DIR in turn.

#include <array>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace chronoly {

inline constexpr std::string_view kDesktopProgramName = "chronoly";
inline constexpr std::string_view kDesktopSynopsis =
    "[--user] [-C DIR]... [--screenshot FILE] [Qt options such as -platform offscreen]";
inline constexpr std::string_view kDesktopSummary = "the Chronoly task scheduler on the desktop";
inline constexpr std::string_view kDesktopDescription =
    "Keeps the schedule of the current directory (SM.KDB, TagFile_.KDB, RX40.INI,\n"
    "created when missing) and, minimised into the tray, performs each task when it\n"
    "comes due. The menu entry and the autostart entry start it with --user.";

struct DesktopOption {
    std::string_view name;
    std::string_view valueName;  // empty for a flag
    std::string_view help;
};

inline constexpr std::array<DesktopOption, 6> kDesktopOptions = {{
    {"--user", "", "work in $XDG_DATA_HOME/chronoly (~/.local/share/chronoly), made if missing"},
    {"-C", "DIR", "work in DIR (each -C relative to the folder before)"},
    {"--screenshot", "FILE", "save a picture of the main window as PNG, and end"},
    {"-platform", "offscreen",
     "run without a display: tasks are performed as usual, and each question is answered "
     "with its default button and written to stderr with its answer"},
    {"--help", "", "show this help"},
    {"--version", "", "show the version and end"},
}};

struct DesktopArguments {
    bool user = false;                     // --user
    std::vector<std::string> directories;  // -C, in order
    std::string screenshot;
    bool help = false;
    bool version = false;
    std::string error;  // a usage error
};

// `args` are the arguments after the program name, Qt's own taken out.
DesktopArguments parseDesktopArguments(const std::vector<std::string>& args);

// What must be known before Qt starts (it needs a display to start): the
// requests that need none, answered on a plain terminal, and the platform
// asked for.
struct EarlyArguments {
    bool help = false;
    bool version = false;
    std::string platform;  // -platform NAME; empty when not given
};

// `args` are all arguments after the program name, Qt's included.
EarlyArguments scanEarlyArguments(const std::vector<std::string>& args);

// "usage: chronoly ..." and a line per option.
void printDesktopUsage(std::ostream& out);

}  // namespace chronoly
