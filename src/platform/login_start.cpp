/*
 * Keeps the desktop's autostart entry for Chronoly. enabled() reads the entry file, and setEnabled
 * writes or deletes it. The content comes from entryText, which escapes the program path for the
 * Exec key with desktopExecArgument.
 */
#include "platform/login_start.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace chronoly {

namespace {
constexpr const char* kReserved = " \t\n\"'\\><~|&;$*?#()`";
}  // namespace

std::string desktopExecArgument(const std::string& argument) {
    // An empty argument is never returned bare: it comes out as two quote characters.
    if (!argument.empty() && argument.find_first_of(kReserved) == std::string::npos)
        return argument;
    std::string quoted = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$') {
            quoted += '\\';
        } else if (c == '\\') {
            // Escaped once for the quoting, and both again for the value.
            quoted += "\\\\\\";
        }
        quoted += c;
    }
    return quoted + '"';
}

XdgLoginStart::XdgLoginStart(std::filesystem::path configDirectory, std::string program)
    : entry_(std::move(configDirectory) / "autostart" / "chronoly.desktop"),
      program_(std::move(program)) {}

bool XdgLoginStart::enabled() const {
    std::ifstream in(entry_);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        // Only this exact line counts, and a missing or unreadable entry reads as off.
        if (line == "Hidden=true") return false;
    }
    return true;
}

std::string XdgLoginStart::entryText() const {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Chronoly\n"
           "Comment=Run programs, show messages and sound alarms on a schedule\n"
           "Icon=" CHRONOLY_APP_ID
           "\n"
           "Exec=" +
           desktopExecArgument(program_) +
           " --user\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

std::string XdgLoginStart::setEnabled(bool on) {
    std::error_code error;
    if (!on) {
        // Removing an entry that is not there is no error, so turning the entry off twice
        // succeeds.
        std::filesystem::remove(entry_, error);
        return error ? "cannot remove " + entry_.string() + ": " + error.message() : "";
    }
    std::filesystem::create_directories(entry_.parent_path(), error);
    if (error) return "cannot create " + entry_.parent_path().string() + ": " + error.message();
    // Written whole, then renamed over the old one, so that a desktop
    // reading it at that moment sees one entry or the other.
    const std::filesystem::path temporary = entry_.string() + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << entryText();
        // Closing before the check lets a failed flush show in the stream's state.
        out.close();
        if (!out) {
            std::filesystem::remove(temporary, error);
            return "cannot write " + temporary.string();
        }
    }
    std::filesystem::rename(temporary, entry_, error);
    if (error) {
        std::error_code ignored;
        // The leftover temporary file is removed with its own error ignored, so the rename's error
        // is the one reported.
        std::filesystem::remove(temporary, ignored);
        return "cannot write " + entry_.string() + ": " + error.message();
    }
    return "";
}

}  // namespace chronoly
