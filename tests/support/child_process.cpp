/*
 * Starts a test's program with fork and execve, with stdout, and optionally stderr, sent into a
 * pipe the test reads; stdin can also be a pipe the test writes to. readLine splits the pipe
 * output into lines through buffer_, and readAll is built on it, so bytes read ahead by one call
 * are kept for the next. The process is reaped at most once, tracked by waited_; a destructor that
 * finds it unreaped kills it first, so it never leaves a zombie.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <utility>

// The test's own environment, filtered below into the child's.
extern char** environ;

namespace chronoly::testing_support {

namespace {

ChildOptions withInput(bool input) {
    ChildOptions options;
    options.input = input;
    return options;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, bool input)
    : ChildProcess(argv, withInput(input)) {}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const ChildOptions& options) {
    const bool input = options.input;
    int fds[2];
    // O_CLOEXEC keeps the pipe ends from leaking into the executed program; dup2 below gives the
    // copies it needs without that flag. On failure pid_ stays -1, so started() reports false.
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    int inFds[2] = {-1, -1};
    if (input && pipe2(inFds, O_CLOEXEC) != 0) {
        close(fds[0]);
        close(fds[1]);
        return;
    }
    std::vector<char*> args;
    // execve takes non-const char pointers. The strings in argv stay alive until execve, which
    // runs before this constructor returns.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // Made here: after fork only async-signal-safe calls are allowed.
    std::vector<char*> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view variable(*e);
        // The name is everything before '='; for an entry with no '=', find gives npos and the
        // whole entry counts as the name.
        const std::string_view name = variable.substr(0, variable.find('='));
        if (std::find(options.unset.begin(), options.unset.end(), name) == options.unset.end()) {
            environment.push_back(*e);
        }
    }
    environment.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        // A test that dies must not leave its programs behind (an X server
        // holding the test runner's output pipe would stall it for good).
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        dup2(fds[1], STDOUT_FILENO);
        if (input) dup2(inFds[0], STDIN_FILENO);
        if (options.readStderr) dup2(fds[1], STDERR_FILENO);
        execve(args[0], args.data(), environment.data());
        // Reached only if execve failed. _exit skips the atexit handlers and stdio buffers copied
        // from the test, and the test sees exit status 127.
        _exit(127);
    }
    // The parent drops its write end, so reads reach end of file once the child and its
    // descendants close theirs.
    close(fds[1]);
    out_ = fds[0];
    if (input) {
        close(inFds[0]);
        in_ = inFds[1];
    }
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0 && !waited_) {
        kill(pid_, SIGKILL);
        wait();
    }
    if (out_ >= 0) close(out_);
    if (in_ >= 0) close(in_);
}

bool ChildProcess::writeLine(const std::string& line) {
    // Fails at once when the child was started without an input pipe.
    if (in_ < 0) return false;
    const std::string bytes = line + "\n";
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(in_, bytes.data() + done, bytes.size() - done);
        // A write interrupted by a signal is retried, and a partial write continues from where it
        // stopped.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// One deadline covers the whole call. For example, with a 20 s timeout and 5 s spent on a chunk
// without a newline, the next poll gets at most 15 s.
std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto newline = buffer_.find('\n');
        if (newline != std::string::npos) {
            std::string line = buffer_.substr(0, newline);
            buffer_.erase(0, newline + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd p{out_, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        // Zero means poll timed out; a negative value other than EINTR is a poll error.
        if (ready <= 0) return std::nullopt;
        char chunk[4096];
        const ssize_t n = read(out_, chunk, sizeof chunk);
        // read returns 0 at end of output. A partial last line stays in buffer_ for readAll.
        if (n <= 0) return std::nullopt;
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

std::string ChildProcess::readAll(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string all;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Each readLine is given only the time left, so the loop as a whole keeps to one timeout.
        if (left.count() <= 0) break;
        const std::optional<std::string> line = readLine(left);
        if (!line) break;
        all += *line + "\n";
    }
    // Appends any unterminated tail and leaves buffer_ empty.
    return all + std::exchange(buffer_, {});
}

void ChildProcess::signal(int sig) {
    // Not sent after the process is reaped, because its pid may then belong to another process.
    if (pid_ > 0 && !waited_) kill(pid_, sig);
}

// Returns 0 when the process never started or was already reaped, not the earlier status.
int ChildProcess::wait() {
    int status = 0;
    if (pid_ > 0 && !waited_) {
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        waited_ = true;
    }
    return status;
}

}  // namespace chronoly::testing_support
