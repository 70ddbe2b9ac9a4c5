#pragma once
// A program started by a test, with its standard output readable line by
// line, and ended with a signal of the test's choosing.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace chronoly::testing_support {

struct ChildOptions {
    // stderr comes through the pipe with stdout, instead of going where the
    // test's goes.
    bool readStderr = false;
    // Variables taken out of the test's environment for the program.
    std::vector<std::string> unset;
};

class ChildProcess {
public:
    // Starts `argv[0]` with the arguments; stdout comes through a pipe.
    explicit ChildProcess(const std::vector<std::string>& argv, const ChildOptions& options = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    // The next line of output without its newline; nullopt at the end of
    // output or when `timeout` passes first.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout);
    // All output up to its end (or until `timeout` passes).
    std::string readAll(std::chrono::milliseconds timeout);
    void signal(int sig);
    // Waits for the process to end and returns its wait status.
    int wait();

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string buffer_;
    bool waited_ = false;
};

}  // namespace chronoly::testing_support
