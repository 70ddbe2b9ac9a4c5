#include "platform/program_launcher.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

extern char** environ;

namespace chronoly {

namespace {

bool startsWithStart(std::string_view command) {
    constexpr std::string_view kStart = "START ";
    if (command.size() < kStart.size()) return false;
    for (std::size_t i = 0; i < kStart.size(); ++i) {
        const char c = command[i];
        const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        if (upper != kStart[i]) return false;
    }
    return true;
}

std::string_view trimBlanks(std::string_view s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

bool isExecutableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// The program's path as exec wants it, found in PATH when it holds no '/'
// (searched here, since the child may only make async-signal-safe calls).
std::string resolveProgram(const std::string& program) {
    if (program.find('/') != std::string::npos) return program;
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const auto colon = dirs.find(':');
        std::string dir(dirs.substr(0, colon));
        if (dir.empty()) dir = ".";
        const std::string candidate = dir + "/" + program;
        if (isExecutableFile(candidate)) return candidate;
        if (colon == std::string_view::npos) return {};
        dirs.remove_prefix(colon + 1);
    }
}

// Words the shell runs itself rather than as a program.
constexpr std::string_view kShellWords[] = {
    "!",        "{",      "}",       "case",     "do",     "done",    "elif",  "else",
    "esac",     "fi",     "for",     "if",       "in",     "then",    "until", "while",
    "break",    ":",      ".",       "continue", "eval",   "exec",    "exit",  "export",
    "readonly", "return", "set",     "shift",    "times",  "trap",    "unset", "alias",
    "bg",       "cd",     "command", "echo",     "false",  "fc",      "fg",    "getopts",
    "hash",     "jobs",   "kill",    "local",    "printf", "pwd",     "read",  "test",
    "[",        "true",   "type",    "ulimit",   "umask",  "unalias", "wait",
};

// The program a shell command runs, when its first word names one plainly:
// a word of ordinary characters, possibly quoted (a path with blanks), that
// is no word of the shell's own. Anything the shell would expand or treat
// specially (variables, redirections, assignments, patterns, groups) gives
// nullopt: only the shell can tell what such a command runs.
std::optional<std::string> plainProgramOf(std::string_view command) {
    std::size_t i = command.find_first_not_of(" \t");
    if (i == std::string_view::npos) return std::nullopt;
    std::string word;
    bool quoted = false;
    for (; i < command.size(); ++i) {
        const char c = command[i];
        if (c == ' ' || c == '\t' || c == '\n') break;
        if (c == '\'' || c == '"') {
            const std::size_t close = command.find(c, i + 1);
            if (close == std::string_view::npos) return std::nullopt;
            const std::string_view inside = command.substr(i + 1, close - i - 1);
            if (c == '"' && inside.find_first_of("$`\\") != std::string_view::npos) {
                return std::nullopt;
            }
            word += inside;
            quoted = true;
            i = close;
            continue;
        }
        if (std::string_view("$`\\|&;<>(){}*?[]~#=!").find(c) != std::string_view::npos) {
            return std::nullopt;
        }
        word += c;
    }
    if (word.empty()) return std::nullopt;
    if (!quoted) {
        for (const std::string_view shellWord : kShellWords) {
            if (word == shellWord) return std::nullopt;
        }
    }
    return word;
}

// Why the shell would fail to run `program` in `directory` (empty: ours),
// as a start code; 0 when nothing stands in its way. The shell itself
// cannot tell us: it has started, so the start has succeeded by the time
// it finds the program missing.
int programProblem(const std::string& program, const std::string& directory) {
    std::string path;
    if (program.find('/') == std::string::npos) {
        if (resolveProgram(program).empty()) return launch_code::kFileNotFound;
        return 0;
    }
    path = (program.front() == '/' || directory.empty()) ? program : directory + "/" + program;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return errno == ENOENT ? launch_code::kFileNotFound : launchCodeForErrno(errno);
    }
    if (S_ISDIR(st.st_mode) || ::access(path.c_str(), X_OK) != 0) {
        return launch_code::kAccessDenied;
    }
    return 0;
}

[[noreturn]] void reportAndExit(int pipe, int code) {
    [[maybe_unused]] const ssize_t written = ::write(pipe, &code, sizeof code);
    ::_exit(127);
}

// Runs in the detached grandchild: only async-signal-safe calls from here on.
[[noreturn]] void execDetached(const char* program, char* const* argv, const char* directory,
                               int pipe, int descriptorLimit) {
    if (directory != nullptr && ::chdir(directory) != 0)
        reportAndExit(pipe, launch_code::kPathNotFound);
    const int devNull = ::open("/dev/null", O_RDONLY);
    if (devNull >= 0 && devNull != STDIN_FILENO) {
        ::dup2(devNull, STDIN_FILENO);
        ::close(devNull);
    }
    // Whatever this process blocks or ignores is no concern of the program.
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig) {
        if (sig != SIGKILL && sig != SIGSTOP) ::sigaction(sig, &standard, nullptr);
    }
    // Descriptors someone opened without close-on-exec (record files hold
    // locks) must not live on in the program.
    closeInheritedDescriptors(pipe, descriptorLimit);
    ::execve(program, argv, environ);
    reportAndExit(pipe, launchCodeForErrno(errno));
}

// How many descriptors a process may have open: none is numbered higher.
int descriptorLimit() {
    constexpr rlim_t kMost = 1 << 20;
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
        limit.rlim_cur > kMost) {
        return static_cast<int>(kMost);
    }
    return static_cast<int>(limit.rlim_cur);
}

}  // namespace

int systemCloseRange(unsigned first, unsigned last, int flags) {
    return ::close_range(first, last, flags);
}

void closeInheritedDescriptors(int keep, int limit, CloseRangeCall closeRange) {
    if (closeRange(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
    // Kernels before 5.11 lack the call or the flag. `keep` reports a
    // failed exec and closes at a successful one by itself.
    for (int fd = 3; fd < limit; ++fd) {
        if (fd != keep) ::close(fd);
    }
}

std::vector<std::string> launchArguments(std::string_view command, const LauncherOptions& options) {
    if (!startsWithStart(command)) return {options.shell, "-c", std::string(command)};
    std::string_view target = trimBlanks(command.substr(6));
    if (target.size() >= 2 && target.front() == '"' && target.back() == '"') {
        target = target.substr(1, target.size() - 2);
    }
    return {options.opener, std::string(target)};
}

int launchCodeForErrno(int error) {
    switch (error) {
        case ENOENT:
            return launch_code::kFileNotFound;
        case ENOTDIR:
            return launch_code::kPathNotFound;
        case EACCES:
        case EPERM:
            return launch_code::kAccessDenied;
        case ENOMEM:
        case EAGAIN:
            return launch_code::kOutOfResources;
        case ENOEXEC:
            return launch_code::kBadFormat;
        default:
            return launch_code::kOtherFailure;
    }
}

int LinuxProgramLauncher::start(std::string_view command, const std::string& directory) const {
    std::vector<std::string> args = launchArguments(command, options_);
    const std::string program = resolveProgram(args.front());
    if (program.empty()) return launch_code::kFileNotFound;
    if (!directory.empty()) {
        struct stat st {};
        if (::stat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
            ::access(directory.c_str(), X_OK) != 0) {
            return launch_code::kPathNotFound;
        }
    }
    if (!startsWithStart(command)) {
        if (const std::optional<std::string> shellProgram = plainProgramOf(command)) {
            if (const int problem = programProblem(*shellProgram, directory)) return problem;
        }
    }
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const char* dir = directory.empty() ? nullptr : directory.c_str();

    const int limit = descriptorLimit();
    // The grandchild reports a failure to start through this pipe; at a
    // successful exec the pipe closes with nothing written.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return launch_code::kOutOfResources;
    const pid_t middle = ::fork();
    if (middle < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return launch_code::kOutOfResources;
    }
    if (middle == 0) {
        // The middle process leaves our session and ends at once, so the
        // program is adopted by init rather than left as our child.
        ::close(report[0]);
        ::setsid();
        const pid_t program_pid = ::fork();
        if (program_pid < 0) reportAndExit(report[1], launch_code::kOutOfResources);
        if (program_pid > 0) ::_exit(0);
        execDetached(program.c_str(), argv.data(), dir, report[1], limit);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    int code = 0;
    std::size_t got = 0;
    auto* bytes = reinterpret_cast<char*>(&code);
    while (got < sizeof code) {
        const ssize_t n = ::read(report[0], bytes + got, sizeof code - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(report[0]);
    return got == sizeof code ? code : launch_code::kStarted;
}

}  // namespace chronoly
