/*
 * Turns a file picked with "&Browse" into a task's command and start folder, and trims the alarm
 * file name for playing. chooseProgram takes folderOf the chosen file when the current start
 * folder is blank, then picks the form of the command. A name holding an old extension is used as
 * given, a runnable file goes through shellQuoted, and any other file is put behind "START ".
 */
#include "schedule/program_choice.h"

#include <algorithm>
#include <cctype>

namespace chronoly {

namespace {

bool namesOldProgram(std::string_view file) {
    std::string upper(file);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    for (const char* extension : {".EXE", ".COM", ".BAT"}) {
        // This is a substring search, so "/home/u/backup.bat.d/x" counts as well.
        if (upper.find(extension) != std::string::npos) return true;
    }
    return false;
}

bool literalForShell(char c) {
    const auto u = static_cast<unsigned char>(c);
    // Bytes from 0x80 up count as literal, so non-ASCII (for example UTF-8) names pass unquoted.
    return std::isalnum(u) || u >= 0x80 ||
           std::string_view("/._-+,:=@%").find(c) != std::string_view::npos;
}

}  // namespace

std::string folderOf(std::string_view file) {
    const auto slash = file.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(file.substr(0, slash));
}

std::string shellQuoted(std::string_view text) {
    // Empty text falls through to quoting and becomes '', so the shell still sees one empty word.
    if (!text.empty() && std::all_of(text.begin(), text.end(), literalForShell)) {
        return std::string(text);
    }
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') {
            // Each quote closes the quoted run, adds an escaped quote and reopens it: it's becomes
            // 'it'\''s'.
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

ProgramChoice chooseProgram(std::string_view chosen, bool executable, std::string_view path) {
    ProgramChoice choice;
    // An empty path, or one of blanks only, counts as blank.
    choice.path = path.find_first_not_of(' ') == std::string_view::npos ? folderOf(chosen)
                                                                        : std::string(path);
    if (namesOldProgram(chosen)) {
        choice.command = chosen;
    } else if (executable) {
        choice.command = shellQuoted(chosen);
    } else {
        choice.command = "START " + std::string(chosen);
    }
    return choice;
}

std::string alarmFileToPlay(std::string_view alarmFile) {
    const auto end = alarmFile.find_last_not_of(' ');
    // Only trailing spaces go; an empty or all-blank name gives "". Leading blanks are kept.
    return end == std::string_view::npos ? std::string()
                                         : std::string(alarmFile.substr(0, end + 1));
}

}  // namespace chronoly
