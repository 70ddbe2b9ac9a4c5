/*
 * Exercises an in-memory file system that keeps, per file, what readers see apart from what a
 * power loss would leave, and can hand out a crash image as a new file system. Tests open files
 * through openFile, change them with write, truncate and sync, then compare fileContents on the
 * live system against crashImage under each CrashMode and seed. Failure injection counts mutating
 * operations: failFrom sets the first failing index, failReadsWith makes reads fail, and
 * clearFailure lifts the mutating-operation failure. Each test builds its own MemoryFileSystem, so
 * no state crosses tests except the shared kWorkload list.
 */
#include "store/file/memory_file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace chronoly {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes filled(std::size_t size, std::uint8_t value) { return Bytes(size, value); }

// Bytes run 0..0x7f and repeat, so index 200 holds 72; no byte can be 0xAB, which lets the tear
// checks tell written bytes from old ones.
Bytes counting(std::size_t size) {
    Bytes out(size);
    for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<std::uint8_t>(i % 0x80);
    return out;
}

// A failed open is reported with its errno but does not stop the test.
std::unique_ptr<RandomAccessFile> openFile(FileSystem& fs, const std::string& path) {
    std::unique_ptr<RandomAccessFile> file;
    const IoStatus status = fs.open(path, OpenMode::CreateIfMissing, &file);
    EXPECT_TRUE(status.ok()) << "errno " << status.error;
    return file;
}

// ---------------------------------------------------------------------------
// Durability and crash images

TEST(MemoryFileSystem, SyncMakesOnlyThatFilesChangesDurable) {
    MemoryFileSystem fs;
    auto a = openFile(fs, "a.dat");
    auto b = openFile(fs, "b.dat");
    // After these steps a is durable as {1, 2}, its byte 5 at offset 2 is not yet synced, and b
    // was never synced.
    ASSERT_TRUE(a->write(0, Bytes{1, 2, 3, 4}).ok());
    ASSERT_TRUE(a->truncate(2).ok());
    ASSERT_TRUE(b->write(0, Bytes{3, 4}).ok());
    ASSERT_TRUE(a->sync().ok());
    ASSERT_TRUE(a->write(2, Bytes{5}).ok());

    // Readers see everything, synced or not.
    EXPECT_EQ(fs.fileContents("a.dat"), (Bytes{1, 2, 5}));
    EXPECT_EQ(fs.fileContents("b.dat"), (Bytes{3, 4}));

    // Dropping unsynced changes puts a back to its synced {1, 2}; b.dat is still expected to
    // exist, only empty.
    const auto lost = fs.crashImage(CrashMode::DropUnsynced, 0);
    EXPECT_EQ(lost->fileContents("a.dat"), (Bytes{1, 2}));
    EXPECT_TRUE(lost->exists("b.dat"));
    EXPECT_EQ(lost->fileContents("b.dat"), Bytes{});

    // No power loss undoes a sync, whatever it does to the later write.
    for (CrashMode mode :
         {CrashMode::KeepUnsynced, CrashMode::DropUnsynced, CrashMode::TearUnsynced}) {
        // Every mode and each of sixteen seeds must give a either the synced state or the synced
        // state plus the later write, never anything shorter.
        for (std::uint32_t seed = 0; seed < 16; ++seed) {
            const Bytes image = fs.crashImage(mode, seed)->fileContents("a.dat");
            EXPECT_TRUE(image == (Bytes{1, 2}) || image == (Bytes{1, 2, 5}))
                << "mode " << static_cast<int>(mode) << " seed " << seed << ": "
                << testing::PrintToString(image);
        }
    }
    // Keeping unsynced changes keeps b's write even though b was never synced.
    EXPECT_EQ(fs.crashImage(CrashMode::KeepUnsynced, 0)->fileContents("b.dat"), (Bytes{3, 4}));
}

TEST(MemoryFileSystem, CrashImagesReplayUnsyncedChangesInOrder) {
    MemoryFileSystem fs;
    // Contents set this way are the durable baseline that DropUnsynced returns to.
    fs.setFileContents("t.dat", filled(8, 1));
    auto file = openFile(fs, "t.dat");
    ASSERT_TRUE(file->write(6, filled(4, 2)).ok());  // grows to 10
    ASSERT_TRUE(file->truncate(7).ok());             // cuts most of it again
    ASSERT_TRUE(file->write(9, filled(1, 3)).ok());  // a hole at 7..8
    // Traced: eight 1s, a write at 6 grows the file to 10, truncate to 7 leaves six 1s and one 2,
    // and writing at 9 zero-fills offsets 7 and 8.
    const Bytes now{1, 1, 1, 1, 1, 1, 2, 0, 0, 3};
    ASSERT_EQ(fs.fileContents("t.dat"), now);

    struct Case {
        CrashMode mode;
        Bytes expected;
    };
    for (const Case& c :
         {Case{CrashMode::KeepUnsynced, now}, Case{CrashMode::DropUnsynced, filled(8, 1)}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        const auto image = fs.crashImage(c.mode, 7);
        EXPECT_EQ(image->fileContents("t.dat"), c.expected);
        // Nothing of the image is unsynced: a second power loss changes nothing.
        EXPECT_EQ(image->crashImage(CrashMode::DropUnsynced, 0)->fileContents("t.dat"), c.expected);
    }
    // Taking an image leaves the original as it was.
    EXPECT_EQ(fs.fileContents("t.dat"), now);
    // Taking images synced nothing, so the original still drops back to the eight 1s.
    EXPECT_EQ(fs.crashImage(CrashMode::DropUnsynced, 0)->fileContents("t.dat"), filled(8, 1));
}

// Old contents, then one unsynced write per entry; every image must show,
// per 64-byte block, either all or none of each write's bytes there.
struct TearSetup {
    std::size_t oldSize;
    std::uint64_t writeOffset;
    std::size_t writeLength;
};

// The write's range is split at 64-byte edges; each piece must be all 0xAB or all old bytes, with
// zero expected past the old end.
void expectWholeBlocks(const TearSetup& setup, const Bytes& image) {
    const Bytes old = counting(setup.oldSize);
    const std::uint64_t writeEnd = setup.writeOffset + setup.writeLength;
    ASSERT_GE(image.size(), old.size());
    // Growth is only checked when the image is longer than the old file, since a lost write leaves
    // the old size.
    if (image.size() > old.size()) {
        // Growth stops at the end of a kept piece: a block edge or the write's end.
        EXPECT_TRUE(image.size() % MemoryFileSystem::kTornBlockSize == 0 ||
                    image.size() == writeEnd)
            << image.size();
    }
    // Starting at the offset rounded down to 64: for a write at 37 of 200 bytes the pieces are
    // 37..64, 64..128, 128..192 and 192..237.
    for (std::uint64_t block = setup.writeOffset / 64 * 64; block < writeEnd; block += 64) {
        const std::uint64_t begin = std::max(block, setup.writeOffset);
        const std::uint64_t end = std::min(block + 64, writeEnd);
        std::size_t written = 0;
        // Bytes beyond the image's end are not counted, since a lost tail piece leaves the file
        // shorter than writeEnd.
        for (std::uint64_t i = begin; i < end && i < image.size(); ++i) {
            if (image[i] == 0xAB) {
                ++written;
            } else {
                EXPECT_EQ(image[i], i < old.size() ? old[i] : 0) << "offset " << i;
            }
        }
        EXPECT_TRUE(written == 0 || written == end - begin)
            << "block at " << block << " has " << written << " of " << end - begin
            << " bytes written";
    }
    // Bytes outside the write keep their old values.
    for (std::size_t i = 0; i < old.size(); ++i) {
        if (i < setup.writeOffset || i >= writeEnd) {
            EXPECT_EQ(image[i], old[i]) << i;
        }
    }
}

TEST(MemoryFileSystem, TornWritesKeepWholeAlignedBlocksOnly) {
    // A write of 37..237 inside 300 bytes, one of 90..290 past a 100-byte file, and one of
    // 128..384 into an empty file whose first 128 bytes become a zero hole.
    for (const TearSetup& setup : {TearSetup{300, 37, 200},    // inside the file
                                   TearSetup{100, 90, 200},    // growing the file
                                   TearSetup{0, 128, 256}}) {  // aligned, past a hole
        SCOPED_TRACE(testing::Message()
                     << "write of " << setup.writeLength << " at " << setup.writeOffset);
        MemoryFileSystem fs;
        fs.setFileContents("t.dat", counting(setup.oldSize));
        auto file = openFile(fs, "t.dat");
        ASSERT_TRUE(file->write(setup.writeOffset, filled(setup.writeLength, 0xAB)).ok());

        std::set<Bytes> outcomes;
        bool sawTorn = false;
        for (std::uint32_t seed = 0; seed < 64; ++seed) {
            const Bytes image = fs.crashImage(CrashMode::TearUnsynced, seed)->fileContents("t.dat");
            expectWholeBlocks(setup, image);
            // The same seed must give the same image, so a failing seed can be rerun.
            EXPECT_EQ(fs.crashImage(CrashMode::TearUnsynced, seed)->fileContents("t.dat"), image)
                << "seed " << seed << " is not repeatable";
            const std::size_t written =
                static_cast<std::size_t>(std::count(image.begin(), image.end(), 0xAB));
            // A torn image holds some of the written bytes but not all of them.
            sawTorn |= written > 0 && written < setup.writeLength;
            outcomes.insert(image);
        }
        EXPECT_TRUE(sawTorn);
        // Lost, kept and several torn variants all turn up.
        EXPECT_GE(outcomes.size(), 4u);
        // Among the 64 seeds both extremes appear: the write wholly lost and the write wholly
        // kept.
        EXPECT_TRUE(outcomes.contains(counting(setup.oldSize)));
        EXPECT_TRUE(outcomes.contains(fs.fileContents("t.dat")));
    }
}

TEST(MemoryFileSystem, TornImagesKeepOrLoseEachUnsyncedTruncate) {
    MemoryFileSystem fs;
    const Bytes old = counting(100);
    fs.setFileContents("t.dat", old);
    auto file = openFile(fs, "t.dat");
    ASSERT_TRUE(file->truncate(10).ok());
    std::set<std::size_t> sizes;
    // Each image must be a prefix of the old 100 bytes, so the truncate may only cut, never change
    // bytes.
    for (std::uint32_t seed = 0; seed < 32; ++seed) {
        const Bytes image = fs.crashImage(CrashMode::TearUnsynced, seed)->fileContents("t.dat");
        ASSERT_LE(image.size(), old.size());
        EXPECT_EQ(image,
                  Bytes(old.begin(), old.begin() + static_cast<std::ptrdiff_t>(image.size())));
        sizes.insert(image.size());
    }
    // Only sizes 10 and 100 may appear: an unsynced truncate is kept or lost whole, never stopped
    // partway.
    EXPECT_EQ(sizes, (std::set<std::size_t>{10, 100}));
}

TEST(MemoryFileSystem, AFolderSyncMakesTheNamesCreatedInThatFolderDurable) {
    MemoryFileSystem fs;
    auto a = openFile(fs, "d/a.dat");
    auto b = openFile(fs, "e/b.dat");
    fs.setFileContents("c.dat", Bytes{1});
    // A name made by open is not durable until its folder is synced, while one made by
    // setFileContents is durable at once.
    EXPECT_FALSE(fs.nameIsDurable("d/a.dat"));
    EXPECT_TRUE(fs.nameIsDurable("c.dat"));
    // The folder comes from the path's canonical form, here d, and the file named need not exist.
    ASSERT_TRUE(fs.syncFolderOf("./d/other.dat").ok());
    EXPECT_TRUE(fs.nameIsDurable("d/a.dat"));
    EXPECT_FALSE(fs.nameIsDurable("e/b.dat"));
    // A folder sync can fail like any other.
    fs.failFrom(fs.mutatingOperations());
    EXPECT_EQ(fs.syncFolderOf("e/b.dat").error, EIO);
    EXPECT_FALSE(fs.nameIsDurable("e/b.dat"));
}

TEST(MemoryFileSystem, CrashImageIsAFreshIndependentFileSystem) {
    MemoryFileSystem fs;
    auto file = openFile(fs, "t.dat");
    ASSERT_TRUE(file->write(0, Bytes{1}).ok());
    ASSERT_TRUE(file->tryLock(0, 100));
    fs.failFrom(0);
    fs.failReadsWith(EIO);
    fs.sleepFor(std::chrono::seconds(3));

    // The original has a lock held, every mutating operation failing, reads failing and the clock
    // three seconds on; only the clock is expected to carry over.
    const auto image = fs.crashImage(CrashMode::KeepUnsynced, 0);
    EXPECT_EQ(image->mutatingOperations(), 0u);
    EXPECT_EQ(image->now(), fs.now());
    auto reopened = openFile(*image, "t.dat");
    EXPECT_TRUE(reopened->tryLock(0, 100));
    EXPECT_TRUE(reopened->write(1, Bytes{2}).ok());
    Bytes out(2);
    std::size_t got = 0;
    EXPECT_TRUE(reopened->read(0, out, &got).ok());
    EXPECT_EQ(out, (Bytes{1, 2}));
    // The two file systems share nothing.
    EXPECT_EQ(fs.fileContents("t.dat"), Bytes{1});
    // The original still holds the lock taken by file, so a second handle on it is refused.
    EXPECT_FALSE(openFile(fs, "t.dat")->tryLock(0, 1));
}

// ---------------------------------------------------------------------------
// Failing mutating operations

// Five mutating operations on two files, in order.
const std::vector<std::function<IoStatus(RandomAccessFile&, RandomAccessFile&)>> kWorkload = {
    [](RandomAccessFile& a, RandomAccessFile&) {
        return a.write(0, Bytes{1, 2, 3, 4});
    },
    [](RandomAccessFile&, RandomAccessFile& b) { return b.write(2, Bytes{9}); },
    [](RandomAccessFile& a, RandomAccessFile&) { return a.sync(); },
    [](RandomAccessFile& a, RandomAccessFile&) { return a.truncate(2); },
    [](RandomAccessFile&, RandomAccessFile& b) { return b.sync(); },
};

TEST(MemoryFileSystem, FailFromStopsExactlyAtOperationN) {
    // n runs to the workload size inclusive, so the last round has no failure at all.
    for (std::uint64_t n = 0; n <= kWorkload.size(); ++n) {
        SCOPED_TRACE(testing::Message() << "failFrom(" << n << ")");
        MemoryFileSystem failing;
        MemoryFileSystem reference;  // runs only the operations before n
        failing.failFrom(n);
        auto fa = openFile(failing, "a.dat");
        auto fb = openFile(failing, "b.dat");
        auto ra = openFile(reference, "a.dat");
        auto rb = openFile(reference, "b.dat");
        // For n = 3, writing a, writing b and syncing a succeed; the truncate and b's sync fail,
        // leaving a as {1, 2, 3, 4} and b as {0, 0, 9} live but empty after a drop.
        for (std::uint64_t i = 0; i < kWorkload.size(); ++i) {
            const IoStatus status = kWorkload[i](*fa, *fb);
            if (i < n) {
                EXPECT_TRUE(status.ok()) << "operation " << i;
                ASSERT_TRUE(kWorkload[i](*ra, *rb).ok());
            } else {
                EXPECT_EQ(status.error, EIO) << "operation " << i;
            }
        }
        // Failed operations are still counted, so the total is five whatever n is.
        EXPECT_EQ(failing.mutatingOperations(), kWorkload.size());
        // A failed operation changed nothing, neither what readers see nor
        // what a power loss would leave.
        for (const char* path : {"a.dat", "b.dat"}) {
            EXPECT_EQ(failing.fileContents(path), reference.fileContents(path)) << path;
            EXPECT_EQ(failing.crashImage(CrashMode::DropUnsynced, 0)->fileContents(path),
                      reference.crashImage(CrashMode::DropUnsynced, 0)->fileContents(path))
                << path;
        }

        failing.clearFailure();
        // Once cleared, the next write succeeds and becomes the sixth counted operation.
        EXPECT_TRUE(fa->write(0, Bytes{7}).ok());
        EXPECT_EQ(failing.mutatingOperations(), kWorkload.size() + 1);
    }
}

TEST(MemoryFileSystem, OperationsPastTheSizeLimitFailButCount) {
    MemoryFileSystem fs;
    auto file = openFile(fs, "t.dat");
    // A one-byte write at kMaxFileSize would end one past the limit, the same size the truncate
    // asks for.
    EXPECT_EQ(file->write(MemoryFileSystem::kMaxFileSize, Bytes{1}).error, EFBIG);
    EXPECT_EQ(file->truncate(MemoryFileSystem::kMaxFileSize + 1).error, EFBIG);
    EXPECT_EQ(fs.mutatingOperations(), 2u);
    EXPECT_EQ(fs.fileContents("t.dat"), Bytes{});
}

TEST(MemoryFileSystem, FailReadsWithAnErrorUntilCleared) {
    MemoryFileSystem fs;
    fs.setFileContents("t.dat", Bytes{1, 2, 3});
    auto file = openFile(fs, "t.dat");
    Bytes out(3);
    // Starting at 99 shows that a failed read sets got to 0 rather than leaving it alone.
    std::size_t got = 99;
    fs.failReadsWith(EIO);
    EXPECT_EQ(file->read(0, out, &got).error, EIO);
    EXPECT_EQ(got, 0u);
    EXPECT_TRUE(file->write(0, Bytes{4}).ok());  // only reads fail
    // Passing 0 is what clears read failures.
    fs.failReadsWith(0);
    ASSERT_TRUE(file->read(0, out, &got).ok());
    EXPECT_EQ(got, 3u);
    EXPECT_EQ(out, (Bytes{4, 2, 3}));
    EXPECT_EQ(fs.mutatingOperations(), 1u);  // reads are not counted
}

// ---------------------------------------------------------------------------
// Paths, files and time

TEST(MemoryFileSystem, CanonicalPathDropsDotsAndRepeatedSlashes) {
    MemoryFileSystem fs;
    struct Case {
        const char* path;
        const char* canonical;
    };
    for (const Case& c : {Case{"a.dat", "a.dat"}, Case{"./a.dat", "a.dat"},
                          Case{"././a.dat", "a.dat"}, Case{"dir//a.dat", "dir/a.dat"},
                          Case{"dir/./a.dat", "dir/a.dat"}, Case{"/x/./y//a.dat", "/x/y/a.dat"},
                          Case{"dir/../a.dat", "dir/../a.dat"}, Case{"", ""}}) {
        // Single dots and repeated slashes go, a leading slash stays, dot-dot is left as written
        // and the empty path stays empty.
        EXPECT_EQ(fs.canonicalPath(c.path), c.canonical) << c.path;
    }
}

TEST(MemoryFileSystem, FilesAreSetReadAndRemovedByAnySpelling) {
    MemoryFileSystem fs;
    // A missing file cannot be removed and reads as empty.
    EXPECT_FALSE(fs.removeFile("t.dat"));
    EXPECT_EQ(fs.fileContents("t.dat"), Bytes{});

    fs.setFileContents("./t.dat", Bytes{1, 2});
    EXPECT_TRUE(fs.exists("t.dat"));
    auto file = openFile(fs, "t.dat");
    ASSERT_TRUE(file->tryLock(0, 1));
    // Replacing the contents reaches the open file and keeps its lock.
    fs.setFileContents("t.dat", Bytes{3});
    std::uint64_t size = 0;
    ASSERT_TRUE(file->size(&size).ok());
    EXPECT_EQ(size, 1u);
    EXPECT_FALSE(openFile(fs, "t.dat")->tryLock(0, 1));

    // A removed file lives on for the files open on it, like an unlinked one;
    // a new file under its name is another file with no locks.
    EXPECT_TRUE(fs.removeFile("./t.dat"));
    EXPECT_FALSE(fs.exists("t.dat"));
    std::unique_ptr<RandomAccessFile> missing;
    EXPECT_EQ(fs.open("t.dat", OpenMode::ExistingOnly, &missing).error, ENOENT);
    // The handle on the removed file can still be written, and that write does not reach the new
    // file made under the same name.
    EXPECT_TRUE(file->write(1, Bytes{4}).ok());
    auto fresh = openFile(fs, "t.dat");
    EXPECT_TRUE(fresh->tryLock(0, 1));
    EXPECT_EQ(fs.fileContents("t.dat"), Bytes{});
}

TEST(MemoryFileSystem, OpenFilesOutliveTheFileSystem) {
    auto fs = std::make_unique<MemoryFileSystem>();
    auto file = openFile(*fs, "t.dat");
    // Handles keep working and keep their locks after the file system that opened them is
    // destroyed.
    fs.reset();
    EXPECT_TRUE(file->write(0, Bytes{1}).ok());
    EXPECT_TRUE(file->tryLock(0, 1));
}

TEST(MemoryFileSystem, TimeMovesOnlyBySleeping) {
    MemoryFileSystem fs;
    EXPECT_EQ(fs.now(), MemoryFileSystem::kStartTime);
    EXPECT_EQ(fs.now(), fs.now());
    fs.sleepFor(std::chrono::milliseconds(1500));
    fs.sleepFor(std::chrono::microseconds(7));
    // A negative sleep leaves the clock alone, so the total is 1500 ms plus 7 us, that is
    // 1,500,007 us.
    fs.sleepFor(std::chrono::microseconds(-100));
    EXPECT_EQ(fs.now() - MemoryFileSystem::kStartTime, std::chrono::microseconds(1'500'007));
    // Each new file system starts at kStartTime, not at the current time.
    EXPECT_EQ(MemoryFileSystem().now(), MemoryFileSystem::kStartTime);
}

TEST(MemoryFileSystem, ThreadsShareOneConsistentFileSystem) {
    MemoryFileSystem fs;
    constexpr int kThreads = 4;
    constexpr int kWrites = 200;
    std::atomic<int> holders{0};
    std::atomic<int> mostHolders{0};
    std::atomic<int> locksTaken{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            auto file = openFile(fs, "t.dat");
            for (int i = 0; i < kWrites; ++i) {
                // Thread t writes byte t + 1 at offsets t, t + 4, t + 8 and so on, so the four
                // threads together fill 0..799 with no overlap.
                const auto offset = static_cast<std::uint64_t>(i * kThreads + t);
                EXPECT_TRUE(file->write(offset, Bytes{static_cast<std::uint8_t>(t + 1)}).ok());
                if (file->tryLock(0, 1)) {
                    ++locksTaken;
                    const int now = ++holders;
                    int most = mostHolders.load();
                    // Raises mostHolders to now unless another thread already stored a higher
                    // value; a failed compare-exchange reloads most and tries again.
                    while (now > most && !mostHolders.compare_exchange_weak(most, now)) {
                    }
                    std::this_thread::yield();
                    --holders;
                    file->unlock(0, 1);
                }
                fs.sleepFor(std::chrono::microseconds(1));
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    // At most one thread may ever hold the byte-0 lock, though at least one must have got it.
    EXPECT_EQ(mostHolders.load(), 1);
    EXPECT_GT(locksTaken.load(), 0);
    // Only the 800 writes count; tryLock, unlock and sleeps are not mutating operations, and the
    // 800 one-microsecond sleeps share one clock.
    EXPECT_EQ(fs.mutatingOperations(), std::uint64_t{kThreads * kWrites});
    EXPECT_EQ(fs.now() - MemoryFileSystem::kStartTime,
              std::chrono::microseconds(kThreads * kWrites));
    const Bytes contents = fs.fileContents("t.dat");
    ASSERT_EQ(contents.size(), std::size_t{kThreads * kWrites});
    // Offset i was written by thread i % 4, which writes i % 4 + 1, so offset 5 must hold 2.
    for (std::size_t i = 0; i < contents.size(); ++i) EXPECT_EQ(contents[i], i % kThreads + 1);
}

}  // namespace
}  // namespace chronoly
