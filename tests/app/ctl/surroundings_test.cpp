// chronolyctl in unusual surroundings: the record file is a folder, another
// program's file, cut short or not writable, or the folder is not
// writable. Each ends with a message that names the problem and a failure
// status, and leaves whatever was there as it was. The program runs as a
// user of its own: as the superuser, through setpriv as nobody, since the
// superuser writes whatever the permissions say.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "ctl_test_support.h"
#include "store/file/file_check.h"
#include "support/child_process.h"
#include "support/program_runs.h"

namespace chronoly::ctl::testing {
namespace {

namespace fs = std::filesystem;

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

struct Surroundings {
    const char* name;
    std::function<void(const std::string& dir)> prepare;
    std::vector<std::string> command;
    const char* says;  // a piece of the message
};

const Surroundings kCases[] = {
    {"the record file is a folder",
     [](const std::string& dir) { fs::create_directory(dir + "/SM.KDB"); },
     {"list"},
     "Is a directory"},
    {"the record file is another program's",
     [](const std::string& dir) {
         writeBytes(dir + "/SM.KDB", "\x89PNG\r\n\x1a\n" + std::string(4000, 'x'));
     },
     {"add", "--type", "None", "--description", "x", "--schedule", "Once", "--date", "2030-01-01"},
     "Invalid Data File (36)"},
    {"the record file is cut short",
     [](const std::string& dir) {
         writeSampleFile(dir);
         fs::resize_file(dir + "/SM.KDB", 300);
     },
     {"list"},
     "Invalid Data File (36)"},
    {"the record file is read-only",
     [](const std::string& dir) {
         writeSampleFile(dir);
         fs::permissions(dir + "/SM.KDB",
                         fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
     },
     {"add", "--type", "None", "--description", "x", "--schedule", "Once", "--date", "2030-01-01"},
     "Access Denied (5)"},
    {"the folder is read-only",
     [](const std::string& dir) {
         fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
     },
     {"add", "--type", "None", "--description", "x", "--schedule", "Once", "--date", "2030-01-01"},
     "Access Denied (5)"},
};

// Every file below `dir` with its bytes.
std::map<std::string, std::string> contents(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (entry.is_regular_file()) {
            files[entry.path().string()] = testing_support::fileText(entry.path().string());
        }
    }
    return files;
}

constexpr unsigned kNobody = 65534;

std::string quoted(const std::string& text) {
    std::string q = "'";
    for (char ch : text) q += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return q + "'";
}

// Runs chronolyctl with `args` as a user that is not the superuser, its
// messages in `said`; its exit status.
int runAsUser(const std::vector<std::string>& args, std::string* said) {
    std::string line = "exec ";
    if (::geteuid() == 0) line += "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    line += quoted(CHRONOLYCTL_PATH);
    for (const std::string& a : args) line += " " + quoted(a);
    testing_support::ChildProcess program({"/bin/sh", "-c", line + " 2>&1"});
    while (auto text = program.readLine(std::chrono::seconds(20))) *said += *text + "\n";
    const int status = program.wait();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Surroundings, EachEndsWithAMessageAndAFailureAndChangesNothing) {
    for (const Surroundings& c : kCases) {
        SCOPED_TRACE(c.name);
        TempDirectory dir("chronoly-odd");
        ASSERT_FALSE(dir.path().empty());
        fs::permissions(dir.path(),
                        fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
        c.prepare(dir.path());
        if (::geteuid() == 0) {
            // Everything belongs to the user the program runs as.
            ASSERT_EQ(::chown(dir.path().c_str(), kNobody, kNobody), 0);
            for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
                ASSERT_EQ(::chown(entry.path().c_str(), kNobody, kNobody), 0);
            }
        }
        const auto before = contents(dir.path());
        std::vector<std::string> args{"-C", dir.path()};
        args.insert(args.end(), c.command.begin(), c.command.end());
        std::string said;
        EXPECT_EQ(runAsUser(args, &said), 1);
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_EQ(contents(dir.path()), before);
        fs::permissions(dir.path(), fs::perms::owner_all);
    }
}

// Another program holding the record file locked for longer than any
// single wait of the store: chronolyctl says on stderr that it waits, and
// does its work once the file is free. The holder keeps the lock past the
// open's own waits (2 s, then 10 s after "Recover=10"), so the wait that
// follows is the one that lasts as long as the lock does.
TEST(Surroundings, AFileAnotherProgramHoldsLockedIsWaitedForAndSaidSo) {
    TempDirectory dir("chronoly-held");
    ASSERT_FALSE(dir.path().empty());
    writeSampleFile(dir.path());
    constexpr int kHoldSeconds = 15;
    testing_support::ChildProcess holder(
        {RECORD_FILE_WORKER, "hold-lock", dir.path(), std::to_string(kHoldSeconds)});
    ASSERT_EQ(holder.readLine(std::chrono::seconds(20)).value_or(""), "locked");
    const auto locked = std::chrono::steady_clock::now();

    testing_support::ChildOptions withStderr;
    withStderr.readStderr = true;
    testing_support::ChildProcess ctl(
        {CHRONOLYCTL_PATH, "-C", dir.path(), "add", "--type", "None", "--description", "later",
         "--schedule", "Once", "--date", "2030-01-01"},
        withStderr);
    const std::optional<std::string> waiting = ctl.readLine(std::chrono::seconds(10));
    EXPECT_EQ(waiting.value_or(""),
              "chronolyctl: Waiting for SM.KDB, which another program holds locked; going on as "
              "soon as it is free");
    // Said while the lock is still held, and well before the open gives up
    // in the old way.
    EXPECT_LT(std::chrono::steady_clock::now() - locked, std::chrono::seconds(kHoldSeconds));
    const std::optional<std::string> id = ctl.readLine(std::chrono::seconds(kHoldSeconds + 20));
    EXPECT_EQ(id.value_or(""), "3");
    EXPECT_GE(std::chrono::steady_clock::now() - locked, std::chrono::seconds(kHoldSeconds));
    EXPECT_EQ(ctl.readLine(std::chrono::seconds(5)), std::nullopt);
    const int status = ctl.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(holder.readLine(std::chrono::seconds(5)).value_or(""), "released");
    holder.wait();

    const CheckReport report = checkRecordFile(realFileSystem(), dir.file("SM.KDB"));
    EXPECT_TRUE(report.sound()) << ::testing::PrintToString(report.faults);
}

}  // namespace
}  // namespace chronoly::ctl::testing
