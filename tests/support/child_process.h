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
    // stdin is a pipe the test writes to (writeLine); else it is the test's
    // own.
    bool input = false;
};

class ChildProcess {
public:
    // Starts `argv[0]` with the arguments; stdout comes through a pipe,
    // stderr goes where the test's goes unless `options` say otherwise.
    explicit ChildProcess(const std::vector<std::string>& argv, const ChildOptions& options = {});
    ChildProcess(const std::vector<std::string>& argv, bool input);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    // The next line of output without its newline; nullopt at the end of
    // output or when `timeout` passes first.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout);
    // Writes `line` and a newline to the program's stdin (needs `input`).
    bool writeLine(const std::string& line);
    // All output up to its end (or until `timeout` passes).
    std::string readAll(std::chrono::milliseconds timeout);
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
