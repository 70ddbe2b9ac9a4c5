#pragma once
// Starting the programs and documents that tasks name.
//
// A command runs as "/bin/sh -c COMMAND"; a command "START x" opens the
// document x with the desktop's opener (xdg-open). The program is started
// detached: in a session of its own, with stdin from /dev/null, in the
// given folder, and never becomes a zombie of ours, since the process that
// forks it ends at once and is reaped here. The caller's current folder is
// never changed.
//
// The result keeps the old start-call convention: 32 or more is success,
// below 32 a failure code (kFileNotFound, kPathNotFound, ...).

#include <string>
#include <string_view>
#include <vector>

#include "platform/program_starter.h"

namespace chronoly {

struct LauncherOptions {
    std::string shell = "/bin/sh";
    // Looked up in PATH when it holds no '/'.
    std::string opener = "xdg-open";
};

namespace launch_code {
inline constexpr int kStarted = 33;
inline constexpr int kFileNotFound = 2;    // the shell or the opener is missing
inline constexpr int kPathNotFound = 3;    // the folder to start in is missing
inline constexpr int kAccessDenied = 5;    // the shell or the opener may not be run
inline constexpr int kOutOfResources = 8;  // no process could be made
inline constexpr int kBadFormat = 11;      // the shell or the opener is no program
inline constexpr int kOtherFailure = 31;
}  // namespace launch_code

// The argument vector `command` becomes, its first element the program to
// run: the shell with "-c" and the command, or for "START x" (START in any
// case) the opener with x, one pair of enclosing double quotes removed.
std::vector<std::string> launchArguments(std::string_view command, const LauncherOptions& options);

// The failure code for an errno met while starting a program.
int launchCodeForErrno(int error);

// The system's close_range, or a stand-in with its signature.
using CloseRangeCall = int (*)(unsigned first, unsigned last, int flags);
int systemCloseRange(unsigned first, unsigned last, int flags);

// Lets no descriptor from 3 on but `keep` live on past the coming exec:
// close_range marks them all close-on-exec at once; where it fails (kernels
// before 5.11), each one below `limit` is closed here. Safe between fork
// and exec.
void closeInheritedDescriptors(int keep, int limit, CloseRangeCall closeRange = systemCloseRange);

class LinuxProgramLauncher final : public ProgramStarter {
public:
    explicit LinuxProgramLauncher(LauncherOptions options = {}) : options_(std::move(options)) {}

    // Returns once the program runs or has failed to start.
    int start(std::string_view command, const std::string& directory) const override;

private:
    LauncherOptions options_;
};

}  // namespace chronoly
