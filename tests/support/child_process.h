#pragma once
// A program started by a test, with its standard output readable line by
// line, and ended with a signal of the test's choosing.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace chronoly::testing_support {

class ChildProcess {
public:
    // Starts `argv[0]` with the arguments; stdout comes through a pipe,
    // stderr goes where the test's goes. With `input`, stdin is a pipe the
    // test writes to (writeLine); else it is the test's own.
    explicit ChildProcess(const std::vector<std::string>& argv, bool input = false);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    // The next line of output without its newline; nullopt at the end of
    // output or when `timeout` passes first.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout);
    // Writes `line` and a newline to the program's stdin (needs `input`).
    bool writeLine(const std::string& line);
    void signal(int sig);
    // Waits for the process to end and returns its wait status.
    int wait();

private:
    pid_t pid_ = -1;
    int out_ = -1;
    int in_ = -1;
    std::string buffer_;
    bool waited_ = false;
};

}  // namespace chronoly::testing_support
