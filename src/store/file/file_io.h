#pragma once
// Every byte a record file reads or writes, and every lock it takes, goes
// through these two small interfaces, so that tests can swap the real files
// for an in-memory file system that loses or tears unsynced writes.

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace chronoly {

// An errno value; 0 is success.
struct IoStatus {
    int error = 0;
    bool ok() const { return error == 0; }
};

class RandomAccessFile {
public:
    virtual ~RandomAccessFile() = default;

    // Reads up to out.size() bytes at `offset`; `*got` is less only at the
    // end of the file.
    virtual IoStatus read(std::uint64_t offset, std::span<std::uint8_t> out, std::size_t* got) = 0;
    virtual IoStatus write(std::uint64_t offset, std::span<const std::uint8_t> data) = 0;
    // Makes every write so far durable.
    virtual IoStatus sync() = 0;
    virtual IoStatus size(std::uint64_t* size) = 0;
    virtual IoStatus truncate(std::uint64_t size) = 0;

    // Exclusive byte-range locks that never wait: true when taken. Locks
    // belong to this open file (open-file-description semantics): another
    // RandomAccessFile on the same path, in this process or another, is
    // refused an overlapping range, and closing one never drops another's
    // locks. Locking a range this file already holds succeeds, and the ranges
    // one file holds merge, so unlocking part of a held range keeps the rest
    // (one byte unlocked inside a held range splits it in two). A range may
    // lie far past the end of the file. An empty range is always granted and
    // unlocking it does nothing; a range reaching past the largest 64-bit
    // file offset is refused.
    virtual bool tryLock(std::uint64_t offset, std::uint64_t length) = 0;
    virtual void unlock(std::uint64_t offset, std::uint64_t length) = 0;
};

enum class OpenMode { ExistingOnly, CreateIfMissing };

class FileSystem {
public:
    virtual ~FileSystem() = default;

    virtual IoStatus open(const std::string& path, OpenMode mode,
                          std::unique_ptr<RandomAccessFile>* file) = 0;
    virtual bool exists(const std::string& path) = 0;
    // A name for `path` that is the same for every spelling of one file, so
    // that the tables of one file share one open file.
    virtual std::string canonicalPath(const std::string& path) = 0;
    // Makes the name of the file at `path` durable: a file just created
    // can otherwise vanish in a power loss with everything synced into it.
    virtual IoStatus syncFolderOf(const std::string& path) = 0;

    // Lock retries wait through these, so that an in-memory file system can
    // let time pass without sleeping.
    virtual std::chrono::steady_clock::time_point now() = 0;
    virtual void sleepFor(std::chrono::microseconds duration) = 0;
};

// The real files of this machine: pread/pwrite, fdatasync, fsync of the
// folder, and open-file-description locks (F_OFD_SETLK).
FileSystem& realFileSystem();

}  // namespace chronoly
