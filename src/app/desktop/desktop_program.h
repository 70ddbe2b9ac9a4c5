#pragma once
// The desktop program chronoly (its command line: desktop_arguments.h).
// A start-up failure that ends the program (after the user has seen why)
// prints its text on stderr and exits 1; a usage error exits 2. Closing the
// frame, its tray menu's "&Close", the end of the session and SIGTERM or
// SIGINT end it with 0 after the frame's close-down.

namespace chronoly {

int runDesktopProgram(int argc, char** argv);

}  // namespace chronoly
