// Chronoly's record file against SQLite on the same Schedule records, in the
// same run, with the same batches and the same durability (a sync at every
// commit), so that the two columns of the table can be compared row by row.
//
// Each run starts both stores from empty files and puts them through the
// same operation list. Operations alternate between the stores (which one
// goes first flips every run) so that a busy neighbour on a shared machine
// slows both alike. Every operation returns a digest of what it read; the
// two stores must agree on it, which proves they did the same work.

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <numeric>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bench_support.h"
#include "runtime/date_time.h"
#include "sample_tasks.h"
#include "store/file/file_io.h"
#include "store/file/page_cache.h"
#include "store/file/status.h"
#include "store/file/table_handle.h"
#include "store/layout/record.h"
#include "store/layout/tables.h"

namespace chronoly {
namespace {

namespace fs = std::filesystem;
using namespace bench;

constexpr std::size_t kAddBatch = 1000;
constexpr std::size_t kChangeBatch = 100;
constexpr std::size_t kMaxChanges = 10000;
// Both stores get the same room for pages, enough for the whole file: with
// SQLite's 2 MiB default, or our 64 MiB of decoded pages (about two thirds
// of what 100,000 records decode to), the comparison would mostly measure
// cache misses. --cache-mib sets another size for both.
constexpr int kCacheMib = 256;
// Read by SqlitePeer's constructor when it sets cache_size, so run() must assign it from the
// options before any peer is built. The record file gets the same figure through
// processPageCache().
int cacheMib = kCacheMib;
// How long a transaction's begin() and the scan's ReadScope wait for the file's lock before they
// report failure.
constexpr std::chrono::milliseconds kLockWait{5000};

// One planned edit, applied by changeDates: the record with this ID gets this date.
struct DateChange {
    std::int32_t id = 0;
    DayCount date = 0;
};

// Built once and shared by every run and both stores, so the two handle identical records, IDs and
// dates.
struct Workload {
    std::vector<Record> records;          // ID n is records[n - 1]
    std::vector<std::int32_t> fetchIds;   // random, repeats allowed
    std::vector<DateChange> changes;      // distinct IDs
    std::vector<std::int32_t> deleteIds;  // distinct IDs
};

// Returns 1..count in random order by a Fisher–Yates shuffle, each step swapping slot i-1 with a
// slot drawn below i. For count 3 the first swap draws from slots 0 to 2 and the second from slots
// 0 and 1. A given seed always gives the same order.
std::vector<std::int32_t> shuffledIds(std::size_t count, Random& random) {
    std::vector<std::int32_t> ids(count);
    std::iota(ids.begin(), ids.end(), 1);
    for (std::size_t i = count; i > 1; --i) {
        std::swap(ids[i - 1], ids[random.below(static_cast<std::uint32_t>(i))]);
    }
    return ids;
}

// Every draw comes from r, so the same seed and ID give the same record on every run.
Record makeSchedule(std::int32_t id, Random& r) {
    using namespace sch;
    Record rec(scheduleTable());
    const DayCount firstDay = dayCountOf(2023, 1, 1);
    fillSampleTask(rec, id, r, 90, 20);
    // Dates fall on one of the 1,460 days that start at firstDay, from firstDay to firstDay +
    // 1459.
    const DayCount date = firstDay + static_cast<DayCount>(r.below(4 * 365));
    rec.setNumber(Date, date);
    rec.setNumber(Time, anyTime(r));
    // The last run lies 1 to 30 days before the task's date.
    rec.setNumber(LastRunDate, date - static_cast<DayCount>(1 + r.below(30)));
    rec.setNumber(LastRunTime, anyTime(r));
    rec.setFlag(SkipNextTime, r.chance(5));
    rec.setFlag(Alarm, r.chance(30));
    rec.setText(AlarmFile, r.chance(30) ? "/usr/share/sounds/chronoly/chime.wav" : "");
    // Every record gets an advance warning so that every key, KEYADVANCED
    // included, has an entry for it, as every SQLite index has a row.
    rec.setNumber(AdvanceWarnDate, date - static_cast<DayCount>(r.below(7)));
    rec.setNumber(AdvanceWarnTime, anyTime(r));
    rec.setFlag(AdvanceWarned, r.chance(50));
    rec.setFlag(Warn, r.chance(50));
    rec.setFlag(UserSkip, r.chance(5));
    rec.setFlag(Disabled, r.chance(10));
    rec.setFlag(Completed, r.chance(5));
    return rec;
}

// Draws records, then fetch IDs, then changes, then deletions, all from one fixed-seed Random.
// Adding a draw anywhere shifts everything drawn after it.
Workload makeWorkload(std::size_t recordCount) {
    Random random(20240611);
    Workload w;
    w.records.reserve(recordCount);
    for (std::size_t i = 0; i < recordCount; ++i) {
        w.records.push_back(makeSchedule(static_cast<std::int32_t>(i + 1), random));
    }
    // One fetch per record, with IDs drawn uniformly from 1..recordCount, so some IDs repeat and
    // others are never fetched.
    w.fetchIds.reserve(recordCount);
    for (std::size_t i = 0; i < recordCount; ++i) {
        w.fetchIds.push_back(
            1 + static_cast<std::int32_t>(random.below(static_cast<std::uint32_t>(recordCount))));
    }
    // A tenth of the records, clamped to 1..kMaxChanges. 100,000 records give 10,000, 1,000,000
    // also give 10,000, and 5 give 1.
    const std::size_t changeCount =
        std::min(kMaxChanges, std::max<std::size_t>(1, recordCount / 10));
    const DayCount firstDay = dayCountOf(2023, 1, 1);
    // Taken from a shuffle, so no record's date is changed twice within one operation.
    const auto changed = shuffledIds(recordCount, random);
    for (std::size_t i = 0; i < changeCount; ++i) {
        w.changes.push_back({changed[i], firstDay + static_cast<DayCount>(random.below(4 * 365))});
    }
    // An independent second shuffle, so a record may lose its date change and then be deleted.
    // That works because the delete operation runs after the change operation.
    const auto deletions = shuffledIds(recordCount, random);
    w.deleteIds.assign(deletions.begin(),
                       deletions.begin() + static_cast<std::ptrdiff_t>(changeCount));
    return w;
}

// Digests of what an operation read, identical for both stores when they
// did the same work.
std::uint64_t mix(std::uint64_t digest, std::uint64_t value) {
    // Xor, then multiply. Unsigned overflow wraps, so the result is defined and identical on both
    // sides. Because the result depends on order, scanByDate chains with it to check the sequence.
    return (digest ^ value) * 0x100000001B3ull;
}

// Only the ID, Date and Time fields enter the digest. A match shows the stores returned the same
// records with the same dates and times, not that every field agrees.
std::uint64_t digestOf(const Record& rec) {
    std::uint64_t d = mix(0xCBF29CE484222325ull, static_cast<std::uint64_t>(rec.number(sch::Id)));
    d = mix(d, static_cast<std::uint64_t>(rec.number(sch::Date)));
    return mix(d, static_cast<std::uint64_t>(rec.number(sch::Time)));
}

// ---- the two stores ----

struct FileSize {
    // The file name alone, without its directory.
    std::string name;
    // Zero when the file could not be measured (see sizeOf).
    std::uintmax_t bytes = 0;
};

// The interface runOnce drives. It calls each operation on both stores in turn, and each store
// works on its own files in the same directory.
class Peer {
public:
    virtual ~Peer() = default;
    virtual std::string_view name() const = 0;

    // Each takes records, IDs or changes and returns the digest of what it
    // read. Writes go in transactions of `batch` items.
    virtual std::uint64_t add(std::span<const Record> records, std::size_t batch) = 0;
    // Sums per-record digests. Addition ignores order, so this checks what was found, not the
    // order of the lookups.
    virtual std::uint64_t fetch(std::span<const std::int32_t> ids) = 0;
    // Reads every record in date then time order. The digest is chained, so both stores must also
    // deliver the records in the same sequence.
    virtual std::uint64_t scanByDate() = 0;
    virtual std::uint64_t changeDates(std::span<const DateChange> changes, std::size_t batch) = 0;
    virtual std::uint64_t erase(std::span<const std::int32_t> ids, std::size_t batch) = 0;

    // Counted after the last operation, where 100,000 records less 10,000 deletions leave 90,000.
    virtual std::uint64_t recordCount() = 0;
    // The files that hold the data once the store has settled.
    virtual std::vector<FileSize> settledFiles() = 0;
};

// Returns quietly when s is ok. Otherwise it builds the message and throws through fail(), adding
// the driver's code and text for driver errors, or the code's known text when there is one.
void check(const Status& s, std::string_view what) {
    if (s.ok()) return;
    std::string text = std::string(what) + ": error " + std::to_string(s.code);
    if (s.code == err::kDriverError) {
        text += " (" + std::to_string(s.driverCode) + " " + s.driverText + ")";
    } else if (auto known = errorCodeText(s.code); !known.empty()) {
        text += " (" + std::string(known) + ")";
    }
    fail(text);
}

// An absent or unreadable file reads as 0 rather than throwing, because the error_code overload is
// used.
std::uintmax_t sizeOf(const fs::path& path) {
    std::error_code ec;
    const auto bytes = fs::file_size(path, ec);
    return ec ? 0 : bytes;
}

// Splits n items into transactions of at most batch items: begin, then body for each index, then
// commit. With n = 250 and batch = 100 the transactions hold 100, 100 and 50 items; with n = 0 no
// transaction is begun.
template <class Begin, class Body, class Commit>
void inBatches(std::size_t n, std::size_t batch, Begin&& begin, Body&& body, Commit&& commit) {
    for (std::size_t at = 0; at < n; at += batch) {
        begin();
        for (std::size_t i = at, end = std::min(n, at + batch); i < end; ++i) body(i);
        commit();
    }
}

// The record file side: one Schedule table whose file is moved into the run's directory, then
// created empty and opened in the constructor.
class RecordFilePeer final : public Peer {
public:
    // Members are built in declaration order, so layout_ exists before table_, row_ and probe_ are
    // built from it.
    explicit RecordFilePeer(const fs::path& dir)
        : layout_(placedIn(scheduleTable(), dir)),
          registry_(realFileSystem()),
          table_(layout_, registry_),
          row_(layout_),
          probe_(layout_),
          path_(splitDeclaredName(layout_.declaredName).path) {
        // Create comes first so that open finds a file; removeStoreFiles has already deleted any
        // earlier one.
        check(table_.create(), "Creating the Schedule table");
        check(table_.open(), "Opening the Schedule table");
    }

    std::string_view name() const override { return "Chronoly"; }

    std::uint64_t add(std::span<const Record> records, std::size_t batch) override {
        inBatches(
            records.size(), batch, [this] { begin(); },
            [&](std::size_t i) {
                // add() takes a mutable buffer; copying into one that keeps
                // its capacity costs no allocation.
                row_ = records[i];
                check(table_.add(row_), "Adding a record");
            },
            [this] { commit(); });
        // Adding reads nothing, so both stores return 0 and the digest check holds trivially for
        // this operation.
        return 0;
    }

    std::uint64_t fetch(std::span<const std::int32_t> ids) override {
        std::uint64_t digest = 0;
        for (std::int32_t id : ids) digest += digestOf(fetchById(id));
        return digest;
    }

    std::uint64_t scanByDate() override {
        std::uint64_t digest = 0;
        // One read for the whole scan, as SQLite runs it in one statement.
        ReadScope scan(*table_.file(), kLockWait);
        check(scan.status(), "Beginning the scan");
        check(table_.positionByKey(sch::KeyDate), "Positioning on SCH:KEYDATE");
        for (;;) {
            const Status s = table_.next(row_);
            // The end of the key order shows up as "record not available". Any other status is a
            // real failure.
            if (s.code == err::kRecordNotAvailable) break;
            check(s, "Reading in SCH:KEYDATE order");
            digest = mix(digest, digestOf(row_));
        }
        return digest;
    }

    // The digest is taken before the date is set, so it covers the old record, which both stores
    // must agree on.
    std::uint64_t changeDates(std::span<const DateChange> changes, std::size_t batch) override {
        std::uint64_t digest = 0;
        inBatches(
            changes.size(), batch, [this] { begin(); },
            [&](std::size_t i) {
                // fetchById returns row_ itself, positioned on the fetched record, so put() writes
                // back that same record with the new date.
                Record& rec = fetchById(changes[i].id);
                digest += digestOf(rec);
                rec.setNumber(sch::Date, changes[i].date);
                check(table_.put(rec), "Writing a record back");
            },
            [this] { commit(); });
        return digest;
    }

    // erase() removes the record the table is positioned on. The fetch before it both supplies
    // that position and checks that the ID exists.
    std::uint64_t erase(std::span<const std::int32_t> ids, std::size_t batch) override {
        std::uint64_t digest = 0;
        inBatches(
            ids.size(), batch, [this] { begin(); },
            [&](std::size_t i) {
                digest += digestOf(fetchById(ids[i]));
                check(table_.erase(), "Deleting a record");
            },
            [this] { commit(); });
        return digest;
    }

    std::uint64_t recordCount() override {
        std::uint32_t count = 0;
        check(table_.recordCount(&count), "Counting the records");
        return count;
    }

    // This store writes its data to a single file, so that file alone is reported.
    std::vector<FileSize> settledFiles() override {
        // Every commit already left the file in its final shape.
        return {{fs::path(path_).filename().string(), sizeOf(path_)}};
    }

private:
    // Copies the layout and keeps the table part of the declared name, but replaces the file's
    // directory with dir and keeps only the file's stem, joined to the table with "\!".
    static TableLayout placedIn(const TableLayout& layout, const fs::path& dir) {
        TableLayout placed = layout;
        const TableName name = splitDeclaredName(layout.declaredName);
        placed.declaredName = (dir / fs::path(name.path).stem()).string() + "\\!" + name.table;
        return placed;
    }

    // Positions SCH:KEYID at id and reads the next record. The ID is then checked, so a missing ID
    // fails instead of quietly yielding a neighbouring record.
    Record& fetchById(std::int32_t id) {
        probe_.setNumber(sch::Id, id);
        check(table_.positionAtKeyValue(sch::KeyId, probe_), "Positioning on SCH:KEYID");
        check(table_.next(row_), "Fetching by SCH:KEYID");
        if (row_.number(sch::Id) != id)
            fail("Fetching ID " + std::to_string(id) + " found another");
        return row_;
    }

    // One transaction over this single table, taken through the registry, waiting at most
    // kLockWait for the lock.
    void begin() {
        TableHandle* tables[] = {&table_};
        check(registry_.beginTransaction(tables, kLockWait), "Beginning a transaction");
    }
    void commit() { check(registry_.commitTransaction(), "Committing a transaction"); }

    TableLayout layout_;
    RecordFileRegistry registry_;
    TableHandle table_;
    // The one reusable buffer every read fills and every write sends; the Record& that fetchById
    // returns refers to it.
    Record row_;
    // Holds only the ID being looked up, used as the key value for positioning.
    Record probe_;
    std::string path_;
};

// Prepared once before the clock starts, so the timed loops never parse SQL.
class Statement {
public:
    // Holds no statement. SqlitePeer's statement members start this way and receive real
    // statements in prepare().
    Statement() = default;
    Statement(sqlite3* db, const std::string& sql) : db_(db) {
        // The persistent flag tells SQLite the statement will be kept and reused many times. Any
        // preparation error throws through fail().
        if (sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) !=
            SQLITE_OK) {
            fail("Preparing \"" + sql + "\": " + sqlite3_errmsg(db));
        }
    }
    // Finalizing a null statement, as a default-built one holds, does nothing.
    ~Statement() { sqlite3_finalize(stmt_); }
    // A copy would finalize the same handle twice.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    // Swaps rather than moves: the previous statement goes to the temporary on the right, whose
    // destructor finalizes it.
    Statement& operator=(Statement&& other) noexcept {
        std::swap(db_, other.db_);
        std::swap(stmt_, other.stmt_);
        return *this;
    }

    sqlite3_stmt* get() const { return stmt_; }
    // True while there is a row to read.
    bool step() {
        // A result other than a row or done, such as SQLITE_BUSY or a constraint error, throws
        // through fail().
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE)
            fail(std::string("Running \"") + sqlite3_sql(stmt_) + "\": " + sqlite3_errmsg(db_));
        return false;
    }
    // For statements that return no row (insert, update, delete, begin, commit). The reset
    // afterwards lets the statement run again; bound values remain until they are bound again.
    void run() {
        step();
        reset();
    }
    void reset() { sqlite3_reset(stmt_); }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

// The SQLite side: schedule.db in WAL mode with full syncs, a schema built from the same layout,
// and every timed statement prepared in the constructor.
class SqlitePeer final : public Peer {
public:
    explicit SqlitePeer(const fs::path& dir, const TableLayout& layout)
        : layout_(layout), path_(dir / "schedule.db"), row_(layout) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK) {
            // When opening fails, db may still hold a handle that carries the message, so it is
            // read and then closed.
            const std::string why = db ? sqlite3_errmsg(db) : "out of memory";
            sqlite3_close(db);
            fail("Opening " + path_.string() + ": " + why);
        }
        db_.reset(db);
        // WAL mode with synchronous=FULL syncs the log at every commit, which matches the record
        // file syncing at every commit.
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=FULL");
        // A negative cache_size counts KiB, so 256 MiB becomes -262144.
        exec("PRAGMA cache_size=-" + std::to_string(cacheMib * 1024));
        // The schema must exist before prepare(), because the statements name its table and
        // columns.
        createSchema();
        prepare();
    }

    std::string_view name() const override { return "SQLite"; }

    std::uint64_t add(std::span<const Record> records, std::size_t batch) override {
        inBatches(
            records.size(), batch, [this] { begin_.run(); },
            [&](std::size_t i) {
                bindRow(records[i]);
                insert_.run();
            },
            [this] { commit_.run(); });
        return 0;
    }

    std::uint64_t fetch(std::span<const std::int32_t> ids) override {
        std::uint64_t digest = 0;
        for (std::int32_t id : ids) digest += digestOf(fetchById(id));
        return digest;
    }

    // scan_ walks the date index, which requireIndexedPlan confirmed. It is reset so the next run
    // starts from the first row.
    std::uint64_t scanByDate() override {
        std::uint64_t digest = 0;
        while (scan_.step()) {
            readRow(scan_.get());
            digest = mix(digest, digestOf(row_));
        }
        scan_.reset();
        return digest;
    }

    std::uint64_t changeDates(std::span<const DateChange> changes, std::size_t batch) override {
        std::uint64_t digest = 0;
        inBatches(
            changes.size(), batch, [this] { begin_.run(); },
            [&](std::size_t i) {
                digest += digestOf(fetchById(changes[i].id));
                // The slot numbers follow the UPDATE text: ?1 is the new date and ?2 is the ID.
                sqlite3_bind_int64(updateDate_.get(), 1, changes[i].date);
                sqlite3_bind_int64(updateDate_.get(), 2, changes[i].id);
                updateDate_.run();
            },
            [this] { commit_.run(); });
        return digest;
    }

    std::uint64_t erase(std::span<const std::int32_t> ids, std::size_t batch) override {
        std::uint64_t digest = 0;
        inBatches(
            ids.size(), batch, [this] { begin_.run(); },
            [&](std::size_t i) {
                digest += digestOf(fetchById(ids[i]));
                sqlite3_bind_int64(delete_.get(), 1, ids[i]);
                delete_.run();
            },
            [this] { commit_.run(); });
        return digest;
    }

    std::uint64_t recordCount() override {
        // Prepared here rather than in prepare(), because it runs once per run, outside the timed
        // operations.
        Statement count(db_.get(), "SELECT count(*) FROM schedule");
        if (!count.step()) fail("Counting the SQLite rows gave no row");
        return static_cast<std::uint64_t>(sqlite3_column_int64(count.get(), 0));
    }

    std::vector<FileSize> settledFiles() override {
        // The checkpoint copies the log into the main file and truncates the log to zero bytes, so
        // the sizes reflect settled data, as the record file's do.
        exec("PRAGMA wal_checkpoint(TRUNCATE)");
        fs::path wal = path_;
        wal += "-wal";
        return {{path_.filename().string(), sizeOf(path_)}, {wal.filename().string(), sizeOf(wal)}};
    }

private:
    // One SQLite column; field indexes layout_.fields.
    struct Column {
        std::string name;
        int field = -1;  // -1: the memo
        bool text = false;
    };
    // Lets unique_ptr close the database once the statements declared after it have been
    // finalized.
    struct CloseDatabase {
        void operator()(sqlite3* db) const { sqlite3_close(db); }
    };

    void exec(const std::string& sql) {
        char* message = nullptr;
        if (sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            const std::string why = message ? message : sqlite3_errmsg(db_.get());
            sqlite3_free(message);
            fail("Running \"" + sql + "\": " + why);
        }
    }

    // Built from the layout rather than written out, so that the SQLite
    // table keeps holding what our record holds (one column per field that
    // is not a group, then the memo) and indexing what our keys index.
    void createSchema() {
        // Columns follow the layout's field order, skipping groups, with the memo last. bindRow
        // and readRow depend on this order.
        for (std::size_t f = 0; f < layout_.fields.size(); ++f) {
            const FieldLayout& field = layout_.fields[f];
            if (field.isGroup()) continue;
            columns_.push_back(
                {std::string(unprefixedName(field.name)), static_cast<int>(f), field.isText()});
        }
        columns_.push_back(
            {std::string(unprefixedName(layout_.memos.at(sch::MessageMemo).name)), -1, true});

        std::string create = "CREATE TABLE schedule (";
        for (const Column& c : columns_) {
            if (&c != &columns_.front()) create += ", ";
            create += c.name;
            // The ID becomes the INTEGER PRIMARY KEY, which is the rowid, so lookups by ID use the
            // table's own B-tree. That is why no index is made for KeyId below.
            if (c.field == sch::Id) {
                create += " INTEGER PRIMARY KEY";
            } else if (c.field < 0) {
                create += " TEXT";
            } else {
                // Our keys ignore case; so do these columns and their indexes.
                create += c.text ? " TEXT COLLATE NOCASE" : " INTEGER";
            }
        }
        exec(create + ")");

        // One index per key other than KeyId, named after the key, with its columns in the key's
        // component order.
        for (std::size_t k = 0; k < layout_.keys.size(); ++k) {
            if (static_cast<int>(k) == sch::KeyId) continue;
            const KeyLayout& key = layout_.keys[k];
            std::string index =
                "CREATE INDEX " + std::string(unprefixedName(key.name)) + " ON schedule (";
            for (std::size_t i = 0; i < key.components.size(); ++i) {
                if (i > 0) index += ", ";
                index += unprefixedName(layout_.fields.at(key.components[i]).name);
            }
            exec(index + ")");
        }
    }

    void prepare() {
        std::string names, slots;
        // Slots are numbered ?1..?n in column order, so bindRow's slot i+1 fills column i. With
        // three columns, names is "a, b, c" and slots is "?1, ?2, ?3".
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            names += (i ? ", " : "") + columns_[i].name;
            slots += (i ? ", ?" : "?") + std::to_string(i + 1);
        }
        const std::string idColumn = columns_.at(0).name;
        const std::string dateColumn(unprefixedName(layout_.fields.at(sch::Date).name));
        const std::string timeColumn(unprefixedName(layout_.fields.at(sch::Time).name));
        insert_ =
            Statement(db_.get(), "INSERT INTO schedule (" + names + ") VALUES (" + slots + ")");
        select_ =
            Statement(db_.get(), "SELECT " + names + " FROM schedule WHERE " + idColumn + " = ?1");
        const std::string scanSql =
            "SELECT " + names + " FROM schedule ORDER BY " + dateColumn + ", " + timeColumn;
        // Checked once, before any timing. The run fails if SQLite's plan would sort the rows
        // itself.
        requireIndexedPlan(scanSql);
        scan_ = Statement(db_.get(), scanSql);
        updateDate_ = Statement(
            db_.get(), "UPDATE schedule SET " + dateColumn + " = ?1 WHERE " + idColumn + " = ?2");
        delete_ = Statement(db_.get(), "DELETE FROM schedule WHERE " + idColumn + " = ?1");
        // IMMEDIATE takes the write lock at once, as our beginTransaction does.
        begin_ = Statement(db_.get(), "BEGIN IMMEDIATE");
        commit_ = Statement(db_.get(), "COMMIT");
    }

    // A scan that sorted in a temporary B-tree instead of walking the date
    // index would not be the operation we mean to compare.
    void requireIndexedPlan(const std::string& sql) {
        Statement plan(db_.get(), "EXPLAIN QUERY PLAN " + sql);
        std::string details;
        while (plan.step()) {
            // Column 3 of an EXPLAIN QUERY PLAN row holds its detail text.
            details += reinterpret_cast<const char*>(sqlite3_column_text(plan.get(), 3));
            details += "; ";
        }
        const std::string index(unprefixedName(layout_.keys.at(sch::KeyDate).name));
        if (details.find("USING INDEX " + index) == std::string::npos ||
            details.find("TEMP B-TREE") != std::string::npos) {
            fail("SQLite would not scan by its " + index + " index: " + details);
        }
    }

    // The memo is bound SQLITE_STATIC because it refers into rec, which outlives insert_.run().
    // The text is a local copy, so SQLITE_TRANSIENT makes SQLite copy it before the copy is
    // destroyed.
    void bindRow(const Record& rec) {
        sqlite3_stmt* stmt = insert_.get();
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            const Column& c = columns_[i];
            const int slot = static_cast<int>(i + 1);
            if (c.field < 0) {
                const std::string& memo = rec.memo(sch::MessageMemo);
                sqlite3_bind_text(stmt, slot, memo.data(), static_cast<int>(memo.size()),
                                  SQLITE_STATIC);
            } else if (c.text) {
                const std::string text = rec.text(c.field);
                sqlite3_bind_text(stmt, slot, text.data(), static_cast<int>(text.size()),
                                  SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_int64(stmt, slot, rec.number(c.field));
            }
        }
    }

    // Fills the same kind of buffer our driver fills, so that both sides
    // deliver a usable record, not just bytes.
    void readRow(sqlite3_stmt* stmt) {
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            const Column& c = columns_[i];
            const int col = static_cast<int>(i);
            if (c.text) {
                // A NULL column reads as empty text. Its length is asked for after
                // sqlite3_column_text, which the byte count depends on.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
                const std::string_view value(
                    text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, col)));
                if (c.field < 0) {
                    row_.setMemo(value, sch::MessageMemo);
                } else {
                    row_.setText(c.field, value);
                }
            } else {
                row_.setNumber(c.field, sqlite3_column_int64(stmt, col));
            }
        }
    }

    // Bind, step, read, reset. The reset frees the statement for the next bind. The returned row_
    // is shared with the scan and stays valid only until the next read.
    const Record& fetchById(std::int32_t id) {
        sqlite3_bind_int64(select_.get(), 1, id);
        if (!select_.step()) fail("SQLite has no row with ID " + std::to_string(id));
        readRow(select_.get());
        select_.reset();
        return row_;
    }

    // A reference: the layout passed in must outlive the peer, as scheduleTable()'s does in
    // runOnce.
    const TableLayout& layout_;
    fs::path path_;
    std::unique_ptr<sqlite3, CloseDatabase> db_;
    std::vector<Column> columns_;
    Record row_;
    // Declared after db_, so finalized before it closes.
    Statement insert_, select_, scan_, updateDate_, delete_, begin_, commit_;
};

// ---- the harness ----

struct Operation {
    std::string name;
    std::size_t count = 0;  // records handled; ops/s counts these
    std::function<std::uint64_t(Peer&)> run;
};

// The order is the order of execution: add must come first because the others read what it wrote,
// and delete comes last. The lambdas capture w by reference, so the Workload must outlive the
// list, as it does in run().
std::vector<Operation> operationsFor(const Workload& w) {
    const std::size_t n = w.records.size();
    return {
        {"bulk add (" + std::to_string(kAddBatch) + " per transaction)", n,
         [&w](Peer& p) { return p.add(w.records, kAddBatch); }},
        {"fetch by SCH:KEYID (random IDs)", w.fetchIds.size(),
         [&w](Peer& p) { return p.fetch(w.fetchIds); }},
        {"full scan in SCH:KEYDATE order", n, [](Peer& p) { return p.scanByDate(); }},
        {"change date: fetch + put (" + std::to_string(kChangeBatch) + "/tx)", w.changes.size(),
         [&w](Peer& p) { return p.changeDates(w.changes, kChangeBatch); }},
        {"delete: fetch + erase (" + std::to_string(kChangeBatch) + "/tx)", w.deleteIds.size(),
         [&w](Peer& p) { return p.erase(w.deleteIds, kChangeBatch); }},
    };
}

struct RunResult {
    std::vector<double> ours, theirs;  // ops/s per operation
    std::vector<FileSize> ourFiles, theirFiles;
    // Taken from the record file and checked against SQLite's count.
    std::uint64_t recordsLeft = 0;
};

// Clears files left by an earlier run or directory, so both stores start from empty. A missing
// file is not an error here.
void removeStoreFiles(const fs::path& dir) {
    for (const char* name : {"SM.KDB", "schedule.db", "schedule.db-wal", "schedule.db-shm"}) {
        fs::remove(dir / name);
    }
}

RunResult runOnce(const std::vector<Operation>& ops, const fs::path& dir, bool oursFirst) {
    removeStoreFiles(dir);
    RunResult result;
    {
        // The peers live in this block, so both close their files before the result is returned.
        RecordFilePeer ours(dir);
        SqlitePeer theirs(dir, scheduleTable());
        std::array<Peer*, 2> order = {&ours, &theirs};
        // Swapping the order only changes which store goes first. Results are still filed by side,
        // with 0 for the record file.
        if (!oursFirst) std::swap(order[0], order[1]);

        for (const Operation& op : ops) {
            double opsPerSecond[2] = {};
            std::uint64_t digests[2] = {};
            for (Peer* peer : order) {
                const int side = peer == &ours ? 0 : 1;
                const auto start = std::chrono::steady_clock::now();
                digests[side] = op.run(*peer);
                const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
                // Records handled per second: 100,000 records in 2 s give 50,000 ops/s.
                opsPerSecond[side] = static_cast<double>(op.count) / took.count();
            }
            if (digests[0] != digests[1]) {
                fail("The stores read different data in \"" + op.name + "\"");
            }
            result.ours.push_back(opsPerSecond[0]);
            result.theirs.push_back(opsPerSecond[1]);
        }
        result.recordsLeft = ours.recordCount();
        if (theirs.recordCount() != result.recordsLeft)
            fail("The stores end with different counts");
        result.ourFiles = ours.settledFiles();
        result.theirFiles = theirs.settledFiles();
    }
    return result;
}

// Joins the files as "name size + name size".
std::string listFiles(const std::vector<FileSize>& files) {
    std::string text;
    for (const FileSize& f : files) {
        if (!text.empty()) text += " + ";
        text += f.name + " " + humanBytes(f.bytes);
    }
    return text;
}

struct Options {
    std::size_t records = 100000;
    int runs = 1;
    std::string dir;
    int cacheMib = kCacheMib;
};

void usage(std::FILE* to) {
    std::fprintf(
        to,
        "usage: bench_record_file [--records N] [--quick] [--runs K] [--cache-mib M] [--dir PATH]\n"
        "  --records N  Schedule records to add (default 100000)\n"
        "  --quick      10000 records, for a smoke run\n"
        "  --runs K     repeat the comparison K times and print medians (default 1)\n"
        "  --cache-mib M  room for pages, the same for both stores (default 256)\n"
        "  --dir PATH   put the files in PATH and leave them there (default: a new\n"
        "               temporary directory, removed at the end)\n");
}

// A value option whose value is missing or out of range, or an unknown argument, returns false,
// and main then prints the usage and exits with 2. When options repeat, the later one wins, so
// --quick followed by --records 500 gives 500.
bool parseOptions(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        std::size_t value = 0;
        if (arg == "--quick") {
            o->records = 10000;
        } else if (arg == "--records" && hasValue && parseCount(argv[++i], 10, 10000000, &value)) {
            o->records = value;
        } else if (arg == "--runs" && hasValue && parseCount(argv[++i], 1, 100, &value)) {
            o->runs = static_cast<int>(value);
        } else if (arg == "--cache-mib" && hasValue && parseCount(argv[++i], 1, 65536, &value)) {
            o->cacheMib = static_cast<int>(value);
        } else if (arg == "--dir" && hasValue) {
            o->dir = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            usage(stdout);
            std::exit(0);
        } else {
            return false;
        }
    }
    return true;
}

int run(const Options& options) {
    WorkDir dir(options.dir, "chronoly-bench");
    cacheMib = options.cacheMib;
    // Shifting by 20 turns MiB into bytes, so 256 gives 268,435,456.
    processPageCache().setBudget(static_cast<std::size_t>(cacheMib) << 20);
    const Workload workload = makeWorkload(options.records);
    const std::vector<Operation> ops = operationsFor(workload);

    const TableLayout& layout = scheduleTable();
    std::printf(
        "Chronoly record file vs SQLite %s: %zu Schedule records (%u-byte image, %zu keys, memo "
        "~100 chars),\n"
        "same data, same batches; both sync at every commit (record file: its own fsyncs; "
        "SQLite: WAL, synchronous=FULL).\n"
        "SQLite: %zu indexes + INTEGER PRIMARY KEY, prepared statements; %d MiB page cache each; "
        "rows read into Record buffers on both sides.\n"
        "ops/s count records; change and delete count one fetch by ID plus its write. "
        "%s of %d run%s. Files in %s\n\n",
        sqlite3_libversion(), options.records, static_cast<unsigned>(layout.recordLength),
        layout.keys.size(), layout.keys.size() - 1, cacheMib,
        options.runs > 1 ? "Medians" : "Result", options.runs, options.runs > 1 ? "s" : "",
        dir.path().c_str());
    std::fflush(stdout);

    std::vector<std::vector<double>> ours(ops.size()), theirs(ops.size()), ratios(ops.size());
    RunResult last;
    for (int r = 0; r < options.runs; ++r) {
        // Even-numbered runs start with the record file and odd-numbered runs start with SQLite.
        last = runOnce(ops, dir.path(), r % 2 == 0);
        if (options.runs > 1) std::printf("run %d/%d ratios:", r + 1, options.runs);
        for (std::size_t i = 0; i < ops.size(); ++i) {
            ours[i].push_back(last.ours[i]);
            theirs[i].push_back(last.theirs[i]);
            // A ratio above 1 means the record file was faster in that run. The table reports the
            // median of these per-run ratios, not the ratio of the medians.
            ratios[i].push_back(last.ours[i] / last.theirs[i]);
            if (options.runs > 1) std::printf(" %.2f", ratios[i].back());
        }
        if (options.runs > 1) std::printf("\n");
        std::fflush(stdout);
    }
    if (options.runs > 1) std::printf("\n");

    std::printf("%-44s %14s %14s %16s\n", "operation", "Chronoly ops/s", "SQLite ops/s",
                "Chronoly/SQLite");
    for (std::size_t i = 0; i < ops.size(); ++i) {
        const std::string label = ops[i].name + " x" + std::to_string(ops[i].count);
        std::printf("%-44s %14.0f %14.0f %16.2f\n", label.c_str(), median(ours[i]),
                    median(theirs[i]), median(ratios[i]));
    }
    std::printf(
        "\nfiles with %ju records left, last run:\n  Chronoly: %s\n"
        "  SQLite:   %s (after a TRUNCATE checkpoint; -shm not counted)\n",
        static_cast<std::uintmax_t>(last.recordsLeft), listFiles(last.ourFiles).c_str(),
        listFiles(last.theirFiles).c_str());
    return 0;
}

}  // namespace
}  // namespace chronoly

// Exits with 2 for bad arguments, 1 when an exception escapes, and otherwise with run()'s result.
int main(int argc, char** argv) {
    chronoly::Options options;
    if (!chronoly::parseOptions(argc, argv, &options)) {
        chronoly::usage(stderr);
        return 2;
    }
    try {
        return chronoly::run(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_record_file: %s\n", e.what());
        return 1;
    }
}
