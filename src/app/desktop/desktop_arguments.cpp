/*
 * Turns the desktop program's arguments into settings in two passes. scanEarlyArguments runs
 * before Qt starts and looks only for help, version and the platform. parseDesktopArguments then
 * reads what Qt leaves and stops at the first unknown or incomplete option. printDesktopUsage
 * builds its rows from kDesktopOptions, so the help lists exactly that table.
 */
#include "app/desktop/desktop_arguments.h"

#include "runtime/help_rows.h"

namespace chronoly {

// The first error ends parsing. A value after -C or --screenshot is taken even when it begins with
// a dash, and a later --screenshot replaces an earlier one.
DesktopArguments parseDesktopArguments(const std::vector<std::string>& args) {
    DesktopArguments parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "-C" || a == "--screenshot") {
            if (!hasValue) {
                parsed.error = "option " + a + " needs a value";
                return parsed;
            }
            if (a == "-C") {
                parsed.directories.push_back(args[++i]);
            } else {
                parsed.screenshot = args[++i];
            }
        } else if (a == "--user") {
            parsed.user = true;
        } else if (a == "-h" || a == "--help") {
            parsed.help = true;
        } else if (a == "--version") {
            parsed.version = true;
        } else {
            parsed.error = "unknown argument " + a;
            return parsed;
        }
    }
    return parsed;
}

// Unknown arguments are passed over here because Qt's own are still among them. Skipping the value
// of -C and --screenshot keeps a folder named --help from counting as a request.
EarlyArguments scanEarlyArguments(const std::vector<std::string>& args) {
    EarlyArguments early;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "-C" || a == "--screenshot") {
            ++i;  // a value, whatever it looks like
        } else if ((a == "-platform" || a == "--platform") && hasValue) {
            early.platform = args[++i];
        } else if (a == "-h" || a == "--help") {
            early.help = true;
        } else if (a == "--version") {
            early.version = true;
        }
    }
    return early;
}

void printDesktopUsage(std::ostream& out) {
    out << "usage: " << kDesktopProgramName << ' ' << kDesktopSynopsis << "\n\n"
        << kDesktopDescription << "\n\nOptions:\n";
    std::vector<std::string> names;
    for (const DesktopOption& option : kDesktopOptions) {
        names.push_back(option.valueName.empty()
                            ? std::string(option.name)
                            : std::string(option.name) + ' ' + std::string(option.valueName));
    }
    std::vector<HelpRow> rows;
    for (std::size_t i = 0; i < names.size(); ++i)
        rows.push_back({names[i], kDesktopOptions[i].help});
    printHelpRows(out, rows);
}

}  // namespace chronoly
