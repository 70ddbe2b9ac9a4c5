#include "store/file/record_file.h"

#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>

namespace chronoly {

namespace {

constexpr std::uint32_t kMaxFileEnd = 0xFFFFFF00u;
// Reading a page starts with this much, which holds most pages whole.
constexpr std::size_t kFirstReadBytes = 4096;
// Adjacent pages are written together up to this much at a time.
constexpr std::size_t kMaxRunBytes = 256 * 1024;

Status damaged(const std::string& why) { return Status::driver(driver_err::kDamagedFile, why); }

std::size_t roundUp(std::size_t n, std::size_t unit) { return (n + unit - 1) / unit * unit; }

// True for what a crash while writing a new file's header can leave (in a
// file no longer than the header): each 64-byte block either still zero or
// already as the fresh header has it. Nothing was ever committed to such a
// file, so it is as good as empty; refusing it would lock the user out of
// a file that never held data.
bool isInterruptedCreation(std::span<const std::uint8_t> bytes) {
    const HeaderBytes fresh = freshFileHeader();
    for (std::size_t at = 0; at < bytes.size(); at += kWriteBlock) {
        const std::size_t n = std::min(kWriteBlock, bytes.size() - at);
        const auto block = bytes.subspan(at, n);
        const bool zero =
            std::all_of(block.begin(), block.end(), [](std::uint8_t b) { return b == 0; });
        if (!zero && !std::equal(block.begin(), block.end(),
                                 fresh.begin() + static_cast<std::ptrdiff_t>(at))) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Places pages of a change: in free space of the committed state when some
// fits, else at the end of the page area.
class RecordFile::Writer final : public PageWriter {
public:
    Writer(RandomAccessFile& file, FreeSpace& available, std::uint32_t& end,
           std::vector<std::uint8_t>& pageBytes, std::vector<std::uint8_t>& runBuffer)
        : file_(file), available_(available), end_(end), pages_(pageBytes), runBuffer_(runBuffer) {
        pages_.clear();
    }

    Status place(std::uint32_t space, std::uint32_t* offset) {
        if (auto at = available_.allocate(space)) {
            *offset = *at;
            return Status::success();
        }
        if (static_cast<std::uint64_t>(end_) + space > kMaxFileEnd) {
            return Status::driver(driver_err::kFileTooLarge, "The record file would pass 4 GiB");
        }
        *offset = end_;
        end_ += space;
        return Status::success();
    }

    // Pages are gathered, back to back in one buffer kept between commits,
    // and reach the file in runs of adjacent pages, one write a run: a
    // change writes hundreds of pages, many of them side by side at the end
    // of the page area or in a large free extent.
    void write(std::uint32_t offset, std::span<const std::uint8_t> bytes) {
        const std::size_t start = pages_.size();
        pages_.insert(pages_.end(), bytes.begin(), bytes.end());
        for (std::size_t i = 0; i < 4; ++i) {
            pages_[start + i] = static_cast<std::uint8_t>(offset >> (8 * i));
        }
        pages_.resize(start + roundUp(bytes.size(), kWriteBlock), 0);
        pending_.push_back({offset, start, pages_.size() - start});
    }

    Status writePending() {
        std::sort(pending_.begin(), pending_.end(),
                  [](const Pending& a, const Pending& b) { return a.offset < b.offset; });
        Status s;
        for (std::size_t first = 0; s.ok() && first < pending_.size();) {
            // A run: pages each starting where the one before it ends,
            // padded to whole pages (the padding lies in space they hold).
            std::size_t last = first;
            std::uint64_t runBytes = pending_[first].size;
            while (last + 1 < pending_.size() && runBytes < kMaxRunBytes &&
                   pending_[first].offset + roundUp(runBytes, kPageUnit) ==
                       pending_[last + 1].offset) {
                ++last;
                runBytes = roundUp(runBytes, kPageUnit) + pending_[last].size;
            }
            s = writeRun(first, last);
            first = last + 1;
        }
        pending_.clear();
        // A commit of thousands of pages leaves no more than this behind.
        if (pages_.capacity() > kMaxKeptPageBytes) {
            pages_.clear();
            pages_.shrink_to_fit();
        }
        return s;
    }

    Status writePage(std::vector<std::uint8_t>& bytes, std::uint32_t* address,
                     std::uint32_t* spaceBytes) override {
        const auto space = static_cast<std::uint32_t>(paddedPageSize(bytes.size()));
        Status s = place(space, address);
        if (!s.ok()) return s;
        *spaceBytes = space;
        write(*address, bytes);
        return Status::success();
    }

private:
    static constexpr std::size_t kMaxKeptPageBytes = 4 << 20;

    // Writes pending pages [first, last]; a page alone goes to the file as
    // it lies in pages_, a longer run through the run buffer (one buffer of
    // bounded size, kept between commits).
    Status writeRun(std::size_t first, std::size_t last) {
        const std::uint32_t at = pending_[first].offset;
        IoStatus io;
        if (first == last) {
            io = file_.write(
                at, std::span(pages_).subspan(pending_[first].start, pending_[first].size));
        } else {
            std::vector<std::uint8_t>& run = runBuffer_;
            run.clear();
            for (std::size_t i = first; i <= last; ++i) {
                run.resize(roundUp(run.size(), kPageUnit), 0);
                const auto bytes = std::span(pages_).subspan(pending_[i].start, pending_[i].size);
                run.insert(run.end(), bytes.begin(), bytes.end());
            }
            io = file_.write(at, run);
        }
        return io.ok() ? Status::success() : Status::fromErrno(io.error, "Writing pages");
    }

    struct Pending {
        std::uint32_t offset;
        std::size_t start;  // in pages_
        std::size_t size;
    };

    RandomAccessFile& file_;
    FreeSpace& available_;
    std::uint32_t& end_;
    std::vector<std::uint8_t>& pages_;
    std::vector<std::uint8_t>& runBuffer_;
    std::vector<Pending> pending_;
};

RecordFile::RecordFile(FileSystem& fs, std::string path, std::unique_ptr<RandomAccessFile> file)
    : fs_(fs), path_(std::move(path)), file_(std::move(file)), tree_(*this) {
    nextSlot_ = static_cast<std::uint64_t>(getpid()) % kReaderSlots;
}

RecordFile::~RecordFile() = default;

Status RecordFile::open(FileSystem& fs, const std::string& path, bool create,
                        std::chrono::milliseconds wait, std::unique_ptr<RecordFile>* out) {
    std::unique_ptr<RandomAccessFile> file;
    IoStatus io = fs.open(path, create ? OpenMode::CreateIfMissing : OpenMode::ExistingOnly, &file);
    if (!io.ok()) return Status::fromErrno(io.error, "Opening " + path);
    std::unique_ptr<RecordFile> rf(new RecordFile(fs, path, std::move(file)));
    std::uint64_t size = 0;
    io = rf->file_->size(&size);
    if (!io.ok()) return Status::fromErrno(io.error, "Reading " + path);
    if (size == 0 && create) {
        // A new file gets its header under the writer's lock, so that two
        // processes creating it at once agree on one header.
        Status s = rf->beginChange(wait);
        if (!s.ok()) return s;
        // Another process may have created the file meanwhile: a size that
        // cannot be read is no reason to write a header over its work.
        io = rf->file_->size(&size);
        if (!io.ok()) {
            rf->rollback();
            return Status::fromErrno(io.error, "Reading " + path);
        }
        if (size == 0) {
            const HeaderBytes header = freshFileHeader();
            io = rf->file_->write(0, header);
            if (io.ok()) io = rf->file_->sync();
            // The new file's name must last as long as its first commits.
            if (io.ok()) io = fs.syncFolderOf(path);
            if (!io.ok()) {
                rf->rollback();
                return Status::fromErrno(io.error, "Creating " + path);
            }
            rf->stateKnown_ = false;
        }
        rf->rollback();
    }
    Status s = rf->beginRead(wait);
    if (!s.ok()) return s;
    rf->endRead();
    *out = std::move(rf);
    return Status::success();
}

Status RecordFile::waitForLock(std::uint64_t offset, std::uint64_t length,
                               std::chrono::steady_clock::time_point deadline) {
    auto pause = std::chrono::microseconds(200);
    while (!file_->tryLock(offset, length)) {
        if (fs_.now() >= deadline) return Status::error(err::kFileLocked);
        fs_.sleepFor(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(10000));
    }
    return Status::success();
}

bool RecordFile::tryReaderSlots() {
    for (std::uint64_t i = 0; i < 16; ++i) {
        const std::uint64_t s = (nextSlot_ + i) % kReaderSlots;
        if (file_->tryLock(kLockBase + s, 1)) {
            slot_ = s;
            nextSlot_ = s;
            return true;
        }
    }
    return false;
}

Status RecordFile::takeReaderSlot(std::chrono::milliseconds wait) {
    if (tryReaderSlots()) return Status::success();
    // A writer holds the file. Take the turnstile first, so that no new
    // change can start before this reader has had its turn; otherwise a
    // process committing in a loop would shut readers out for good.
    const auto deadline = fs_.now() + wait;
    Status s = waitForLock(kTurnstile, 1, deadline);
    if (!s.ok()) return s;
    auto pause = std::chrono::microseconds(200);
    while (!tryReaderSlots()) {
        if (fs_.now() >= deadline) {
            file_->unlock(kTurnstile, 1);
            return Status::error(err::kFileLocked);
        }
        fs_.sleepFor(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(10000));
    }
    file_->unlock(kTurnstile, 1);
    return Status::success();
}

Status RecordFile::refresh() {
    HeaderBytes header{};
    std::size_t got = 0;
    IoStatus io = file_->read(0, header, &got);
    if (!io.ok()) return Status::fromErrno(io.error, "Reading the header of " + path_);
    FileState state;
    std::string why;
    auto parsed = readFileHeader(std::span(header.data(), got), &why);
    if (parsed) {
        state = *parsed;
    } else {
        std::uint64_t size = 0;
        io = file_->size(&size);
        if (!io.ok()) return Status::fromErrno(io.error, "Reading " + path_);
        if (size > kFileHeaderSize || !isInterruptedCreation(std::span(header.data(), got))) {
            return Status::error(err::kInvalidDataFile);
        }
        header = freshFileHeader();  // an empty file is a new file
    }
    header_ = header;
    if (!stateKnown_ || state != state_) {
        state_ = state;
        stateKnown_ = true;
        tree_.reset(state.rootAddress);
        freeSpaceLoaded_ = false;
    }
    return Status::success();
}

Status RecordFile::beginRead(std::chrono::milliseconds wait) {
    // Reads inside a change see the change; reads inside a read already
    // hold the slot, and the state cannot move while they do.
    if (changeDepth_ > 0 || (readDepth_ > 0 && slot_ && !writerWaiting())) {
        ++readDepth_;
        return Status::success();
    }
    if (slot_) {
        // A long read sequence steps aside for a writer waiting at the
        // turnstile, and queues there behind it: the writer lets go of the
        // turnstile once it has the file, and the slot comes free again
        // when its change is done.
        file_->unlock(kLockBase + *slot_, 1);
        slot_.reset();
        Status s = waitForLock(kTurnstile, 1, fs_.now() + wait);
        if (!s.ok()) return s;
        file_->unlock(kTurnstile, 1);
    }
    Status s = takeReaderSlot(wait);
    if (!s.ok()) return s;
    s = refresh();
    if (!s.ok()) {
        file_->unlock(kLockBase + *slot_, 1);
        slot_.reset();
        return s;
    }
    slotCheckedAt_ = fs_.now();
    ++readDepth_;
    return Status::success();
}

bool RecordFile::writerWaiting() {
    const auto now = fs_.now();
    if (now - slotCheckedAt_ < kSlotCheckInterval) return false;
    slotCheckedAt_ = now;
    // Writers hold the turnstile while they wait for the readers to leave;
    // so does a reader refused a slot, which the same stepping aside helps.
    if (!file_->tryLock(kTurnstile, 1)) return true;
    file_->unlock(kTurnstile, 1);
    return false;
}

void RecordFile::endRead() {
    assert(readDepth_ > 0);
    if (--readDepth_ == 0 && changeDepth_ == 0 && slot_) {
        file_->unlock(kLockBase + *slot_, 1);
        slot_.reset();
    }
    // A read is over, and nothing it saw in place is in use any more.
    tree_.trimCache();
}

Status RecordFile::beginChange(std::chrono::milliseconds wait) {
    if (changeDepth_ > 0) {
        ++changeDepth_;
        return Status::success();
    }
    // Taking the exclusive range while holding our own slot would merge the
    // two, and dropping the slot later would punch a hole in the range. A
    // read sequence of this process lets go of its slot for the change and
    // takes it again at its next read, reading the new state.
    if (slot_) {
        file_->unlock(kLockBase + *slot_, 1);
        slot_.reset();
    }
    // Writers pass the turnstile on their way in, where a waiting reader
    // can stop them.
    // One deadline for both locks: the caller's wait is the whole wait.
    const auto deadline = fs_.now() + wait;
    Status s = waitForLock(kTurnstile, 1, deadline);
    if (!s.ok()) return s;
    s = waitForLock(kLockBase, kReaderSlots, deadline);
    file_->unlock(kTurnstile, 1);
    if (!s.ok()) return s;
    s = refresh();
    if (!s.ok()) {
        file_->unlock(kLockBase, kReaderSlots);
        return s;
    }
    changeDepth_ = 1;
    return Status::success();
}

void RecordFile::abandonChange() {
    tree_.rollback();
    // What the failed commit placed in free space is free again; the next
    // change reads the map afresh.
    freeSpaceLoaded_ = false;
    changeDepth_ = 0;
    file_->unlock(kLockBase, kReaderSlots);
    tree_.trimCache();
}

Status RecordFile::commit() {
    if (changeDepth_ == 0) {
        return Status::driver(driver_err::kNoTransaction, "No change to commit");
    }
    if (--changeDepth_ > 0) return Status::success();
    ++changeDepth_;
    Status s = writeCommit();
    if (!s.ok()) {
        abandonChange();
        return s;
    }
    changeDepth_ = 0;
    file_->unlock(kLockBase, kReaderSlots);
    tree_.trimCache();
    return Status::success();
}

void RecordFile::rollback() {
    if (changeDepth_ == 0) return;
    abandonChange();
}

Status RecordFile::loadFreeSpace() {
    if (freeSpaceLoaded_) return Status::success();
    free_ = FreeSpace();
    freeMapPages_.clear();
    std::uint32_t address = state_.freeMapAddress;
    const std::uint32_t maxPages = (state_.endOffset - 512) / 256 + 1;
    for (std::uint32_t n = 0; address != 0; ++n) {
        if (n >= maxPages) return damaged("The free-space map loops");
        Page page;
        std::uint32_t space = 0;
        Status s = readStoredPage(address, &page, &space);
        if (!s.ok()) return s;
        std::vector<Extent> extents;
        std::uint32_t ownSpace = 0, next = 0;
        if (!readFreeMapPage(page, &extents, &ownSpace, &next) || ownSpace < space ||
            ownSpace % 256 != 0 ||
            address + static_cast<std::uint64_t>(ownSpace) > state_.endOffset) {
            return damaged("Damaged free-space map page at offset " + std::to_string(address));
        }
        for (const Extent& e : extents) {
            if (e.offset < 512 || (e.offset - 512) % 256 != 0 || e.length == 0 ||
                e.length % 256 != 0 ||
                static_cast<std::uint64_t>(e.offset) + e.length > state_.endOffset ||
                free_.overlaps(e)) {
                return damaged("Free-space map lists space out of place at offset " +
                               std::to_string(e.offset));
            }
            free_.release(e);
        }
        freeMapPages_.push_back({address, ownSpace});
        address = next;
    }
    freeSpaceLoaded_ = true;
    return Status::success();
}

Status RecordFile::writeCommit() {
    if (!tree_.changed()) return Status::success();
    Status s = loadFreeSpace();
    if (!s.ok()) return s;

    // Pages go only where the committed state has nothing: if this change
    // is cut short, the state before it is still whole. The map of free
    // space is changed in place rather than copied at every commit; a
    // commit that fails leaves it to be read afresh (abandonChange).
    std::uint32_t end = state_.endOffset;
    Writer writer(*file_, free_, end, pageBytesToWrite_, writeBuffer_);
    std::uint32_t root = 0;
    s = tree_.flush(writer, &root);
    if (!s.ok()) return s;

    // Space freed by this change is usable from the next change on.
    const std::vector<Extent>& superseded = tree_.superseded();
    const std::size_t estimate = free_.extentCount() + superseded.size() + freeMapPages_.size();

    // Set aside room for the new free-space map before listing the space,
    // since setting it aside changes what is free.
    const std::size_t pageCount =
        estimate == 0 ? 0 : (estimate + kFreeMapEntriesPerPage - 1) / kFreeMapEntriesPerPage;
    const std::size_t perPage = pageCount == 0 ? 0 : (estimate + pageCount - 1) / pageCount;
    std::vector<Extent> mapPages;
    for (std::size_t i = 0; i < pageCount; ++i) {
        const std::uint32_t space = freeMapPageSpace(perPage);
        std::uint32_t offset = 0;
        s = writer.place(space, &offset);
        if (!s.ok()) return s;
        mapPages.push_back({offset, space});
    }
    for (const Extent& e : superseded) free_.release(e);
    for (const Extent& e : freeMapPages_) free_.release(e);
    end = free_.trimEnd(end);

    const std::vector<Extent> extents = free_.extents();
    std::size_t taken = 0;
    for (std::size_t i = 0; i < mapPages.size(); ++i) {
        const std::size_t count = std::min(perPage, extents.size() - taken);
        const std::uint32_t nextPage = i + 1 < mapPages.size() ? mapPages[i + 1].offset : 0;
        std::vector<std::uint8_t> bytes = encodeFreeMapPage(
            std::span(extents).subspan(taken, count), mapPages[i].length, nextPage);
        taken += count;
        assert(paddedPageSize(bytes.size()) <= mapPages[i].length);
        writer.write(mapPages[i].offset, bytes);
    }
    assert(taken == extents.size());
    s = writer.writePending();
    if (!s.ok()) return s;

    IoStatus io = file_->sync();
    if (!io.ok()) return Status::fromErrno(io.error, "Syncing " + path_);

    FileState state = state_;
    state.counter = state_.counter + 1;
    state.endOffset = end;
    state.rootAddress = root;
    state.freeMapAddress = mapPages.empty() ? 0 : mapPages.front().offset;
    const HeaderBytes header = headerWithState(header_, state);
    io = file_->write(0, header);
    if (io.ok()) io = file_->sync();
    if (!io.ok()) return Status::fromErrno(io.error, "Writing the header of " + path_);

    // The change is durable. Space past the new end is no longer part of
    // any state, so the file may shrink.
    std::uint64_t size = 0;
    if (file_->size(&size).ok() && size > end) file_->truncate(end);

    header_ = header;
    state_ = state;
    tree_.committed();
    freeMapPages_ = std::move(mapPages);
    freeSpaceLoaded_ = true;
    return Status::success();
}

Status RecordFile::readPageBytes(std::uint32_t address) {
    if (address < 512 || (address - 512) % 256 != 0 || address >= state_.endOffset) {
        return damaged("Page address " + std::to_string(address) + " out of place");
    }
    // Most pages are far smaller than the largest the format allows: read
    // what most take, and the rest only when the page says it is longer.
    const std::size_t most = std::min<std::size_t>(kMaxPageBytes, state_.endOffset - address);
    const std::size_t want = std::min(kFirstReadBytes, most);
    pageBytes_.resize(want);
    std::size_t got = 0;
    IoStatus io = file_->read(address, pageBytes_, &got);
    if (io.ok() && got == want && want < most) {
        const auto header = decodePageHeader(pageBytes_);
        if (!header || header->storedLength > want) {
            pageBytes_.resize(most);
            std::size_t more = 0;
            io = file_->read(address + want, std::span(pageBytes_.data() + want, most - want),
                             &more);
            got += more;
        }
    }
    if (!io.ok()) return Status::fromErrno(io.error, "Reading " + path_);
    pageBytes_.resize(got);
    return Status::success();
}

Status RecordFile::pageSpace(std::uint32_t address, std::uint32_t* spaceBytes) const {
    auto header = decodePageHeader(pageBytes_);
    *spaceBytes = static_cast<std::uint32_t>(paddedPageSize(header->storedLength));
    if (address + static_cast<std::uint64_t>(*spaceBytes) > state_.endOffset) {
        return damaged("Page at offset " + std::to_string(address) + " runs past the end");
    }
    return Status::success();
}

Status RecordFile::readPage(std::uint32_t address, PageContent* page, std::uint32_t* spaceBytes) {
    Status s = readPageBytes(address);
    if (!s.ok()) return s;
    std::string why;
    if (!decodePage(pageBytes_, address, page, &why)) {
        return damaged("Damaged page at offset " + std::to_string(address) + ": " + why);
    }
    return pageSpace(address, spaceBytes);
}

Status RecordFile::readStoredPage(std::uint32_t address, Page* page, std::uint32_t* spaceBytes) {
    Status s = readPageBytes(address);
    if (!s.ok()) return s;
    std::string why;
    auto decoded = decodePage(pageBytes_, address, &why);
    if (!decoded) return damaged("Damaged page at offset " + std::to_string(address) + ": " + why);
    *page = std::move(*decoded);
    return pageSpace(address, spaceBytes);
}

Status RecordFile::lockNamed(std::uint64_t n, std::chrono::milliseconds wait) {
    assert(n != 0);  // the turnstile
    return waitForLock(kTurnstile + n, 1, fs_.now() + wait);
}

void RecordFile::unlockNamed(std::uint64_t n) {
    assert(n != 0);
    file_->unlock(kTurnstile + n, 1);
}

bool RecordFile::namedLockFree(std::uint64_t n) {
    assert(n != 0);
    if (!file_->tryLock(kTurnstile + n, 1)) return false;
    file_->unlock(kTurnstile + n, 1);
    return true;
}

}  // namespace chronoly
