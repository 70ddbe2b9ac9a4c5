#pragma once
// What choosing a file with a task's "&Browse" puts into the task. A file
// that may be run becomes the command itself (quoted for /bin/sh where it
// needs it); any other file, a document or a .desktop file, is started
// through "START ", which hands it to the desktop's opener. A name holding
// .EXE, .COM or .BAT (in any case) is taken as a command as it stands. A
// blank start folder becomes the chosen file's folder.

#include <string>
#include <string_view>

namespace chronoly {

struct ProgramChoice {
    std::string command;
    std::string path;
    friend bool operator==(const ProgramChoice&, const ProgramChoice&) = default;
};

// `chosen` is the file's full name; `executable` whether it may be run;
// `path` the start folder the task has now.
ProgramChoice chooseProgram(std::string_view chosen, bool executable, std::string_view path);

// The text up to, not including, the last '/' (empty when there is none).
std::string folderOf(std::string_view file);

// `text` as one word for /bin/sh: unchanged when it holds only characters
// the shell takes literally, else in single quotes.
std::string shellQuoted(std::string_view text);

// The file "&Play" is to play: the alarm file without trailing blanks;
// empty when there is none, and the WAV file dialog opens instead.
std::string alarmFileToPlay(std::string_view alarmFile);

}  // namespace chronoly
