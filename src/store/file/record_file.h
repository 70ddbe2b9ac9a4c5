#pragma once
// One record file as this process sees it: its header, its entry tree, its
// free space, and the locks through which it shares the file with other
// processes. All tables of one file share one RecordFile.
//
// Locks are byte ranges at and above 2^31 (beyond any data):
//   2^31 + s (s = 0..1023)   a reader's slot, held while one read runs
//   2^31 .. 2^31 + 1023      the writer's exclusive range, held from the
//                            start of a change to its commit or roll back;
//                            it can only be had while no slot is held
//   2^31 + 1024 + n          named lock n; lock 0 is the driver's own
//                            turnstile: a writer passes it on the way to the
//                            exclusive range, a reader refused a slot holds
//                            it while it waits, so commits in a loop cannot
//                            shut readers out
// A reader reads the header under its slot and drops its cached pages when
// the change counter moved, so it never sees a half-written change: the
// writer only rewrites the header while it holds the exclusive range.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/file/entry_tree.h"
#include "store/file/file_header.h"
#include "store/file/file_io.h"
#include "store/file/free_space.h"
#include "store/file/status.h"

namespace chronoly {

inline constexpr std::uint64_t kLockBase = 1ull << 31;
inline constexpr std::uint64_t kReaderSlots = 1024;
inline constexpr std::uint64_t kTurnstile = kLockBase + kReaderSlots;
// How long a read sequence holds its slot before it looks for a waiting
// writer; writers retry every 200 us to 10 ms, so this adds little to their
// wait and keeps the look off the path of nearly every read.
inline constexpr std::chrono::milliseconds kSlotCheckInterval{2};

class RecordFile : private PageReader {
public:
    // Opens the file; with `create`, a missing or empty file gets a fresh
    // header. Waits up to `wait` for a writer to finish before reading the
    // header (error 32 after that).
    static Status open(FileSystem& fs, const std::string& path, bool create,
                       std::chrono::milliseconds wait, std::unique_ptr<RecordFile>* out);
    ~RecordFile() override;

    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    const std::string& path() const { return path_; }

    // Reads: the tree reflects the latest committed state between
    // beginRead() and endRead(). Inside a change, reads see the change.
    // Reads nest: an outer read makes the inner ones a sequence that takes
    // the slot and checks the header once, not once per read. A sequence
    // holds writers of other processes off only while it runs, and not even
    // that long once one waits at the turnstile: every few milliseconds the
    // next read looks, and lets a waiting writer pass (reading its new
    // state afterwards). A change of this process inside a sequence passes
    // the same way.
    Status beginRead(std::chrono::milliseconds wait);
    void endRead();

    // A change: the exclusive range is held from beginChange() to commit()
    // or rollback(). beginChange() nests: only the outermost commit writes.
    Status beginChange(std::chrono::milliseconds wait);
    Status commit();
    void rollback();
    bool inChange() const { return changeDepth_ > 0; }

    EntryTree& tree() { return tree_; }
    const FileState& state() const { return state_; }

    // A per-file switch the driver reports and sets through its options.
    bool fullBuild = false;

    // Named locks (2^31 + 1024 + n, n >= 1), waiting up to `wait` (0: one
    // try). They belong to this open file, so every table of the file in
    // this process shares them, and they die with the process.
    Status lockNamed(std::uint64_t n, std::chrono::milliseconds wait);
    void unlockNamed(std::uint64_t n);
    // Whether no other process holds named lock n at this moment. Never ask
    // about a lock this process holds: the probe would let it go.
    bool namedLockFree(std::uint64_t n);

    // For checks: the free extents of the committed state and the pages of
    // its free-space map.
    Status loadFreeSpace();
    const FreeSpace& freeSpace() const { return free_; }
    const std::vector<Extent>& freeMapPages() const { return freeMapPages_; }
    Status readStoredPage(std::uint32_t address, Page* page, std::uint32_t* spaceBytes);

private:
    RecordFile(FileSystem& fs, std::string path, std::unique_ptr<RandomAccessFile> file);

    Status readPage(std::uint32_t address, PageContent* page, std::uint32_t* spaceBytes) override;
    std::uint32_t stateCounter() const override { return state_.counter; }
    // Reads the stored bytes of the page at `address` into pageBytes_.
    Status readPageBytes(std::uint32_t address);
    // The space the page in pageBytes_ holds, checked against the end.
    Status pageSpace(std::uint32_t address, std::uint32_t* spaceBytes) const;
    Status refresh();
    Status waitForLock(std::uint64_t offset, std::uint64_t length,
                       std::chrono::steady_clock::time_point deadline);
    Status takeReaderSlot(std::chrono::milliseconds wait);
    bool tryReaderSlots();
    // Within a read sequence: whether a writer waits, looked at no more
    // often than kSlotCheckInterval.
    bool writerWaiting();
    Status writeCommit();
    void abandonChange();

    class Writer;

    FileSystem& fs_;
    std::string path_;
    std::unique_ptr<RandomAccessFile> file_;
    HeaderBytes header_{};
    FileState state_;
    bool stateKnown_ = false;
    EntryTree tree_;
    FreeSpace free_;
    std::vector<Extent> freeMapPages_;
    std::vector<std::uint8_t> pageBytes_;         // the page being read, kept for its capacity
    std::vector<std::uint8_t> writeBuffer_;       // pages being written, likewise
    std::vector<std::uint8_t> pageBytesToWrite_;  // a commit's pages, likewise
    bool freeSpaceLoaded_ = false;
    int readDepth_ = 0;
    int changeDepth_ = 0;
    std::optional<std::uint64_t> slot_;
    std::uint64_t nextSlot_ = 0;
    std::chrono::steady_clock::time_point slotCheckedAt_{};
};

// Holds a read of the file while it lives: for one operation, or around a
// sequence of them (a scan, a page of a list, a search), which then pay the
// lock and the header check once between them.
class ReadScope {
public:
    ReadScope(RecordFile& file, std::chrono::milliseconds wait) : file_(file) {
        status_ = file_.beginRead(wait);
    }
    ~ReadScope() {
        if (status_.ok()) file_.endRead();
    }
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;
    const Status& status() const { return status_; }

private:
    RecordFile& file_;
    Status status_;
};

}  // namespace chronoly
