#pragma once
// One table declaration's view of its table in a record file: the driver
// operations the record store calls (open, create, positioning, reading in
// key order, add, put, delete, positions, build, options, transactions).
//
// A handle keeps its own position and its own copy of the record it last
// read, so two handles on one table (SCH and SCH1) never disturb each other.
// Every operation returns its Status; none throws.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/file/entry_keys.h"
#include "store/file/file_io.h"
#include "store/file/record_file.h"
#include "store/file/status.h"
#include "store/layout/record.h"
#include "store/layout/table_layout.h"

namespace chronoly {

class TableHandle;

// The record files one process has open, shared by its table handles, and
// the transaction that spans them. Tests make two registries to act as two
// processes.
class RecordFileRegistry {
public:
    explicit RecordFileRegistry(FileSystem& fs) : fs_(fs) {}
    RecordFileRegistry(const RecordFileRegistry&) = delete;
    RecordFileRegistry& operator=(const RecordFileRegistry&) = delete;

    FileSystem& fileSystem() { return fs_; }

    Status acquire(const std::string& path, bool create, std::chrono::milliseconds wait,
                   std::shared_ptr<RecordFile>* file);

    // Locks the files of `tables` for a change, waiting up to `wait` for
    // each; error 32 when a lock cannot be had in time, 56 when a
    // transaction is already running, 37 when a table is not open.
    Status beginTransaction(std::span<TableHandle* const> tables, std::chrono::milliseconds wait);
    Status commitTransaction();
    Status rollbackTransaction();
    bool inTransaction() const { return !transaction_.empty(); }

private:
    FileSystem& fs_;
    std::map<std::string, std::weak_ptr<RecordFile>> files_;
    std::vector<std::shared_ptr<RecordFile>> transaction_;
};

// The registry of this process, on the real file system.
RecordFileRegistry& processRegistry();

// Splits a declared name into the file path and the table name:
// "SM\!Schedule" is the table "Schedule" in "SM.KDB"; a name without "\!"
// is the table "UNNAMED". Trailing blanks are ignored.
struct TableName {
    std::string path;
    std::string table;
};
TableName splitDeclaredName(std::string_view declaredName);

class TableHandle {
public:
    // Waits a write or read makes for another process before giving up with
    // error 32.
    static constexpr std::chrono::milliseconds kDefaultWait{5000};

    explicit TableHandle(const TableLayout& layout,
                         RecordFileRegistry& registry = processRegistry());
    ~TableHandle();
    TableHandle(const TableHandle&) = delete;
    TableHandle& operator=(const TableHandle&) = delete;

    const TableLayout& layout() const { return layout_; }
    const std::string& declaredName() const { return layout_.declaredName; }
    bool isOpen() const { return file_ != nullptr; }
    RecordFile* file() const { return file_.get(); }
    // The same file, kept alive for as long as the caller holds it.
    const std::shared_ptr<RecordFile>& sharedFile() const { return file_; }

    Status open();
    Status create();
    Status close();
    // Rebuilds every key of the table from its records; works on a table
    // that open refused with 46.
    Status build();
    // Driver options: "KCF=path", "FULLBUILD[=ON|=x]", "PNM=x", "RECOVER=n"
    // (the next open waits up to n seconds for a lock; 0: it tries once),
    // "QUICKSCAN=ON|OFF".
    Status send(std::string_view option, std::string* reply);

    // Before the first record of `key` reading forward, after the last
    // reading backward. Key -1 is record-number order.
    Status positionByKey(int key);
    // At the first record whose `key` value is not lower than `record`'s
    // (reading forward); reading backward starts at the last record whose
    // value is not higher.
    Status positionAtKeyValue(int key, const Record& record);
    Status next(Record& record);
    Status previous(Record& record);

    Status add(Record& record);
    // Writes `record` back over the stored record it was read from (its
    // origin); 89 when the stored record changed since then, whoever changed
    // it. On success the record's origin follows the new version.
    Status put(Record& record);
    Status erase();
    // Removes every record of the table in one change; record numbers
    // already given out stay used.
    Status empty();

    // A text naming the current record (empty when there is none).
    std::string position() const;
    // The same text for a record read from (or written to) a table.
    static std::string positionOf(const Record& record);
    // The same text for a record number.
    static std::string positionOf(std::uint32_t recordNumber);
    // Reads the record named by `position` into `record`; with `key` >= -1
    // the handle reads on in that key's order from there.
    Status reget(const std::string& position, Record& record, int key = -2);
    // Positions so that the next read in `key` order gives the record named
    // by `position`; the record buffer is left alone.
    Status reset(int key, const std::string& position);
    // Asks that the next read be watched. Every read already is: each
    // record read carries the version put compares the stored one with, so
    // there is nothing to arm, and the call only says the caller relies on it.
    void watch() {}
    // Whether adding (or writing back) `record` would collide on the unique
    // `key` with another record.
    Status duplicate(int key, const Record& record, bool* collides);
    Status recordCount(std::uint32_t* count);

    // The number of the record last read or added, if any.
    std::optional<std::uint32_t> currentRecordNumber() const { return current_; }
    std::uint32_t tableNumber() const { return table_; }

private:
    enum class Cursor { Start, AtValue, On };

    Status resolveTable(RecordFile& file, bool checkKeys, std::uint32_t* table);
    Status readInfo(TableInfo* info);
    // Fills `record` (of this table's layout) in place; on failure it is
    // left part-filled.
    Status loadRecord(std::uint32_t number, Record& record);
    // A buffer of this table's layout for loadRecord, kept between reads.
    Record& scratch();
    Status step(Record& record, bool forward);
    std::optional<Entry> keyEntry(int key, const Record& record, std::uint32_t number) const;
    std::string cursorKeyFor(int key, const Record& record, std::uint32_t number) const;
    std::uint32_t recordNumberOf(int key, EntryView entry) const;
    Status writeMemos(std::uint32_t number, const Record* old, const Record& record);
    Status eraseRange(const std::string& prefix);
    Status rebuildKeys(bool full);
    std::chrono::milliseconds wait() const { return kDefaultWait; }

    const TableLayout& layout_;
    RecordFileRegistry& registry_;
    std::shared_ptr<RecordFile> file_;
    std::uint32_t table_ = 0;
    std::chrono::milliseconds openWait_{2000};

    int key_ = -1;
    Cursor cursor_ = Cursor::Start;
    std::string cursorKey_;
    EntryTree::Cursor treeCursor_;  // where the tree walk stands at treeCursorKey_
    std::string treeCursorKey_;
    std::optional<std::uint32_t> current_;
    bool quickScan_ = false;
    std::string configFile_;
    Record scratch_;
    std::string memoText_;  // kept for its capacity
};

}  // namespace chronoly
