/*
 * Simulates a file system in memory for tests: each canonical path names a shared FileData holding
 * the bytes reads see, the bytes a crash would keep, and the unsynced writes and truncates between
 * them. MemoryFile applies writes and truncates to the current image and queues them; sync() makes
 * current durable, and crashImage() builds a new file system from the durable images with the
 * queued changes kept, dropped or torn. Writes, truncates, syncs and folder syncs are numbered so
 * that failFrom() can make them fail from a chosen point, and time moves only through sleepFor().
 * One mutex in the shared state guards all files and locks.
 */
#include "store/file/memory_file_system.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <span>
#include <string_view>

namespace chronoly {
namespace {

// Mirrors the off_t limits of the real files, so that a range is refused by
// both file systems or by neither.
constexpr std::uint64_t kMaxOffset =
    static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

// Checks offset + length <= kMaxOffset without forming a sum that could wrap.
bool fitsOffsets(std::uint64_t offset, std::uint64_t length) {
    return offset <= kMaxOffset && length <= kMaxOffset - offset;
}

// Checks the last locked byte, offset + length - 1: with offset at kMaxOffset, a length of 1 is
// accepted and 2 refused. Length 0 is refused here; tryLock grants it before calling this.
bool isLockableRange(std::uint64_t offset, std::uint64_t length) {
    return length >= 1 && length <= kMaxOffset && offset <= kMaxOffset &&
           length - 1 <= kMaxOffset - offset;
}

// One unsynced write or truncate, kept so that a crash image can replay it.
struct Change {
    bool isTruncate = false;
    std::uint64_t offset = 0;  // the new size, for a truncate
    std::vector<std::uint8_t> bytes;
};

struct LockRange {
    // The MemoryFile holding the range, only ever compared.
    const void* owner;
    std::uint64_t begin;
    std::uint64_t end;  // exclusive
};

// One file, like an inode: a path names it until removeFile(), the files
// open on it keep it alive, and its locks live here rather than with the
// path, so that a file created anew under a removed name is not locked.
struct FileData {
    // What a crash keeps, while current is what reads see; replaying pending in order onto durable
    // gives current.
    std::vector<std::uint8_t> durable;
    std::vector<std::uint8_t> current;
    std::vector<Change> pending;
    std::vector<LockRange> locks;
    bool nameDurable = true;  // false from open()'s creation until a folder sync
};

void applyWrite(std::vector<std::uint8_t>& image, std::uint64_t offset,
                std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return;
    // Writing past the end grows the image and fills any gap with zero bytes; an empty write has
    // already returned, so it never grows it.
    const std::size_t end = static_cast<std::size_t>(offset) + bytes.size();
    if (image.size() < end) image.resize(end);
    std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(offset));
}

void applyChange(std::vector<std::uint8_t>& image, const Change& change) {
    if (change.isTruncate) {
        image.resize(static_cast<std::size_t>(change.offset));
    } else {
        applyWrite(image, change.offset, change.bytes);
    }
}

// A power loss in the middle of a write leaves some of its sectors old and
// some new; the kept pieces are cut at aligned file offsets, not at offsets
// within the write.
void applyTornWrite(std::vector<std::uint8_t>& image, const Change& change, std::mt19937& rng) {
    // Example: with block size B, a write over [B - 12, 2B + 88) is cut into [B - 12, B), [B, 2B)
    // and [2B, 2B + 88), and each piece is kept or left old on one random bit.
    const std::uint64_t end = change.offset + change.bytes.size();
    std::uint64_t pieceBegin = change.offset;
    while (pieceBegin < end) {
        const std::uint64_t blockEnd =
            (pieceBegin / MemoryFileSystem::kTornBlockSize + 1) * MemoryFileSystem::kTornBlockSize;
        const std::uint64_t pieceEnd = std::min(blockEnd, end);
        if (rng() & 1u) {
            applyWrite(
                image, pieceBegin,
                std::span(change.bytes).subspan(pieceBegin - change.offset, pieceEnd - pieceBegin));
        }
        pieceBegin = pieceEnd;
    }
}

std::string normalisedPath(const std::string& path) {
    const bool absolute = !path.empty() && path.front() == '/';
    std::string out = absolute ? "/" : "";
    std::size_t begin = 0;
    // <= takes the part after the last slash too. Empty and "." parts drop and ".." stays:
    // "a//b/./c" gives "a/b/c", "/x/" gives "/x", "/" stays "/", "./" gives "." and "" stays "",
    // which open() refuses to create.
    while (begin <= path.size()) {
        std::size_t end = path.find('/', begin);
        if (end == std::string::npos) end = path.size();
        const std::string_view part(path.data() + begin, end - begin);
        if (!part.empty() && part != ".") {
            if (!out.empty() && out.back() != '/') out += '/';
            out += part;
        }
        begin = end + 1;
    }
    if (out.empty() && !path.empty()) return ".";
    return out;
}

// The folder part of a normalised path: "" for a bare name.
std::string_view folderOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    // A file right under the root has "/" as its folder: "/x" gives "/", "a/b/c" gives "a/b".
    return path.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace

// Shared by the file system and every file it opened, so open files stay usable after the
// MemoryFileSystem is destroyed.
struct MemoryFileSystemState {
    mutable std::mutex mutex;
    std::map<std::string, std::shared_ptr<FileData>> files;
    std::uint64_t operations = 0;
    std::optional<std::uint64_t> failFrom;
    int failError = EIO;
    int readError = 0;
    std::chrono::steady_clock::time_point now = MemoryFileSystem::kStartTime;

    // Counts the operation even when it fails, so that the numbering of a
    // workload does not depend on where failures start.
    IoStatus beginMutation() {
        // Operations number from 0: after three mutations, failFrom(3) fails the next one and
        // every later one.
        const std::uint64_t number = operations++;
        if (failFrom && number >= *failFrom) return {failError};
        return {};
    }
};

namespace {

class MemoryFile final : public RandomAccessFile {
public:
    MemoryFile(std::shared_ptr<MemoryFileSystemState> state, std::shared_ptr<FileData> data)
        : state_(std::move(state)), data_(std::move(data)) {}

    // Drops only this file's locks; other files open on the same data keep theirs.
    ~MemoryFile() override {
        std::lock_guard guard(state_->mutex);
        std::erase_if(data_->locks, [this](const LockRange& r) { return r.owner == this; });
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    IoStatus read(std::uint64_t offset, std::span<std::uint8_t> out, std::size_t* got) override {
        std::lock_guard guard(state_->mutex);
        *got = 0;
        // A read error set by failReadsWith() fails every read with *got at 0; reads are not
        // counted as mutations.
        if (state_->readError != 0) return {state_->readError};
        if (!fitsOffsets(offset, out.size())) return {EINVAL};
        const std::vector<std::uint8_t>& image = data_->current;
        // At or past the end: success with *got 0.
        if (offset >= image.size()) return {};
        const std::size_t n = std::min(out.size(), image.size() - static_cast<std::size_t>(offset));
        std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(offset), n, out.begin());
        *got = n;
        return {};
    }

    IoStatus write(std::uint64_t offset, std::span<const std::uint8_t> data) override {
        std::lock_guard guard(state_->mutex);
        // Counted and possibly failed before the range checks, so even a refused write takes an
        // operation number.
        if (IoStatus s = state_->beginMutation(); !s.ok()) return s;
        if (!fitsOffsets(offset, data.size())) return {EINVAL};
        if (offset + data.size() > MemoryFileSystem::kMaxFileSize) return {EFBIG};
        if (data.empty()) return {};
        applyWrite(data_->current, offset, data);
        // Reads see the write at once; the Change waits for sync() or a crash image.
        data_->pending.push_back(Change{false, offset, {data.begin(), data.end()}});
        return {};
    }

    IoStatus sync() override {
        std::lock_guard guard(state_->mutex);
        if (IoStatus s = state_->beginMutation(); !s.ok()) return s;
        // Every pending change becomes durable, leaving a crash image nothing to replay for this
        // file.
        data_->durable = data_->current;
        data_->pending.clear();
        return {};
    }

    IoStatus size(std::uint64_t* size) override {
        std::lock_guard guard(state_->mutex);
        *size = data_->current.size();
        return {};
    }

    IoStatus truncate(std::uint64_t size) override {
        std::lock_guard guard(state_->mutex);
        if (IoStatus s = state_->beginMutation(); !s.ok()) return s;
        if (size > MemoryFileSystem::kMaxFileSize) return {EFBIG};
        // Growing fills with zeros; kept as a Change so that a crash replays it in order with the
        // writes.
        data_->current.resize(static_cast<std::size_t>(size));
        data_->pending.push_back(Change{true, size, {}});
        return {};
    }

    bool tryLock(std::uint64_t offset, std::uint64_t length) override {
        // An empty range is granted before the range check, which would refuse it.
        if (length == 0) return true;
        if (!isLockableRange(offset, length)) return false;
        std::uint64_t begin = offset;
        std::uint64_t end = offset + length;
        std::lock_guard guard(state_->mutex);
        std::vector<LockRange>& locks = data_->locks;
        // Conflicts are checked before anything merges, so a refusal leaves this file's locks as
        // they were.
        for (const LockRange& r : locks) {
            if (r.owner != this && r.begin < end && begin < r.end) return false;
        }
        // Own ranges that overlap or touch the new one merge into it, as the
        // kernel merges adjacent locks of one owner and type.
        std::erase_if(locks, [&](const LockRange& r) {
            // Touching counts, as r.end == begin shows: holding [0, 10) and taking [10, 15) leaves
            // one range [0, 15).
            if (r.owner != this || r.end < begin || r.begin > end) return false;
            begin = std::min(begin, r.begin);
            end = std::max(end, r.end);
            return true;
        });
        locks.push_back(LockRange{this, begin, end});
        return true;
    }

    void unlock(std::uint64_t offset, std::uint64_t length) override {
        // An empty length does nothing here, as the interface asks.
        if (!isLockableRange(offset, length)) return;
        const std::uint64_t begin = offset;
        const std::uint64_t end = offset + length;
        std::lock_guard guard(state_->mutex);
        std::vector<LockRange> kept;
        for (const LockRange& r : data_->locks) {
            // Other owners' ranges and own ranges outside [begin, end) stay; an own range crossing
            // it keeps its outer parts: holding [0, 15), unlock(5, 1) leaves [0, 5) and [6, 15).
            if (r.owner != this || r.end <= begin || r.begin >= end) {
                kept.push_back(r);
                continue;
            }
            if (r.begin < begin) kept.push_back(LockRange{this, r.begin, begin});
            if (r.end > end) kept.push_back(LockRange{this, end, r.end});
        }
        data_->locks = std::move(kept);
    }

private:
    std::shared_ptr<MemoryFileSystemState> state_;
    std::shared_ptr<FileData> data_;
};

}  // namespace

MemoryFileSystem::MemoryFileSystem() : state_(std::make_shared<MemoryFileSystemState>()) {}

MemoryFileSystem::~MemoryFileSystem() = default;

IoStatus MemoryFileSystem::open(const std::string& path, OpenMode mode,
                                std::unique_ptr<RandomAccessFile>* file) {
    // Reset first so that *file is null on every failure.
    file->reset();
    const std::string key = canonicalPath(path);
    std::shared_ptr<FileData> data;
    {
        std::lock_guard guard(state_->mutex);
        auto it = state_->files.find(key);
        if (it != state_->files.end()) {
            // All opens of one canonical path share one FileData, so their locks conflict as on
            // real files.
            data = it->second;
        } else {
            // A new file's name stays not durable until syncFolderOf() covers its folder.
            if (mode == OpenMode::ExistingOnly || key.empty()) return {ENOENT};
            data = std::make_shared<FileData>();
            data->nameDurable = false;
            state_->files.emplace(key, data);
        }
    }
    *file = std::make_unique<MemoryFile>(state_, std::move(data));
    return {};
}

bool MemoryFileSystem::exists(const std::string& path) {
    const std::string key = canonicalPath(path);
    std::lock_guard guard(state_->mutex);
    return state_->files.contains(key);
}

std::string MemoryFileSystem::canonicalPath(const std::string& path) {
    // Only the spelling is normalised; ".." is not resolved.
    return normalisedPath(path);
}

IoStatus MemoryFileSystem::syncFolderOf(const std::string& path) {
    const std::string key = canonicalPath(path);
    std::lock_guard guard(state_->mutex);
    // Counted as a mutation; it marks every file in the path's folder, whether or not `path`
    // itself names one.
    if (IoStatus s = state_->beginMutation(); !s.ok()) return s;
    for (auto& [name, data] : state_->files) {
        if (folderOf(name) == folderOf(key)) data->nameDurable = true;
    }
    return {};
}

bool MemoryFileSystem::nameIsDurable(const std::string& path) const {
    const std::string key = normalisedPath(path);
    std::lock_guard guard(state_->mutex);
    auto it = state_->files.find(key);
    return it != state_->files.end() && it->second->nameDurable;
}

std::chrono::steady_clock::time_point MemoryFileSystem::now() {
    std::lock_guard guard(state_->mutex);
    return state_->now;
}

void MemoryFileSystem::sleepFor(std::chrono::microseconds duration) {
    std::lock_guard guard(state_->mutex);
    // A steady clock never runs backwards.
    if (duration.count() > 0) state_->now += duration;
}

void MemoryFileSystem::setFileContents(const std::string& path, std::vector<std::uint8_t> bytes) {
    const std::string key = normalisedPath(path);
    std::lock_guard guard(state_->mutex);
    std::shared_ptr<FileData>& data = state_->files[key];
    if (!data) data = std::make_shared<FileData>();
    // Replaces both images on the existing FileData, so files already open see the new bytes and
    // keep their locks; not counted as a mutation.
    data->current = bytes;
    data->durable = std::move(bytes);
    data->pending.clear();
    data->nameDurable = true;
}

std::vector<std::uint8_t> MemoryFileSystem::fileContents(const std::string& path) const {
    const std::string key = normalisedPath(path);
    std::lock_guard guard(state_->mutex);
    auto it = state_->files.find(key);
    // The current image, unsynced writes included; empty for an unknown path.
    return it == state_->files.end() ? std::vector<std::uint8_t>() : it->second->current;
}

bool MemoryFileSystem::removeFile(const std::string& path) {
    const std::string key = normalisedPath(path);
    std::lock_guard guard(state_->mutex);
    // Only the name goes: open files keep the data through their shared_ptr, and a later open()
    // creates a fresh file without locks.
    return state_->files.erase(key) > 0;
}

std::uint64_t MemoryFileSystem::mutatingOperations() const {
    std::lock_guard guard(state_->mutex);
    return state_->operations;
}

void MemoryFileSystem::failFrom(std::uint64_t n, int error) {
    std::lock_guard guard(state_->mutex);
    state_->failFrom = n;
    state_->failError = error;
}

void MemoryFileSystem::clearFailure() {
    std::lock_guard guard(state_->mutex);
    // The operation count keeps running, so operation numbers stay comparable.
    state_->failFrom.reset();
}

void MemoryFileSystem::failReadsWith(int error) {
    std::lock_guard guard(state_->mutex);
    // 0 turns read failures off again.
    state_->readError = error;
}

std::unique_ptr<MemoryFileSystem> MemoryFileSystem::crashImage(CrashMode mode,
                                                               std::uint32_t seed) const {
    // The image has its own state: a fresh operation count, no failure set and no locks, with only
    // the clock copied.
    auto image = std::make_unique<MemoryFileSystem>();
    std::mt19937 rng(seed);
    std::lock_guard guard(state_->mutex);
    image->state_->now = state_->now;
    // std::map iterates in path order, so one seed tears the same way every
    // time.
    for (const auto& [path, data] : state_->files) {
        auto copy = std::make_shared<FileData>();
        copy->durable = data->durable;
        // Pending changes replay in the order they were made, on top of the durable image.
        for (const Change& change : data->pending) {
            switch (mode) {
                case CrashMode::KeepUnsynced:
                    applyChange(copy->durable, change);
                    break;
                case CrashMode::DropUnsynced:
                    break;
                case CrashMode::TearUnsynced:
                    if (change.isTruncate) {
                        // A truncate happens or not on one random bit; a write is dropped, kept
                        // whole or torn as rng() % 3 picks.
                        if (rng() & 1u) applyChange(copy->durable, change);
                    } else {
                        switch (rng() % 3) {
                            case 0:
                                break;
                            case 1:
                                applyChange(copy->durable, change);
                                break;
                            default:
                                applyTornWrite(copy->durable, change, rng);
                                break;
                        }
                    }
                    break;
            }
        }
        // Replay leaves nothing pending, so every file of the image starts fully synced.
        copy->current = copy->durable;
        image->state_->files.emplace(path, std::move(copy));
    }
    return image;
}

}  // namespace chronoly
