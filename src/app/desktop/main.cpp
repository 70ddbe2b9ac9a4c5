/*
 * Hands the command line to runDesktopProgram and returns its result as the process exit code.
 */
#include "app/desktop/desktop_program.h"

int main(int argc, char** argv) { return chronoly::runDesktopProgram(argc, argv); }
