#pragma once
// The desktop program chronoly:
//
//   chronoly [-C DIR]... [--screenshot FILE] [Qt options such as -platform offscreen]
//   chronoly --help | --version
//
// It works on the record files and RX40.INI of the current directory, or
// of DIR. A start-up failure that ends the program (after the user has
// seen why) prints its text on stderr and exits 1; a usage error exits 2.
// Closing the frame, its tray menu's "&Close", the end of the session and
// SIGTERM or SIGINT end it with 0 after the frame's close-down.
//
// --screenshot FILE (for the documentation) saves a picture of the frame as
// PNG once it has opened, and ends.
//
// Without a display (and without -platform offscreen) it says so in one
// line and exits 1. On the offscreen and minimal platforms, where nobody
// sees its windows, questions are answered with their default button and
// written to stderr, and window placements are left as they were.

#include <string>
#include <vector>

namespace chronoly {

struct DesktopArguments {
    std::vector<std::string> directories;  // -C, in order
    std::string screenshot;
    bool help = false;
    bool version = false;
    std::string error;  // a usage error
};

// `args` are the arguments after the program name, Qt's own taken out.
DesktopArguments parseDesktopArguments(const std::vector<std::string>& args);

// What must be known before Qt starts (it needs a display to start): the
// requests that need none, and the platform asked for.
struct EarlyArguments {
    bool help = false;
    bool version = false;
    std::string platform;  // -platform NAME; empty when not given
};

// `args` are all arguments after the program name, Qt's included.
EarlyArguments scanEarlyArguments(const std::vector<std::string>& args);

// The text of --help.
extern const char* const kDesktopUsage;

int runDesktopProgram(int argc, char** argv);

}  // namespace chronoly
