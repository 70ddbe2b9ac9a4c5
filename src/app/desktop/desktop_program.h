#pragma once
// The desktop program chronoly (its command line: desktop_arguments.h).
// It works on the record files and RX40.INI of the current directory, of
// the user's own folder with --user, or of DIR with -C. A start-up failure
// that ends the program (after the user has seen why) prints its text on
// stderr and exits 1; a usage error exits 2. Closing the frame, its tray
// menu's "&Close", the end of the session and SIGTERM or SIGINT end it
// with 0 after the frame's close-down.
//
// --screenshot FILE (for the documentation) saves a picture of the frame as
// PNG once it has opened, and ends.
//
// Without a display (and without -platform offscreen) it says so in one
// line and exits 1. On the offscreen and minimal platforms, where nobody
// sees its windows, questions are answered with their default button and
// written to stderr, and window placements are left as they were.

#include "app/desktop/desktop_arguments.h"

namespace chronoly {

int runDesktopProgram(int argc, char** argv);

}  // namespace chronoly
