/*
 * Checks that a real and an in-memory file system keep one contract for opening, reading, writing,
 * truncating and byte-range locking, then tests what only real files can show. Each parameterized
 * test builds an Environment from kImplementations. The Environment supplies the FileSystem, a
 * path for a bare name, and a second spelling of that path. Tests open files through it with
 * openOrFail and compare whole contents with readAll. Lock scenarios are tables of steps replayed
 * in order against three files open on one path. The real-only tests cover canonical paths, errno
 * reporting, close-on-exec descriptors, the clock, and a lock held by a forked child process.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "store/file/file_io.h"
#include "store/file/memory_file_system.h"
#include "support/temp_directory.h"

namespace chronoly {
namespace {

using testing_support::TempDirectory;

using Bytes = std::vector<std::uint8_t>;

// Largest signed 64-bit value, used as the last file offset. It is kept unsigned so tests can pass
// kMaxOffset + 1 and larger to the unsigned offset parameters and expect refusal.
constexpr std::uint64_t kMaxOffset = std::numeric_limits<std::int64_t>::max();
// 2^31 = 2147483648, one past the largest signed 32-bit value. Lock ranges placed around it cross
// the 32-bit boundary, far beyond the end of any file these tests write.
constexpr std::uint64_t k2G = std::uint64_t{1} << 31;

// One file system under test and where its files go.
class Environment {
public:
    virtual ~Environment() = default;
    virtual FileSystem& fs() = 0;
    // Maps a bare name to the path where that environment keeps its files; the result is what gets
    // passed to fs().
    virtual std::string path(const std::string& name) = 0;
    // Another spelling of path(name) that names the same file.
    virtual std::string otherSpelling(const std::string& name) = 0;
    // Lets SetUp stop a test when the environment could not be prepared; environments that need no
    // preparation keep the default.
    virtual bool ready() const { return true; }
};

// Keeps files under a fresh TempDirectory on disk. otherSpelling inserts "/./", so the path
// differs as text but resolves to the same file.
class RealEnvironment final : public Environment {
public:
    FileSystem& fs() override { return realFileSystem(); }
    std::string path(const std::string& name) override { return dir_.path() + "/" + name; }
    std::string otherSpelling(const std::string& name) override {
        return dir_.path() + "/./" + name;
    }
    // An empty path from TempDirectory means the directory could not be made.
    bool ready() const override { return !dir_.path().empty(); }

private:
    TempDirectory dir_;
};

// Each instance owns its own MemoryFileSystem, so tests never see each other's files. The "./"
// spelling must be recognised by the memory file system as the same name.
class MemoryEnvironment final : public Environment {
public:
    FileSystem& fs() override { return fs_; }
    std::string path(const std::string& name) override { return name; }
    std::string otherSpelling(const std::string& name) override { return "./" + name; }

private:
    MemoryFileSystem fs_;
};

// Pairs a printable name with a factory, so each test gets a fresh environment rather than sharing
// one.
struct Implementation {
    const char* name;
    std::function<std::unique_ptr<Environment>()> make;
};

// Lets googletest print the parameter as its name instead of a dump of its bytes.
void PrintTo(const Implementation& implementation, std::ostream* os) { *os << implementation.name; }

const Implementation kImplementations[] = {
    {"Real", [] { return std::make_unique<RealEnvironment>(); }},
    {"Memory", [] { return std::make_unique<MemoryEnvironment>(); }},
};

// Reports failure through a non-fatal EXPECT, because googletest's ASSERT macros can only be used
// in functions returning void. On failure the returned pointer is empty.
std::unique_ptr<RandomAccessFile> openOrFail(Environment& env, const std::string& path) {
    std::unique_ptr<RandomAccessFile> file;
    const IoStatus status = env.fs().open(path, OpenMode::CreateIfMissing, &file);
    EXPECT_TRUE(status.ok()) << path << ": errno " << status.error;
    return file;
}

// Asks for the size first, then reads it all in one call from offset 0; a short read shows up as
// got differing from size.
Bytes readAll(RandomAccessFile& file) {
    std::uint64_t size = 0;
    EXPECT_TRUE(file.size(&size).ok());
    Bytes out(size);
    std::size_t got = 0;
    EXPECT_TRUE(file.read(0, out, &got).ok());
    EXPECT_EQ(got, size);
    return out;
}

// ---------------------------------------------------------------------------
// Reads, writes, sizes and truncates: what both file systems must agree on.

class FileSystemContract : public ::testing::TestWithParam<Implementation> {
protected:
    // Each test gets a fresh environment. ASSERT in SetUp stops the test body when the environment
    // is not ready.
    void SetUp() override {
        env_ = GetParam().make();
        ASSERT_TRUE(env_->ready());
    }
    std::unique_ptr<Environment> env_;
};

TEST_P(FileSystemContract, OpenModes) {
    std::unique_ptr<RandomAccessFile> file;
    // ExistingOnly on a missing file must fail with ENOENT, leave the out pointer empty and create
    // nothing.
    EXPECT_EQ(env_->fs().open(env_->path("t.dat"), OpenMode::ExistingOnly, &file).error, ENOENT);
    EXPECT_EQ(file, nullptr);
    EXPECT_FALSE(env_->fs().exists(env_->path("t.dat")));

    ASSERT_TRUE(env_->fs().open(env_->path("t.dat"), OpenMode::CreateIfMissing, &file).ok());
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(env_->fs().exists(env_->path("t.dat")));
    EXPECT_TRUE(env_->fs().exists(env_->otherSpelling("t.dat")));
    // Preset to 99 so that a size() call which left the value untouched would fail the check.
    std::uint64_t size = 99;
    ASSERT_TRUE(file->size(&size).ok());
    EXPECT_EQ(size, 0u);
    ASSERT_TRUE(file->write(0, Bytes{1, 2, 3}).ok());

    // Opening an existing file, either way, keeps what it holds.
    for (OpenMode mode : {OpenMode::ExistingOnly, OpenMode::CreateIfMissing}) {
        std::unique_ptr<RandomAccessFile> again;
        // Opening through the other spelling must reach the same bytes, not a new empty file.
        ASSERT_TRUE(env_->fs().open(env_->otherSpelling("t.dat"), mode, &again).ok());
        EXPECT_EQ(readAll(*again), (Bytes{1, 2, 3}));
    }
}

TEST_P(FileSystemContract, ReadsAreShortOnlyAtEndOfFile) {
    auto file = openOrFail(*env_, env_->path("t.dat"));
    ASSERT_TRUE(file->write(0, Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}).ok());

    struct Case {
        std::uint64_t offset;
        std::size_t want;
        std::size_t got;
    };
    // Reads are against the 10 bytes 0..9. For example {4, 10, 6}: from offset 4 only 6 bytes
    // remain, so got is 6 and the last 4 buffer bytes keep 0xEE. Offsets at or past the end
    // succeed with 0 bytes rather than failing.
    for (const Case& c : {Case{0, 10, 10}, Case{2, 3, 3}, Case{4, 10, 6}, Case{9, 1, 1},
                          Case{10, 4, 0}, Case{1000, 4, 0}, Case{0, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " want " << c.want);
        // The 0xEE fill exposes any byte written beyond got.
        Bytes out(c.want, 0xEE);
        std::size_t got = 12345;
        ASSERT_TRUE(file->read(c.offset, out, &got).ok());
        ASSERT_EQ(got, c.got);
        // Byte p of the file holds the value p, so the byte at out[i] must equal offset + i.
        for (std::size_t i = 0; i < got; ++i) EXPECT_EQ(out[i], c.offset + i);
        for (std::size_t i = got; i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE);
    }
}

// Two open files on one path, one through each spelling, must see each other's writes at once,
// with no sync in between.
TEST_P(FileSystemContract, WritesAndTruncatesShapeTheFile) {
    auto file = openOrFail(*env_, env_->path("t.dat"));
    auto other = openOrFail(*env_, env_->otherSpelling("t.dat"));

    // A write past the end leaves a hole of zeros.
    ASSERT_TRUE(file->write(4, Bytes{7, 7}).ok());
    EXPECT_EQ(readAll(*other), (Bytes{0, 0, 0, 0, 7, 7}));
    // An overwrite in the middle, seen through the other open file.
    ASSERT_TRUE(other->write(3, Bytes{5, 6}).ok());
    EXPECT_EQ(readAll(*file), (Bytes{0, 0, 0, 5, 6, 7}));
    // An empty write never grows the file.
    ASSERT_TRUE(file->write(100, Bytes{}).ok());
    EXPECT_EQ(readAll(*file).size(), 6u);

    // Cutting the 6-byte file {0,0,0,5,6,7} to 4 leaves {0,0,0,5}, as seen through the other file.
    ASSERT_TRUE(file->truncate(4).ok());
    EXPECT_EQ(readAll(*other), (Bytes{0, 0, 0, 5}));
    // Growing again must not bring the cut bytes back.
    ASSERT_TRUE(file->truncate(6).ok());
    EXPECT_EQ(readAll(*other), (Bytes{0, 0, 0, 5, 0, 0}));
    ASSERT_TRUE(file->truncate(0).ok());
    EXPECT_EQ(readAll(*other), Bytes{});
    // Sync must still succeed after the file has been cut to nothing.
    EXPECT_TRUE(file->sync().ok());
}

// A 4-byte access at kMaxOffset - 1 would end past the largest offset, so it is refused even
// though its start is valid.
TEST_P(FileSystemContract, OffsetsPastTheLargestFileOffsetAreRefused) {
    auto file = openOrFail(*env_, env_->path("t.dat"));
    Bytes buffer(4);
    // Preset to 1 to show that a refused read resets got to 0.
    std::size_t got = 1;
    EXPECT_FALSE(file->read(kMaxOffset - 1, buffer, &got).ok());
    EXPECT_EQ(got, 0u);
    EXPECT_FALSE(file->write(kMaxOffset - 1, buffer).ok());
    EXPECT_FALSE(file->truncate(kMaxOffset + 1).ok());
}

// Names each instance after its implementation, for example
// Both/FileSystemContract.OpenModes/Real.
INSTANTIATE_TEST_SUITE_P(Both, FileSystemContract, ::testing::ValuesIn(kImplementations),
                         [](const auto& test) { return std::string(test.param.name); });

// ---------------------------------------------------------------------------
// Locks. Each scenario runs on three files open on one path (file 2 through
// another spelling of it) against both file systems, so that the driver's
// lock protocol behaves the same under tests as on disk.

enum class Op { Lock, Unlock, Close };

// file indexes the three open files in the scenario test. A range covers [offset, offset +
// length). expected is checked only for Lock steps.
struct LockStep {
    int file;
    Op op;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    bool expected = true;  // for Lock
};

struct LockScenario {
    const char* name;
    std::vector<LockStep> steps;
};

// Files 0 and 1 are opened on the same path in the same process, yet the expectations make them
// conflict, so locks must belong to each open file. In the first scenario file 0 holds [10, 20).
// File 1 is refused [19, 20) but gets [20, 25), which is only adjacent. File 1 later gets [0, 10),
// after which file 0's [9, 11) overlaps it and is refused.
const LockScenario kLockScenarios[] = {
    {"OverlapConflictsAdjacencyDoesNot",
     {{0, Op::Lock, 10, 10, true},
      {1, Op::Lock, 19, 1, false},
      {1, Op::Lock, 5, 10, false},
      {1, Op::Lock, 20, 5, true},
      {1, Op::Lock, 0, 10, true},
      {0, Op::Lock, 9, 2, false},
      {2, Op::Lock, 10, 10, false}}},
    {"SameFileRelocksAndExtends",
     {{0, Op::Lock, 0, 10, true},
      {0, Op::Lock, 0, 10, true},
      {0, Op::Lock, 5, 10, true},
      {0, Op::Lock, 2, 1, true},
      {1, Op::Lock, 14, 1, false},
      {1, Op::Lock, 15, 1, true}}},
    {"UnlockingOneByteSplitsTheRange",
     {{0, Op::Lock, 0, 100, true},
      {0, Op::Unlock, 50, 1},
      {1, Op::Lock, 50, 1, true},
      {1, Op::Lock, 49, 1, false},
      {1, Op::Lock, 51, 1, false},
      {1, Op::Lock, 0, 1, false},
      {1, Op::Lock, 99, 1, false}}},
    {"UnlockSpanningMergedLocksFreesExactlyItsRange",
     {{0, Op::Lock, 0, 10, true},
      {0, Op::Lock, 10, 10, true},
      {0, Op::Lock, 30, 10, true},
      {0, Op::Unlock, 5, 30},
      {1, Op::Lock, 5, 30, true},
      {1, Op::Lock, 4, 1, false},
      {1, Op::Lock, 35, 1, false}}},
    {"UnlockingAnotherFilesRangeChangesNothing",
     {{0, Op::Lock, 0, 10, true},
      {1, Op::Unlock, 0, 10},
      {1, Op::Lock, 3, 1, false},
      {0, Op::Unlock, 0, 10},
      {1, Op::Lock, 3, 1, true}}},
    {"UnlockedRangeCanBeRetaken",
     {{0, Op::Lock, 0, 10, true},
      {0, Op::Unlock, 0, 10},
      {1, Op::Lock, 0, 10, true},
      {0, Op::Lock, 0, 1, false},
      {1, Op::Unlock, 0, 10},
      {0, Op::Lock, 0, 1, true}}},
    {"ClosingOneFileKeepsTheOthersLocks",
     {{0, Op::Lock, 0, 10, true},
      {1, Op::Lock, 20, 10, true},
      {0, Op::Close},
      {2, Op::Lock, 0, 10, true},
      {2, Op::Lock, 20, 1, false},
      {2, Op::Lock, 29, 1, false}}},
    {"RangesFarPastTheEndOfFile",
     {{0, Op::Lock, k2G, 2048, true},
      {1, Op::Lock, k2G + 2047, 1, false},
      {1, Op::Lock, k2G - 1, 2, false},
      {1, Op::Lock, k2G + 2048, 1, true},
      {1, Op::Lock, k2G - 1, 1, true},
      {0, Op::Unlock, k2G + 1024, 1},
      {1, Op::Lock, k2G + 1024, 1, true}}},
    {"EmptyRangesAreNoLocks",
     {{0, Op::Lock, 5, 0, true},
      {1, Op::Lock, 0, 10, true},
      {0, Op::Lock, 5, 0, true},
      {1, Op::Unlock, 5, 0},
      {0, Op::Lock, 5, 1, false}}},
    {"RangeEndsAtTheLargestFileOffset",
     {{0, Op::Lock, kMaxOffset, 1, true},
      {1, Op::Lock, kMaxOffset, 1, false},
      {1, Op::Lock, 0, kMaxOffset, true},
      {1, Op::Lock, kMaxOffset, 2, false},
      {1, Op::Lock, kMaxOffset + 1, 1, false},
      {1, Op::Lock, 1, kMaxOffset + 1, false}}},
};

void PrintTo(const LockScenario& scenario, std::ostream* os) { *os << scenario.name; }

using LockParam = std::tuple<Implementation, LockScenario>;

class FileSystemLock : public ::testing::TestWithParam<LockParam> {};

// Steps run in order and share the files' lock state, so each expectation depends on every step
// before it.
TEST_P(FileSystemLock, Scenario) {
    const auto& [implementation, scenario] = GetParam();
    auto env = implementation.make();
    ASSERT_TRUE(env->ready());
    // Two files use the same spelling and the third uses the other spelling, so locks must be
    // keyed by the file and not by the path text.
    std::unique_ptr<RandomAccessFile> files[] = {
        openOrFail(*env, env->path("lock.dat")),
        openOrFail(*env, env->path("lock.dat")),
        openOrFail(*env, env->otherSpelling("lock.dat")),
    };
    for (const auto& file : files) ASSERT_NE(file, nullptr);

    int stepNumber = 0;
    for (const LockStep& step : scenario.steps) {
        SCOPED_TRACE(testing::Message() << "step " << stepNumber++ << ": file " << step.file << " ["
                                        << step.offset << ", +" << step.length << ")");
        RandomAccessFile* file = files[step.file].get();
        // A step on a file closed by an earlier Close step stops the test here.
        ASSERT_NE(file, nullptr);
        switch (step.op) {
            case Op::Lock:
                // tryLock does not wait; it reports at once whether the range was taken.
                EXPECT_EQ(file->tryLock(step.offset, step.length), step.expected);
                break;
            case Op::Unlock:
                // unlock reports nothing; its effect is checked only by later Lock steps.
                file->unlock(step.offset, step.length);
                break;
            case Op::Close:
                // Destroying the file must release only that file's locks, as
                // ClosingOneFileKeepsTheOthersLocks expects.
                files[step.file].reset();
                break;
        }
    }
}

// Runs every scenario against each implementation, with names such as
// Real_SameFileRelocksAndExtends.
INSTANTIATE_TEST_SUITE_P(Both, FileSystemLock,
                         ::testing::Combine(::testing::ValuesIn(kImplementations),
                                            ::testing::ValuesIn(kLockScenarios)),
                         [](const auto& test) {
                             return std::string(std::get<0>(test.param).name) + "_" +
                                    std::get<1>(test.param).name;
                         });

// ---------------------------------------------------------------------------
// What only the real files can show.

class RealFileSystem : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(dir_.path().empty()) << "mkdtemp failed"; }
    TempDirectory dir_;
};

TEST_F(RealFileSystem, CanonicalPathIsOneNameForEverySpelling) {
    FileSystem& fs = realFileSystem();
    const std::string dir = dir_.path();
    ASSERT_EQ(::mkdir((dir + "/sub").c_str(), 0777), 0);
    ASSERT_EQ(::symlink((dir + "/sub").c_str(), (dir + "/link").c_str()), 0);
    // Relative to the current working directory, so a relative spelling of the same file is also
    // covered.
    const std::string relativeDir = std::filesystem::relative(dir).string();
    ASSERT_FALSE(relativeDir.empty());

    // Before the file exists, then after: the name must not change when a
    // table creates its file.
    for (bool created : {false, true}) {
        SCOPED_TRACE(created ? "existing file" : "missing file");
        if (created) {
            std::unique_ptr<RandomAccessFile> file;
            ASSERT_TRUE(fs.open(dir + "/sub/t.dat", OpenMode::CreateIfMissing, &file).ok());
        }
        const std::string canonical = fs.canonicalPath(dir + "/sub/t.dat");
        EXPECT_EQ(canonical.front(), '/');
        // Only the last 10 characters, "/sub/t.dat", are compared, because the leading part is
        // wherever the temporary directory resolves to.
        EXPECT_EQ(canonical.substr(canonical.size() - 10), "/sub/t.dat");
        for (const std::string& spelling :
             {dir + "/sub/./t.dat", dir + "//sub/t.dat", dir + "/link/t.dat",
              dir + "/sub/../sub/t.dat", relativeDir + "/sub/t.dat"}) {
            // Covers ".", doubled slashes, a symlinked directory, ".." and a relative path. Each
            // must give the same name whether or not the file exists yet.
            EXPECT_EQ(fs.canonicalPath(spelling), canonical) << spelling;
        }
    }

    // With the directory missing too there is still an absolute name.
    const std::string missing = fs.canonicalPath(relativeDir + "/none/./t.dat");
    EXPECT_EQ(missing.front(), '/');
    EXPECT_EQ(missing.substr(missing.size() - 11), "/none/t.dat");
}

TEST_F(RealFileSystem, SymlinkedFileSharesTheCanonicalPathOfItsTarget) {
    FileSystem& fs = realFileSystem();
    std::unique_ptr<RandomAccessFile> file;
    ASSERT_TRUE(fs.open(dir_.path() + "/t.dat", OpenMode::CreateIfMissing, &file).ok());
    // The link target "t.dat" is relative, so it resolves against the link's own directory.
    ASSERT_EQ(::symlink("t.dat", (dir_.path() + "/alias.dat").c_str()), 0);
    EXPECT_EQ(fs.canonicalPath(dir_.path() + "/alias.dat"),
              fs.canonicalPath(dir_.path() + "/t.dat"));
}

TEST_F(RealFileSystem, OpenReportsErrno) {
    FileSystem& fs = realFileSystem();
    std::unique_ptr<RandomAccessFile> file;
    // CreateIfMissing cannot create a missing parent directory and reports ENOENT.
    EXPECT_EQ(fs.open(dir_.path() + "/none/t.dat", OpenMode::CreateIfMissing, &file).error, ENOENT);
    EXPECT_EQ(fs.open(dir_.path(), OpenMode::ExistingOnly, &file).error, EISDIR);
    EXPECT_EQ(file, nullptr);
}

TEST_F(RealFileSystem, FolderSyncReportsErrno) {
    FileSystem& fs = realFileSystem();
    // The file named here is never created, but its directory exists, which is all syncFolderOf
    // needs.
    EXPECT_TRUE(fs.syncFolderOf(dir_.path() + "/t.dat").ok());
    EXPECT_EQ(fs.syncFolderOf(dir_.path() + "/none/t.dat").error, ENOENT);
}

TEST_F(RealFileSystem, OpenFilesAreNotInheritedAcrossExec) {
    std::unique_ptr<RandomAccessFile> file;
    // Opening and closing /dev/null finds the lowest free descriptor. POSIX open returns the
    // lowest free number, so the next open takes the same one, as long as nothing else opens a
    // descriptor in between.
    const int before = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(before, 0);
    ::close(before);
    ASSERT_TRUE(
        realFileSystem().open(dir_.path() + "/t.dat", OpenMode::CreateIfMissing, &file).ok());
    // The descriptor just opened is the lowest free one, the one /dev/null had.
    const int flags = ::fcntl(before, F_GETFD);
    ASSERT_GE(flags, 0);
    EXPECT_TRUE(flags & FD_CLOEXEC);
}

// Only a lower bound is checked, since a sleep may overrun but must not return early.
TEST_F(RealFileSystem, TimeIsTheSteadyClock) {
    FileSystem& fs = realFileSystem();
    const auto start = fs.now();
    fs.sleepFor(std::chrono::milliseconds(5));
    EXPECT_GE(fs.now() - start, std::chrono::milliseconds(5));
}

// Kills and reaps the child however the test ends.
class ChildProcess {
public:
    explicit ChildProcess(pid_t pid) : pid_(pid) {}
    ~ChildProcess() { killAndWait(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // pid_ is set to -1 after reaping, so later calls and the destructor do nothing. The guard
    // also keeps kill from receiving 0 or a negative pid, which would signal a whole group.
    // waitpid is retried on EINTR so the child is always reaped.
    void killAndWait() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }

private:
    pid_t pid_;
};

// A forked child opens its own file on the path, locks [k2G, k2G + 100) and reports through a
// pipe. The parent checks that the range conflicts, then kills the child and expects the range to
// be free.
TEST_F(RealFileSystem, LockHeldByAnotherProcessIsFreedWhenItDies) {
    const std::string path = dir_.path() + "/lock.dat";
    std::unique_ptr<RandomAccessFile> file;
    ASSERT_TRUE(realFileSystem().open(path, OpenMode::CreateIfMissing, &file).ok());

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child uses _exit so it never runs the parent's exit handlers or flushes copied stdio
    // buffers. It pauses forever so its lock stays held until it is killed.
    if (pid == 0) {
        ::close(ready[0]);
        std::unique_ptr<RandomAccessFile> own;
        char locked = 0;
        if (realFileSystem().open(path, OpenMode::ExistingOnly, &own).ok() &&
            own->tryLock(k2G, 100)) {
            locked = 1;
        }
        if (::write(ready[1], &locked, 1) != 1) ::_exit(1);
        for (;;) ::pause();
    }
    // Created right after fork, so a failed ASSERT below still kills and reaps the child.
    ChildProcess child(pid);
    ::close(ready[1]);
    char locked = 0;
    ssize_t n;
    // With the pipe's write end closed in the parent, read returns 0 if the child dies without
    // reporting, instead of blocking forever.
    while ((n = ::read(ready[0], &locked, 1)) < 0 && errno == EINTR) {
    }
    ::close(ready[0]);
    ASSERT_EQ(n, 1);
    ASSERT_EQ(locked, 1);

    EXPECT_FALSE(file->tryLock(k2G, 100));
    // The child's range ends at k2G + 99, so that byte conflicts and k2G + 100 is free.
    EXPECT_FALSE(file->tryLock(k2G + 99, 1));
    EXPECT_TRUE(file->tryLock(k2G + 100, 1));

    // Once the child is reaped, the system has dropped its locks and the whole range can be taken.
    child.killAndWait();
    EXPECT_TRUE(file->tryLock(k2G, 100));
}

}  // namespace
}  // namespace chronoly
