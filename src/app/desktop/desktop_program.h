#pragma once
// The desktop program chronoly:
//
//   chronoly [-C DIR]... [Qt options such as -platform offscreen]
//
// It works on the record files and RX40.INI of the current directory, or
// of DIR. A start-up failure that ends the program (after the user has
// seen why) prints its text on stderr and exits 1; a usage error exits 2.
// Closing the frame, its tray menu's "&Close", the end of the session and
// SIGTERM or SIGINT end it with 0 after the frame's close-down.
//
// --screenshot FILE (for the documentation) saves a picture of the frame as
// PNG once it has opened, and ends.

#include <string>
#include <vector>

namespace chronoly {

struct DesktopArguments {
    std::vector<std::string> directories;  // -C, in order
    std::string screenshot;
    bool help = false;
    std::string error;  // a usage error
};

// `args` are the arguments after the program name, Qt's own taken out.
DesktopArguments parseDesktopArguments(const std::vector<std::string>& args);

int runDesktopProgram(int argc, char** argv);

}  // namespace chronoly
