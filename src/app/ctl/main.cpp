/*
 * Passes the arguments after the program name to runChronolyctl and returns its exit code.
 */
#include <iostream>
#include <string>
#include <vector>

#include "app/ctl/ctl.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    return chronoly::ctl::runChronolyctl(args, std::cout, std::cerr);
}
