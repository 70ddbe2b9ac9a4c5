#pragma once
// Small helpers for tests that run the real programs.

#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace chronoly::testing_support {

// Runs `argv` to its end and gives its first line of output, or nullopt
// when it failed.
inline std::optional<std::string> firstLineOfRun(const std::vector<std::string>& argv) {
    ChildProcess program(argv);
    const std::optional<std::string> line = program.readLine(std::chrono::seconds(20));
    const int status = program.wait();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return line.value_or("");
}

// The whole file; empty when it cannot be read.
inline std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace chronoly::testing_support
