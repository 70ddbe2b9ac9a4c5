#include "app/desktop/desktop_arguments.h"

#include "runtime/help_rows.h"

namespace chronoly {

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
        } else {
            parsed.error = "unknown argument " + a;
            return parsed;
        }
    }
    return parsed;
}

bool asksForHelp(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "-h" || a == "--help") return true;
    }
    return false;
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
