// Cuts a sequence of commits short at every write and sync, then looks at
// what a disk could hold afterwards (unsynced writes kept, dropped or torn):
// the file must open, pass the structural check, and hold exactly the state
// after the last acknowledged commit or after the interrupted one.

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <map>
#include <tuple>

#include "store/file/catalog.h"
#include "store/file/file_check.h"
#include "store/file/file_header.h"
#include "store/file/memory_file_system.h"
#include "store/file/table_handle.h"
#include "store/layout/tables.h"

namespace chronoly {
namespace {

// table -> record number -> (image, memo)
using Contents =
    std::map<std::string, std::map<std::uint32_t, std::pair<std::string, std::string>>>;

Contents readContents(FileSystem& fs) {
    Contents contents;
    if (!fs.exists("SM.KDB")) return contents;
    std::vector<StoredTable> tables;
    Status s = listStoredTables(fs, "SM.KDB", &tables);
    EXPECT_TRUE(s.ok()) << s.code << " " << s.driverText;
    RecordFileRegistry registry(fs);
    for (const StoredTable& t : tables) {
        auto& rows = contents[t.name];
        TableHandle handle(t.layout, registry);
        s = handle.open();
        EXPECT_TRUE(s.ok()) << t.name << " " << s.code << " " << s.driverText;
        if (!s.ok()) continue;
        handle.positionByKey(-1);
        Record r(t.layout);
        while ((s = handle.next(r)).ok()) {
            rows[*handle.currentRecordNumber()] = {
                std::string(r.image().begin(), r.image().end()),
                r.layout().memos.empty() ? std::string() : r.memo()};
        }
        EXPECT_EQ(s.code, err::kRecordNotAvailable) << s.driverText;
    }
    return contents;
}

Record task(int id, const std::string& memo) {
    Record r(scheduleTable());
    r.setNumber(sch::Id, id);
    r.setText(sch::Description, "Task " + std::to_string(id));
    r.setText(sch::Category, id % 2 ? "Home" : "Work");
    r.setNumber(sch::Date, 80000 + id * 7 % 50);
    r.setNumber(sch::Time, 1 + id * 6000);
    r.setMemo(memo);
    return r;
}

// A run of commits; returns false at the first failure. `acked` is called
// after every acknowledged commit.
bool workload(FileSystem& fs, const std::function<void()>& acked) {
    RecordFileRegistry registry(fs);
    TableHandle sch(scheduleTable(), registry), todo(todoTable(), registry);
    auto step = [&](Status s) {
        if (!s.ok()) return false;
        acked();
        return true;
    };
    if (!step(sch.create()) || !step(todo.create())) return false;
    if (!sch.open().ok() || !todo.open().ok()) return false;
    TableHandle* both[] = {&sch, &todo};

    // Enough records with memos to split pages.
    if (!registry.beginTransaction(both, std::chrono::seconds(1)).ok()) return false;
    for (int id = 1; id <= 60; ++id) {
        Record r = task(id, std::string(150 + id * 13 % 300, static_cast<char>('a' + id % 26)));
        if (!sch.add(r).ok()) return registry.rollbackTransaction(), false;
    }
    if (!step(registry.commitTransaction())) return false;

    Record item(todoTable());
    item.setText(tdo::Todo, "Water the plants");
    item.setNumber(tdo::Priority, 3);
    if (!step(todo.add(item))) return false;

    // Change a record's keys and memo, one commit each.
    Record r(scheduleTable());
    if (!sch.positionByKey(sch::KeyId).ok() || !sch.next(r).ok()) return false;
    r.setNumber(sch::Date, 99999);
    r.setMemo("short now");
    if (!step(sch.put(r))) return false;
    if (!sch.next(r).ok() || !step(sch.erase())) return false;

    // A transaction over both tables.
    if (!registry.beginTransaction(both, std::chrono::seconds(1)).ok()) return false;
    bool ok = todo.positionByKey(tdo::KeyTodo).ok() && todo.next(item).ok();
    item.setFlag(tdo::Done, true);
    ok = ok && todo.put(item).ok();
    Record extra = task(100, "added with the to-do change");
    ok = ok && sch.add(extra).ok();
    if (!ok) return registry.rollbackTransaction(), false;
    if (!step(registry.commitTransaction())) return false;

    // Delete most records in one transaction so that pages merge.
    if (!registry.beginTransaction(both, std::chrono::seconds(1)).ok()) return false;
    if (!sch.positionByKey(sch::KeyDate).ok()) return registry.rollbackTransaction(), false;
    for (int n = 0; n < 45; ++n) {
        if (!sch.next(r).ok() || !sch.erase().ok()) return registry.rollbackTransaction(), false;
    }
    if (!step(registry.commitTransaction())) return false;
    item.setText(tdo::Todo, "Call the plumber");
    return step(todo.add(item));
}

struct Image {
    CrashMode mode;
    std::uint32_t seed;
};

TEST(CrashSafety, EveryInterruptedCommitLeavesTheStateBeforeOrAfterIt) {
    // A clean run gives the states after each commit and the number of
    // writes and syncs to cut at.
    MemoryFileSystem clean;
    std::vector<Contents> states{Contents{}};
    ASSERT_TRUE(workload(clean, [&] { states.push_back(readContents(clean)); }));
    const std::uint64_t operations = clean.mutatingOperations();
    ASSERT_GT(operations, 40u);
    ASSERT_EQ(checkRecordFile(clean, "SM.KDB").faults, std::vector<std::string>{});

    const Image images[] = {{CrashMode::KeepUnsynced, 0}, {CrashMode::DropUnsynced, 0},
                            {CrashMode::TearUnsynced, 1}, {CrashMode::TearUnsynced, 2},
                            {CrashMode::TearUnsynced, 3}, {CrashMode::TearUnsynced, 4}};
    int sawBefore = 0, sawAfter = 0;
    for (std::uint64_t cut = 0; cut < operations; ++cut) {
        MemoryFileSystem fs;
        fs.failFrom(cut);
        std::size_t acked = 0;
        if (workload(fs, [&] { ++acked; })) {
            // Only the shrinking of the file after the last commit may fail
            // unnoticed: the commit was durable before it.
            ASSERT_EQ(acked + 1, states.size()) << "cut " << cut;
            EXPECT_EQ(readContents(*fs.crashImage(CrashMode::DropUnsynced, 0)), states.back());
            continue;
        }
        ASSERT_LT(acked + 1, states.size());
        for (const Image& image : images) {
            SCOPED_TRACE(testing::Message()
                         << "cut " << cut << " mode " << static_cast<int>(image.mode) << " seed "
                         << image.seed);
            auto disk = fs.crashImage(image.mode, image.seed);
            if (disk->exists("SM.KDB")) {
                const CheckReport report = checkRecordFile(*disk, "SM.KDB");
                ASSERT_EQ(report.faults, std::vector<std::string>{});
            }
            const Contents found = readContents(*disk);
            const bool before = found == states[acked];
            const bool after = found == states[acked + 1];
            EXPECT_TRUE(before || after);
            sawBefore += before;
            sawAfter += after && !before;
        }
    }
    // Both outcomes occur, so the cuts really land inside commits.
    EXPECT_GT(sawBefore, 0);
    EXPECT_GT(sawAfter, 0);
}

TEST(CrashSafety, AFileWhoseHeaderWasCutWhileBeingCreatedOpensAsNew) {
    MemoryFileSystem fs;
    // Of a new file's header only the first and third blocks reached the disk.
    const HeaderBytes fresh = freshFileHeader();
    std::vector<std::uint8_t> partial(192, 0);
    std::copy(fresh.begin(), fresh.begin() + 64, partial.begin());
    std::copy(fresh.begin() + 128, fresh.begin() + 192, partial.begin() + 128);
    fs.setFileContents("SM.KDB", partial);
    RecordFileRegistry registry(fs);
    TableHandle t(todoTable(), registry);
    EXPECT_EQ(t.open().code, err::kFileNotFound);
    ASSERT_TRUE(t.create().ok());
    EXPECT_TRUE(t.open().ok());
    // Anything else that short is no record file.
    fs.setFileContents("X.KDB", std::vector<std::uint8_t>(100, 0x41));
    const TableLayout layout = TableLayoutBuilder("X", "X").field("A", FieldType::Long).build();
    TableHandle x(layout, registry);
    EXPECT_EQ(x.open().code, err::kInvalidDataFile);
}

TEST(CrashSafety, ANewFilesNameIsDurableBeforeItsFirstCommitIsAcknowledged) {
    for (const TableLayout* layout : {&todoTable(), &tagFileTable()}) {
        SCOPED_TRACE(layout->declaredName);
        MemoryFileSystem fs;
        RecordFileRegistry registry(fs);
        TableHandle t(*layout, registry);
        ASSERT_TRUE(t.create().ok());
        const std::string file = splitDeclaredName(layout->declaredName).path;
        EXPECT_TRUE(fs.nameIsDurable(file)) << file;
    }
}

// The memory file system, except that every file's size reads as 0 the
// first time (the file was still empty when first looked at) and then
// cannot be read at all.
class SizeFailsOnSecondLook final : public FileSystem {
public:
    explicit SizeFailsOnSecondLook(MemoryFileSystem& fs) : fs_(fs) {}
    IoStatus open(const std::string& path, OpenMode mode,
                  std::unique_ptr<RandomAccessFile>* file) override {
        std::unique_ptr<RandomAccessFile> inner;
        const IoStatus s = fs_.open(path, mode, &inner);
        if (s.ok()) *file = std::make_unique<File>(std::move(inner));
        return s;
    }
    bool exists(const std::string& path) override { return fs_.exists(path); }
    std::string canonicalPath(const std::string& path) override { return fs_.canonicalPath(path); }
    IoStatus syncFolderOf(const std::string& path) override { return fs_.syncFolderOf(path); }
    std::chrono::steady_clock::time_point now() override { return fs_.now(); }
    void sleepFor(std::chrono::microseconds d) override { fs_.sleepFor(d); }

private:
    class File final : public RandomAccessFile {
    public:
        explicit File(std::unique_ptr<RandomAccessFile> inner) : inner_(std::move(inner)) {}
        IoStatus read(std::uint64_t offset, std::span<std::uint8_t> out,
                      std::size_t* got) override {
            return inner_->read(offset, out, got);
        }
        IoStatus write(std::uint64_t offset, std::span<const std::uint8_t> data) override {
            return inner_->write(offset, data);
        }
        IoStatus sync() override { return inner_->sync(); }
        IoStatus size(std::uint64_t* size) override {
            if (looks_++ > 0) return {EIO};
            *size = 0;
            return {};
        }
        IoStatus truncate(std::uint64_t size) override { return inner_->truncate(size); }
        bool tryLock(std::uint64_t offset, std::uint64_t length) override {
            return inner_->tryLock(offset, length);
        }
        void unlock(std::uint64_t offset, std::uint64_t length) override {
            inner_->unlock(offset, length);
        }

    private:
        std::unique_ptr<RandomAccessFile> inner_;
        int looks_ = 0;
    };
    MemoryFileSystem& fs_;
};

TEST(CrashSafety, ASizeThatCannotBeReadNeverPutsAFreshHeaderOverAFile) {
    MemoryFileSystem memory;
    {
        RecordFileRegistry registry(memory);
        TableHandle todo(todoTable(), registry);
        ASSERT_TRUE(todo.create().ok());
        ASSERT_TRUE(todo.open().ok());
        Record item(todoTable());
        item.setText(tdo::Todo, "Keep me");
        ASSERT_TRUE(todo.add(item).ok());
    }
    const std::vector<std::uint8_t> before = memory.fileContents("SM.KDB");

    SizeFailsOnSecondLook fs(memory);
    RecordFileRegistry registry(fs);
    TableHandle todo(todoTable(), registry);
    EXPECT_FALSE(todo.create().ok());
    EXPECT_EQ(memory.fileContents("SM.KDB"), before);
}

}  // namespace
}  // namespace chronoly
