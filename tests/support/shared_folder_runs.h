#pragma once
// Helpers for tests that run copies of the scheduler on one folder: tasks
// put in with chronolyctl, and what was performed and recorded read back.

#include <sys/wait.h>

#include <chrono>
#include <ctime>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/program_runs.h"

namespace chronoly::testing_support {

// `when` in local time, formatted with strftime's `format`.
inline std::string localTimeText(std::time_t when, const char* format) {
    std::tm local{};
    ::localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

// Runs the chronolyctl at `program` in `dir` with `args`; its exit status
// (-1 when it did not end by itself), its output appended to `out`.
inline int runChronolyctl(const std::string& program, const std::string& dir,
                          std::vector<std::string> args, std::string* out = nullptr) {
    args.insert(args.begin(), {program, "-C", dir});
    ChildProcess run(args);
    while (auto line = run.readLine(std::chrono::seconds(20))) {
        if (out) *out += *line + "\n";
    }
    const int status = run.wait();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The arguments of `chronolyctl add` for a "Run Program" task described as
// "task N", due at `due`, whose command appends N to `logFile`.
inline std::vector<std::string> numberedTaskArguments(int n, std::time_t due,
                                                      const std::string& logFile) {
    return {"add",
            "--type",
            "Run Program",
            "--description",
            "task " + std::to_string(n),
            "--command",
            "echo " + std::to_string(n) + " >> " + logFile,
            "--date",
            localTimeText(due, "%Y-%m-%d"),
            "--time",
            localTimeText(due, "%H:%M:%S"),
            "--no-warn-if-missed"};
}

// How often each number stands in `file`, one a line.
inline std::map<int, int> numbersIn(const std::string& file) {
    std::map<int, int> count;
    std::istringstream lines(fileText(file));
    for (int n = 0; lines >> n;) ++count[n];
    return count;
}

// How many history records `chronolyctl history` lists for each "task N".
inline std::map<int, int> historyOfNumberedTasks(const std::string& program,
                                                 const std::string& dir) {
    std::string out;
    std::map<int, int> count;
    if (runChronolyctl(program, dir, {"history"}, &out) != 0) return count;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        const auto at = line.rfind(" task ");
        if (at != std::string::npos) ++count[std::stoi(line.substr(at + 6))];
    }
    return count;
}

}  // namespace chronoly::testing_support
