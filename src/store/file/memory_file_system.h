#pragma once
// A file system in memory, for tests and the fuzzer. It remembers which
// writes have not been synced yet, so that a test can take the image a disk
// would hold after a power loss at any moment, and it can make every
// mutating operation from a chosen one on fail, as if the process had died
// there. Locks follow the same open-file-description rules as the real
// files, so that lock-protocol tests mean the same against both. Time is
// virtual: it moves only by sleepFor(), so lock-wait loops finish at once.
//
// Every member is safe to call from several threads. Files opened here stay
// usable after the file system is destroyed, and a removed file stays usable
// through the files already open on it, like an unlinked file.

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "store/file/file_io.h"

namespace chronoly {

// What survives of the writes that were not synced when the power went.
enum class CrashMode {
    KeepUnsynced,  // all of them, as if the disk had flushed just in time
    DropUnsynced,  // none of them
    // Each write is lost, kept, or torn: only some of its 64-byte blocks
    // (aligned to file offsets) reach the disk. Each unsynced truncate is
    // kept or lost.
    TearUnsynced,
};

struct MemoryFileSystemState;

class MemoryFileSystem final : public FileSystem {
public:
    using CrashMode = ::chronoly::CrashMode;

    // The unit a torn write keeps or loses whole.
    static constexpr std::uint64_t kTornBlockSize = 64;
    // Writes and truncates beyond this size fail with EFBIG, so that a wild
    // offset in a fuzzed run fails like a full disk instead of exhausting
    // the memory of the test.
    static constexpr std::uint64_t kMaxFileSize = std::uint64_t{256} << 20;
    // What now() returns until the first sleepFor().
    static constexpr std::chrono::steady_clock::time_point kStartTime{std::chrono::hours(1)};

    MemoryFileSystem();
    ~MemoryFileSystem() override;
    MemoryFileSystem(const MemoryFileSystem&) = delete;
    MemoryFileSystem& operator=(const MemoryFileSystem&) = delete;

    // Paths are keys after canonicalPath(); a missing directory is no error.
    IoStatus open(const std::string& path, OpenMode mode,
                  std::unique_ptr<RandomAccessFile>* file) override;
    bool exists(const std::string& path) override;
    // Drops "." components and repeated slashes ("./a" and "a" are one file);
    // ".." is kept as written.
    std::string canonicalPath(const std::string& path) override;
    // Counts as a mutating operation; makes the names of every file in the
    // folder of `path` durable.
    IoStatus syncFolderOf(const std::string& path) override;
    std::chrono::steady_clock::time_point now() override;
    void sleepFor(std::chrono::microseconds duration) override;

    // Creates or replaces the file with durable contents; files open on it
    // see the new contents and keep their locks.
    void setFileContents(const std::string& path, std::vector<std::uint8_t> bytes);
    // The file as a reader sees it now, synced or not; empty when missing.
    std::vector<std::uint8_t> fileContents(const std::string& path) const;
    // False when there was no such file. The removal itself is durable.
    bool removeFile(const std::string& path);
    // Whether the file's name would survive a power loss: true for a file
    // set up with setFileContents(), and for one created by open() once its
    // folder has been synced since. (Crash images keep every name; this is
    // what a test asks to see that a creator synced the folder.)
    bool nameIsDurable(const std::string& path) const;

    // Writes, truncates and syncs called so far on any file, including
    // those that failed; running a workload once gives the numbers that
    // failFrom() can then stop at.
    std::uint64_t mutatingOperations() const;
    // Mutating operation number `n` (counting from 0) and every later one
    // fail with `error` (EIO, or ENOSPC for a full disk) and change nothing.
    void failFrom(std::uint64_t n, int error = EIO);
    void clearFailure();
    // Every read fails with `error`; 0 lets reads succeed again.
    void failReadsWith(int error);

    // A new file system holding what the disk would hold after a power loss
    // now: the synced bytes of every file plus, in order, the unsynced
    // changes `mode` lets through. TearUnsynced draws its choices from
    // `seed`, the same seed always giving the same image. The image has no
    // unsynced changes, no locks and no failures set; its clock reads what
    // this one reads.
    std::unique_ptr<MemoryFileSystem> crashImage(CrashMode mode, std::uint32_t seed) const;

private:
    // Shared with the files opened here, which may outlive this object.
    std::shared_ptr<MemoryFileSystemState> state_;
};

}  // namespace chronoly
