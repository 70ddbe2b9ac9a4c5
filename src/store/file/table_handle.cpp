/*
 * Opens tables kept inside shared record files and reads, adds, changes and erases their records
 * through an ordered entry tree. RecordFileRegistry gives every handle on the same canonical path
 * one RecordFile, held weakly so it is shared only while some holder keeps it, and begins, commits
 * or rolls back changes across several files. A TableHandle finds its table through a
 * case-insensitive name entry that yields a 32-bit table number, and the data, key, memo,
 * definition and info entries are all keyed under that number. Reads run inside a ReadScope and
 * writes inside a ChangeScope. Between calls, the fields key_, cursor_ and cursorKey_ carry the
 * reading position, and current_ names the record that erase and duplicate act on.
 */
#include "store/file/table_handle.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

#include "runtime/clock.h"
#include "runtime/text.h"
#include "store/file/entry_keys.h"
#include "store/file/key_encoding.h"
#include "store/file/table_definition.h"

namespace chronoly {

namespace {

// Every stored entry whose shape does not match what the code expects is reported through this, as
// the driver error kDamagedFile carrying the reason.
Status damaged(const std::string& why) { return Status::driver(driver_err::kDamagedFile, why); }

// Reinterprets the bytes as characters without copying, so byte images and definition parts can be
// handed to tree.put; the view is only valid while the span's storage lives.
std::string_view asBytes(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Holds a change of the file for the length of one operation. Inside a
// transaction the change is the transaction's: a failed operation leaves
// the rolling back to whoever began it.
class ChangeScope {
public:
    // nested_ must be read before beginChange, because it records whether a change was already
    // running (a transaction) when this scope started.
    ChangeScope(RecordFile& file, std::chrono::milliseconds wait)
        : file_(file), nested_(file.inChange()) {
        status_ = file_.beginChange(wait);
    }
    // Does nothing if the change never began or commit() already ran. Otherwise it ends the scope:
    // a nested scope only commits its own level, leaving any rollback to the transaction's owner,
    // while an outer scope rolls back everything the failed operation wrote.
    ~ChangeScope() {
        if (!status_.ok() || done_) return;
        if (nested_) {
            file_.commit();
        } else {
            file_.rollback();
        }
    }
    const Status& status() const { return status_; }
    // done_ is set before committing so the destructor never commits or rolls back a second time,
    // even when this commit fails.
    Status commit() {
        done_ = true;
        return file_.commit();
    }

private:
    RecordFile& file_;
    bool nested_;
    bool done_ = false;
    Status status_;
};

// Seconds since 1 January 2000, from the day count and from a time that is hundredths of a second
// plus one, with 0 meaning no time. For example, one day after the epoch at time 360001 gives
// 86400 + 3600 = 90000. Taking the value modulo 0xFE000000 keeps the top byte at 0xFD or below.
std::uint32_t newTableNumber() {
    // Derived from the local date and time: seconds since 1 January 2000.
    const Moment now = SystemClock().now();
    const std::int64_t seconds =
        static_cast<std::int64_t>(now.date - dayCountOf(2000, 1, 1)) * 86400 +
        (now.time > 0 ? (now.time - 1) / 100 : 0);
    // Table numbers never start with the byte that marks table names.
    return static_cast<std::uint32_t>(seconds) % 0xFE000000u;
}

}  // namespace

// ---- registry ----

RecordFileRegistry& processRegistry() {
    // A function-local static, so there is one registry per process, built on first use over the
    // real file system.
    static RecordFileRegistry registry(realFileSystem());
    return registry;
}

// Keys by canonical path so that different spellings of one path share a RecordFile. A live weak
// entry is reused, and in that case `create` is ignored; an expired one is replaced by a fresh
// open. A failed open leaves the cache unchanged.
Status RecordFileRegistry::acquire(const std::string& path, bool create,
                                   std::chrono::milliseconds wait,
                                   std::shared_ptr<RecordFile>* file) {
    const std::string key = fs_.canonicalPath(path);
    if (auto it = files_.find(key); it != files_.end()) {
        if (auto existing = it->second.lock()) {
            *file = std::move(existing);
            return Status::success();
        }
    }
    std::unique_ptr<RecordFile> opened;
    Status s = RecordFile::open(fs_, path, create, wait, &opened);
    if (!s.ok()) return s;
    std::shared_ptr<RecordFile> shared(std::move(opened));
    files_[key] = shared;
    *file = std::move(shared);
    return Status::success();
}

// Every table must be open, and tables in the same file add that file only once. Changes begin
// file by file in order; if one fails, the files already begun are rolled back, and no transaction
// is recorded. The shared pointers keep the files open until commit or rollback.
Status RecordFileRegistry::beginTransaction(std::span<TableHandle* const> tables,
                                            std::chrono::milliseconds wait) {
    if (inTransaction()) return Status::error(err::kTransactionActive);
    std::vector<std::shared_ptr<RecordFile>> files;
    for (TableHandle* t : tables) {
        if (!t->isOpen()) return Status::error(err::kFileNotOpen);
        std::shared_ptr<RecordFile> f;
        Status s = acquire(splitDeclaredName(t->declaredName()).path, false, wait, &f);
        if (!s.ok()) return s;
        if (std::find(files.begin(), files.end(), f) == files.end()) files.push_back(f);
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        Status s = files[i]->beginChange(wait);
        if (!s.ok()) {
            for (std::size_t j = 0; j < i; ++j) files[j]->rollback();
            return s;
        }
    }
    transaction_ = std::move(files);
    return Status::success();
}

// Commits the files in order. After the first failure the remaining files are rolled back instead,
// so files committed before it stay committed. The first failure is the result, because the
// rollbacks contribute success.
Status RecordFileRegistry::commitTransaction() {
    if (!inTransaction()) {
        return Status::driver(driver_err::kNoTransaction, "No transaction to commit");
    }
    Status result;
    for (auto& f : transaction_) {
        Status s = result.ok() ? f->commit() : (f->rollback(), Status::success());
        if (!s.ok()) result = s;
    }
    transaction_.clear();
    return result;
}

// Does not check for an active transaction; with none it does nothing and reports success.
Status RecordFileRegistry::rollbackTransaction() {
    for (auto& f : transaction_) f->rollback();
    transaction_.clear();
    return Status::success();
}

// Trailing blanks are dropped, and the two characters backslash and "!" split the file from the
// table name. Without them the table is "UNNAMED". ".KDB" is added when the last path component
// has no dot. Example: `data/sales\!ORDERS ` gives path "data/sales.KDB" and table "ORDERS", while
// "a.b/c" gives "a.b/c.KDB".
TableName splitDeclaredName(std::string_view declared) {
    while (!declared.empty() && declared.back() == ' ') declared.remove_suffix(1);
    TableName name;
    const auto bang = declared.find("\\!");
    std::string_view file = declared.substr(0, bang);
    name.table =
        bang == std::string_view::npos ? "UNNAMED" : std::string(declared.substr(bang + 2));
    name.path = std::string(file);
    const auto slash = name.path.find_last_of('/');
    const std::string_view base = slash == std::string::npos
                                      ? std::string_view(name.path)
                                      : std::string_view(name.path).substr(slash + 1);
    if (base.find('.') == std::string_view::npos) name.path += ".KDB";
    return name;
}

// ---- opening and creating ----

TableHandle::TableHandle(const TableLayout& layout, RecordFileRegistry& registry)
    : layout_(layout), registry_(registry), scratch_(layout) {}

TableHandle::~TableHandle() = default;

// Writes *table only on success. It fails with kFileNotFound when no name entry matches, and with
// kInvalidRecordDeclaration when the stored definition differs from layout_; the difference text
// itself is dropped. With checkKeys, the info entry must also decode and report usable keys.
Status TableHandle::resolveTable(RecordFile& file, bool checkKeys, std::uint32_t* table) {
    const TableName name = splitDeclaredName(layout_.declaredName);
    EntryTree& tree = file.tree();
    // Table names are few; find ours without regard to case.
    std::optional<EntryView> e;
    // Starts from the name-entry prefix with an empty name and walks every name entry, because a
    // direct lookup could not ignore case.
    Status s = tree.seek(tableNameKey(""), Seek::AtOrAfter, &e);
    std::optional<std::uint32_t> number;
    while (s.ok() && e && startsWith(e->key, tableNameKey(""))) {
        // The first byte of a name entry's key is the marker; the rest is the table name as
        // created.
        if (equalsIgnoringCase(std::string_view(e->key).substr(1), name.table)) {
            if (e->data.size() != 4) return damaged("Damaged table name entry");
            number = readBigEndian32(e->data);
            break;
        }
        // The key is copied because the seek overwrites `e` while it still needs that key as its
        // starting point.
        const std::string key(e->key);
        s = tree.seek(key, Seek::After, &e);
    }
    if (!s.ok()) return s;
    if (!number) return Status::error(err::kFileNotFound);

    std::string stream;
    const std::string defPrefix = kindPrefix(*number, entry_kind::kDefinition);
    // Joins the definition parts 0, 1, 2 and so on, in order, until the first missing part.
    for (std::uint16_t part = 0;; ++part) {
        std::optional<EntryView> d;
        s = tree.find(definitionKey(*number, part), &d);
        if (!s.ok()) return s;
        if (!d) break;
        stream += d->data;
        // Stops at the last 16-bit part number, so `part` cannot wrap to 0 and read the stream
        // again.
        if (part == 0xFFFF) break;
    }
    if (stream.empty()) return damaged("Table " + name.table + " has no definition");
    const std::string difference = compareTableDefinition(
        std::span(reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size()), layout_);
    if (!difference.empty()) return Status::error(err::kInvalidRecordDeclaration);

    if (checkKeys) {
        std::optional<EntryView> infoEntry;
        s = tree.find(tableInfoKey(*number), &infoEntry);
        if (!s.ok()) return s;
        auto info = infoEntry ? TableInfo::decode(infoEntry->data) : std::nullopt;
        // A missing or undecodable info entry is treated the same as unusable keys.
        if (!info || !info->keysUsable()) return Status::error(err::kKeysMustBeRebuilt);
    }
    *table = *number;
    return Status::success();
}

// Fails with kFileAlreadyOpen when already open. On any failure the handle stays closed and its
// state is untouched. On success the cursor is placed before the first record in record-number
// order.
Status TableHandle::open() {
    if (file_) return Status::error(err::kFileAlreadyOpen);
    const TableName name = splitDeclaredName(layout_.declaredName);
    std::shared_ptr<RecordFile> file;
    // A wait set by the RECOVER option applies to this open only; it falls back to 2000 ms
    // afterwards, even when the open fails.
    const auto wait = std::exchange(openWait_, std::chrono::milliseconds(2000));
    Status s = registry_.acquire(name.path, false, wait, &file);
    if (!s.ok()) return s;
    std::uint32_t table = 0;
    {
        // The braces release the read scope before the handle's state is set.
        ReadScope read(*file, wait);
        if (!read.status().ok()) return read.status();
        s = resolveTable(*file, true, &table);
    }
    if (!s.ok()) return s;
    file_ = std::move(file);
    table_ = table;
    key_ = -1;
    cursor_ = Cursor::Start;
    current_.reset();
    return Status::success();
}

// Needs no open handle and leaves the handle closed. Any existing table of that name, even one
// declared differently, gives kTableExists; only kFileNotFound lets creation go on.
Status TableHandle::create() {
    const TableName name = splitDeclaredName(layout_.declaredName);
    std::shared_ptr<RecordFile> file;
    Status s = registry_.acquire(name.path, true, wait(), &file);
    if (!s.ok()) return s;
    // If any later step returns early, this scope's destructor rolls the change back, unless it
    // runs inside a transaction.
    ChangeScope change(*file, wait());
    if (!change.status().ok()) return change.status();
    std::uint32_t existing = 0;
    s = resolveTable(*file, false, &existing);
    if (s.ok() || s.code == err::kInvalidRecordDeclaration) {
        return Status::driver(driver_err::kTableExists,
                              "The file already holds a table " + name.table);
    }
    if (s.code != err::kFileNotFound) return s;

    EntryTree& tree = file->tree();
    std::uint32_t number = newTableNumber();
    // Starts from the clock value and steps by one, wrapping below 0xFE000000, until no entry at
    // all is keyed under the number.
    for (;;) {
        std::optional<EntryView> e;
        s = tree.seek(tablePrefix(number), Seek::AtOrAfter, &e);
        if (!s.ok()) return s;
        if (!e || !startsWith(e->key, tablePrefix(number))) break;
        number = (number + 1) % 0xFE000000u;
    }
    s = tree.put(tableNameKey(name.table), bigEndian32(number));
    const std::vector<std::uint8_t> definition = encodeTableDefinition(layout_);
    // Splits the definition into parts of kDefinitionPartSize bytes. A 1300-byte stream becomes
    // parts 0, 1 and 2 of 512, 512 and 276 bytes, the layout resolveTable reassembles.
    for (std::size_t at = 0, part = 0; s.ok() && at < definition.size();
         at += kDefinitionPartSize, ++part) {
        const std::size_t n = std::min(kDefinitionPartSize, definition.size() - at);
        s = tree.put(definitionKey(number, static_cast<std::uint16_t>(part)),
                     asBytes(std::span(definition).subspan(at, n)));
    }
    // A default TableInfo is the new table's initial info, so the first add reads whatever
    // nextRecord that default holds.
    if (s.ok()) s = tree.put(tableInfoKey(number), TableInfo{}.encode());
    if (!s.ok()) return s;
    return change.commit();
}

// Only drops this handle's share of the file. The cursor fields are left as they are, because
// open() resets them.
Status TableHandle::close() {
    if (!file_) return Status::error(err::kFileNotOpen);
    file_.reset();
    current_.reset();
    return Status::success();
}

// ---- options ----

Status TableHandle::send(std::string_view option, std::string* reply) {
    // The option has the form NAME or NAME=VALUE, and both name and value are compared in upper
    // case.
    reply->clear();
    const auto eq = option.find('=');
    const std::string name = upperCase(option.substr(0, eq));
    const std::string value = eq == std::string_view::npos ? "" : upperCase(option.substr(eq + 1));
    if (name == "KCF") {
        // The configuration file name keeps the case it was given in.
        configFile_ = std::string(option.substr(eq + 1));
    } else if (name == "FULLBUILD") {
        if (!file_) return Status::error(err::kFileNotOpen);
        // The setting belongs to the shared file, so it affects every handle on it. Without a
        // value the option only reports the current setting.
        if (eq != std::string_view::npos) file_->fullBuild = value == "ON";
        *reply = file_->fullBuild ? "ON" : "OFF";
    } else if (name == "PNM") {
        // Accepted; the driver has no use for a program name.
    } else if (name == "RECOVER") {
        int seconds = 0;
        // A value that is not a number leaves seconds at 0. The wait is clamped to 0..600 seconds,
        // so "RECOVER=900" waits 600 s, and it is used by the next open() only.
        std::from_chars(value.data(), value.data() + value.size(), seconds);
        openWait_ = std::chrono::seconds(std::clamp(seconds, 0, 600));
    } else if (name == "QUICKSCAN") {
        // Unlike FULLBUILD, this setting is kept per handle and needs no open file.
        if (eq != std::string_view::npos) quickScan_ = value == "ON";
        *reply = quickScan_ ? "ON" : "OFF";
    } else {
        // Any other option name is rejected.
        return Status::error(err::kUnsupportedFunction);
    }
    return Status::success();
}

// ---- keys of this table's entries ----

std::optional<Entry> TableHandle::keyEntry(int key, const Record& record,
                                           std::uint32_t number) const {
    // An empty result means the key holds no entry for the record, which is how every caller
    // treats it.
    return keyEntryFor(table_, key, layout_, record, number);
}

// Unlike keyEntry, this always yields a key. Keys that allow duplicates append the big-endian
// record number, so equal values are ordered by record number; unique keys are the value alone.
std::string TableHandle::cursorKeyFor(int key, const Record& record, std::uint32_t number) const {
    // A position in a key's order exists even for a record the key leaves out.
    if (key < 0) return dataKey(table_, number);
    const KeyLayout& k = layout_.keys[static_cast<std::size_t>(key)];
    std::string cursorKey =
        kindPrefix(table_, static_cast<std::uint8_t>(key)) + encodeKeyValue(k, record);
    if (k.allowsDuplicates()) cursorKey += bigEndian32(number);
    return cursorKey;
}

// Key number -1 stands for the data entries, for which no KeyLayout is passed.
std::uint32_t TableHandle::recordNumberOf(int key, EntryView entry) const {
    return recordNumberOfEntry(key < 0 ? nullptr : &layout_.keys[static_cast<std::size_t>(key)],
                               entry);
}

// A missing or undecodable info entry gives kKeysMustBeRebuilt, so the writes that use this stop
// until the keys are rebuilt.
Status TableHandle::readInfo(TableInfo* info) {
    std::optional<EntryView> e;
    Status s = file_->tree().find(tableInfoKey(table_), &e);
    if (!s.ok()) return s;
    auto decoded = e ? TableInfo::decode(e->data) : std::nullopt;
    if (!decoded) return Status::error(err::kKeysMustBeRebuilt);
    *info = *decoded;
    return Status::success();
}

// ---- reading ----

Record& TableHandle::scratch() {
    // The caller's buffer it was swapped with may have another layout, or
    // none left (moved from).
    if (&scratch_.layout() != &layout_ || scratch_.image().size() != layout_.recordLength) {
        // A Record built fresh from layout_ has the correct image size, so later copies into
        // image() stay in bounds.
        scratch_ = Record(layout_);
    }
    return scratch_;
}

// The stored image must be exactly recordLength bytes long. Memos are read from their segments and
// padded with blanks to their capacity, so a memo with no segments reads as all blanks.
Status TableHandle::loadRecord(std::uint32_t number, Record& record) {
    EntryTree& tree = file_->tree();
    std::optional<EntryView> data;
    Status s = tree.find(dataKey(table_, number), &data);
    if (!s.ok()) return s;
    if (!data) return Status::error(err::kRecordNotFound);
    if (data->data.size() != layout_.recordLength) {
        return damaged("Record " + std::to_string(number) + " has the wrong length");
    }
    std::copy(data->data.begin(), data->data.end(), record.image().begin());
    // Clears the origin so a failed load never leaves the buffer claiming a record; callers set it
    // once loading succeeds.
    record.setOrigin(std::nullopt);
    for (std::size_t m = 0; m < layout_.memos.size(); ++m) {
        const std::size_t capacity = layout_.memos[m].size;
        const std::string prefix = memoPrefix(table_, number, static_cast<std::uint8_t>(m));
        memoText_.clear();
        // Most memos are one short segment, which a lookup finds; longer or
        // empty ones take the walk, which also finds segments out of order.
        std::optional<EntryView> seg;
        s = tree.find(memoKey(table_, number, static_cast<std::uint8_t>(m), 0), &seg);
        // Takes the fast path only when segment 0 is shorter than a full segment, since only the
        // last segment is short, and fits the capacity. A full first segment means more may
        // follow.
        if (s.ok() && seg && seg->data.size() < kMemoSegmentSize && seg->data.size() <= capacity) {
            memoText_ = seg->data;
            memoText_.resize(capacity, ' ');
            record.setMemo(memoText_, static_cast<int>(m));
            continue;
        }
        if (s.ok()) s = tree.seek(prefix, Seek::AtOrAfter, &seg);
        // Segments must come as 0, 1, 2 and so on with no gaps, and their total may not exceed the
        // capacity. For example, text of 2 × kMemoSegmentSize + 10 bytes is read as two full
        // segments and then a 10-byte one, where the walk stops.
        for (std::uint32_t expected = 0; s.ok() && seg && startsWith(seg->key, prefix);
             ++expected) {
            if (seg->key != memoKey(table_, number, static_cast<std::uint8_t>(m),
                                    static_cast<std::uint16_t>(expected)) ||
                memoText_.size() + seg->data.size() > capacity) {
                return damaged("Memo of record " + std::to_string(number) + " is damaged");
            }
            memoText_ += seg->data;
            // Only the last segment is short: no need to look further.
            if (seg->data.size() < kMemoSegmentSize) break;
            const std::string key(seg->key);
            s = tree.seek(key, Seek::After, &seg);
        }
        if (!s.ok()) return s;
        memoText_.resize(capacity, ' ');
        record.setMemo(memoText_, static_cast<int>(m));
    }
    return Status::success();
}

// Key -1 selects record-number order. The cursor goes to the start, so next() returns the first
// entry and previous() the last.
Status TableHandle::positionByKey(int key) {
    if (!file_) return Status::error(err::kFileNotOpen);
    if (key < -1 || key >= static_cast<int>(layout_.keys.size())) {
        return Status::error(err::kUnsupportedFunction);
    }
    key_ = key;
    cursor_ = Cursor::Start;
    cursorKey_.clear();
    return Status::success();
}

// The cursor key holds the key value without any record number, so a forward read returns the
// first entry whose value is equal or higher.
Status TableHandle::positionAtKeyValue(int key, const Record& record) {
    if (!file_) return Status::error(err::kFileNotOpen);
    if (key < 0 || key >= static_cast<int>(layout_.keys.size())) {
        return Status::error(err::kUnsupportedFunction);
    }
    key_ = key;
    cursor_ = Cursor::AtValue;
    cursorKey_ = kindPrefix(table_, static_cast<std::uint8_t>(key)) +
                 encodeKeyValue(layout_.keys[static_cast<std::size_t>(key)], record);
    return Status::success();
}

// Reads the neighbouring entry of the current order, loads its record into the scratch buffer and
// then swaps it into `record`. When the order runs out, kRecordNotAvailable leaves the cursor
// where it was, so a repeated call gives the same answer.
Status TableHandle::step(Record& record, bool forward) {
    if (!file_) return Status::error(err::kFileNotOpen);
    ReadScope read(*file_, wait());
    if (!read.status().ok()) return read.status();
    const std::string prefix = key_ < 0 ? kindPrefix(table_, entry_kind::kData)
                                        : kindPrefix(table_, static_cast<std::uint8_t>(key_));
    EntryTree& tree = file_->tree();
    std::optional<EntryView> e;
    Status s;
    switch (cursor_) {
        case Cursor::Start:
            // Backwards from the start means before everything that begins with the prefix, which
            // is the last entry of the order.
            s = forward ? tree.seek(prefix, Seek::AtOrAfter, &e, &treeCursor_)
                        : tree.seek(pastPrefix(prefix), Seek::Before, &e, &treeCursor_);
            break;
        case Cursor::AtValue:
            // Backwards, every record whose key values equal the given ones
            // counts as "not higher", whatever its record number.
            s = forward ? tree.seek(cursorKey_, Seek::AtOrAfter, &e, &treeCursor_)
                        : tree.seek(pastPrefix(cursorKey_), Seek::Before, &e, &treeCursor_);
            break;
        case Cursor::On:
            // Reading on from where the last read ended, unless the tree
            // changed since.
            if (treeCursorKey_ == cursorKey_ && treeCursor_.usable(tree)) {
                s = tree.step(treeCursor_, forward, &e);
            } else {
                s = tree.seek(cursorKey_, forward ? Seek::After : Seek::Before, &e, &treeCursor_);
            }
            break;
    }
    // The remembered key is updated whatever the status, so a stale tree cursor is never matched
    // against a later cursorKey_.
    if (e) {
        treeCursorKey_ = e->key;
    } else {
        treeCursorKey_.clear();
    }
    if (!s.ok()) return s;
    // An entry outside the prefix belongs to another kind or table, so this order has no more
    // records.
    if (!e || !startsWith(e->key, prefix)) return Status::error(err::kRecordNotAvailable);
    const std::uint32_t number = recordNumberOf(key_, *e);
    Record& loaded = scratch();
    s = loadRecord(number, loaded);
    if (!s.ok())
        return s.code == err::kRecordNotFound ? damaged("Key entry without its record") : s;
    cursor_ = Cursor::On;
    cursorKey_ = e->key;
    current_ = number;
    // The origin's digest lets put() detect whether the stored record changed since this read.
    loaded.setOrigin(Record::Origin{number, loaded.digest()});
    // The caller's buffer becomes the next scratch: no allocation per read.
    std::swap(record, loaded);
    return Status::success();
}

Status TableHandle::next(Record& record) { return step(record, true); }
Status TableHandle::previous(Record& record) { return step(record, false); }

// ---- writing ----

Status TableHandle::writeMemos(std::uint32_t number, const Record* old, const Record& record) {
    EntryTree& tree = file_->tree();
    for (std::size_t m = 0; m < layout_.memos.size(); ++m) {
        const int index = static_cast<int>(m);
        // Memos unchanged since the old record are skipped. add() passes no old record, so all of
        // its memos are written.
        if (old && old->memo(index) == record.memo(index)) continue;
        // Every old segment goes first, so a shorter new text leaves no stale trailing segments.
        Status s = eraseRange(memoPrefix(table_, number, static_cast<std::uint8_t>(m)));
        if (!s.ok()) return s;
        std::string text = record.memo(index);
        // Trailing blanks are not stored: "abc  " is kept as "abc". An all-blank memo erases
        // everything (npos + 1 is 0) and so writes no segment.
        text.erase(text.find_last_not_of(' ') + 1);
        for (std::size_t at = 0, segment = 0; at < text.size(); at += kMemoSegmentSize, ++segment) {
            s = tree.put(memoKey(table_, number, static_cast<std::uint8_t>(m),
                                 static_cast<std::uint16_t>(segment)),
                         std::string_view(text).substr(at, kMemoSegmentSize));
            if (!s.ok()) return s;
        }
    }
    return Status::success();
}

// Repeatedly looks up the first entry under the prefix and erases it by key, so no view is held
// across a change of the tree.
Status TableHandle::eraseRange(const std::string& prefix) {
    EntryTree& tree = file_->tree();
    for (;;) {
        std::optional<EntryView> e;
        Status s = tree.seek(prefix, Seek::AtOrAfter, &e);
        if (!s.ok()) return s;
        if (!e || !startsWith(e->key, prefix)) return Status::success();
        bool erased = false;
        s = tree.erase(e->key, &erased);
        if (!s.ok()) return s;
        // An entry that reading in order reaches but a lookup cannot sits
        // outside its page's range: the tree is damaged.
        if (!erased) return damaged("An entry lies outside its page's key range");
    }
}

Status TableHandle::add(Record& record) {
    if (!file_) return Status::error(err::kFileNotOpen);
    // Only the record length is compared with this table's layout, not the rest of the buffer's
    // layout.
    if (record.layout().recordLength != layout_.recordLength) {
        return Status::error(err::kInvalidRecordDeclaration);
    }
    ChangeScope change(*file_, wait());
    if (!change.status().ok()) return change.status();
    EntryTree& tree = file_->tree();
    TableInfo info;
    Status s = readInfo(&info);
    if (!s.ok()) return s;
    // 0xFFFFFFFF is never handed out, so every assigned number stays below it.
    if (info.nextRecord == 0xFFFFFFFFu) {
        return Status::driver(driver_err::kFileTooLarge, "No record numbers left in the table");
    }
    const std::uint32_t number = info.nextRecord;
    // All key entries are built and every unique key is checked before the first write, so a clash
    // leaves the tree untouched.
    std::vector<std::optional<Entry>> keys(layout_.keys.size());
    for (std::size_t k = 0; k < layout_.keys.size(); ++k) {
        keys[k] = keyEntry(static_cast<int>(k), record, number);
        if (keys[k] && !layout_.keys[k].allowsDuplicates()) {
            std::optional<EntryView> clash;
            s = tree.find(keys[k]->key, &clash);
            if (!s.ok()) return s;
            if (clash) {
                // The buffer no longer holds the record last read.
                current_.reset();
                return Status::error(err::kDuplicateKey);
            }
        }
    }
    const auto image = record.image();
    s = tree.put(dataKey(table_, number), asBytes(image));
    for (std::size_t k = 0; s.ok() && k < keys.size(); ++k) {
        if (keys[k]) s = tree.put(keys[k]->key, keys[k]->data);
    }
    if (s.ok()) s = writeMemos(number, nullptr, record);
    // These increments reach the file only through the info write below, and only if every earlier
    // write succeeded.
    ++info.nextRecord;
    ++info.recordCount;
    if (s.ok()) s = tree.put(tableInfoKey(table_), info.encode());
    if (!s.ok()) return s;
    s = change.commit();
    if (!s.ok()) return s;
    current_ = number;
    // Stored memos lose their trailing blanks, which the digest leaves out.
    record.setOrigin(Record::Origin{number, record.digest()});
    // The cursor moves onto the new record in the current order. If the current key leaves this
    // record out, the cursor stays where it was.
    if (key_ >= 0 && keys[static_cast<std::size_t>(key_)]) {
        cursor_ = Cursor::On;
        cursorKey_ = keys[static_cast<std::size_t>(key_)]->key;
    } else if (key_ < 0) {
        cursor_ = Cursor::On;
        cursorKey_ = dataKey(table_, number);
    }
    return Status::success();
}

Status TableHandle::put(Record& record) {
    if (!file_) return Status::error(err::kFileNotOpen);
    // Only a record read or written through a handle carries an origin with its record number.
    if (!record.origin()) return Status::error(err::kRecordNotAvailable);
    ChangeScope change(*file_, wait());
    if (!change.status().ok()) return change.status();
    EntryTree& tree = file_->tree();
    const std::uint32_t number = record.origin()->recordNumber;
    Record& stored = scratch();
    Status s = loadRecord(number, stored);
    if (!s.ok()) return s;
    // A digest differing from the origin's means the stored record changed after this buffer was
    // read, and it is reported as kRecordChanged.
    if (stored.digest() != record.origin()->digest) return Status::error(err::kRecordChanged);

    std::vector<std::optional<Entry>> oldKeys(layout_.keys.size()), newKeys(layout_.keys.size());
    for (std::size_t k = 0; k < layout_.keys.size(); ++k) {
        oldKeys[k] = keyEntry(static_cast<int>(k), stored, number);
        newKeys[k] = keyEntry(static_cast<int>(k), record, number);
        // An unchanged entry is skipped because it would clash with this record's own entry.
        if (!newKeys[k] || newKeys[k] == oldKeys[k] || layout_.keys[k].allowsDuplicates()) {
            continue;
        }
        std::optional<EntryView> clash;
        s = tree.find(newKeys[k]->key, &clash);
        if (!s.ok()) return s;
        if (clash) return Status::error(err::kDuplicateKey);
    }
    for (std::size_t k = 0; s.ok() && k < layout_.keys.size(); ++k) {
        // Only the key entries that actually change are erased and written again.
        if (oldKeys[k] == newKeys[k]) continue;
        if (oldKeys[k]) s = tree.erase(oldKeys[k]->key);
        if (s.ok() && newKeys[k]) s = tree.put(newKeys[k]->key, newKeys[k]->data);
    }
    const auto image = record.image();
    if (s.ok()) s = tree.put(dataKey(table_, number), asBytes(image));
    if (s.ok()) s = writeMemos(number, &stored, record);
    if (!s.ok()) return s;
    s = change.commit();
    if (!s.ok()) return s;
    current_ = number;
    // Stored memos lose their trailing blanks, which the digest leaves out.
    record.setOrigin(Record::Origin{number, record.digest()});
    // Keeps the cursor on this record in the current key order after its key value changed.
    if (cursor_ == Cursor::On && key_ >= 0 && newKeys[static_cast<std::size_t>(key_)]) {
        cursorKey_ = newKeys[static_cast<std::size_t>(key_)]->key;
    }
    return Status::success();
}

Status TableHandle::erase() {
    if (!file_) return Status::error(err::kFileNotOpen);
    // Acts on current_, the record last read, added, changed or reget; a failed or completed erase
    // leaves none current.
    if (!current_) return Status::error(err::kRecordNotAvailable);
    ChangeScope change(*file_, wait());
    if (!change.status().ok()) return change.status();
    EntryTree& tree = file_->tree();
    const std::uint32_t number = *current_;
    Record& stored = scratch();
    // The stored record, not the caller's buffer, decides which key entries to remove.
    Status s = loadRecord(number, stored);
    if (!s.ok()) return s;
    for (std::size_t k = 0; s.ok() && k < layout_.keys.size(); ++k) {
        if (auto entry = keyEntry(static_cast<int>(k), stored, number)) s = tree.erase(entry->key);
    }
    if (s.ok()) s = tree.erase(dataKey(table_, number));
    for (std::size_t m = 0; s.ok() && m < layout_.memos.size(); ++m) {
        s = eraseRange(memoPrefix(table_, number, static_cast<std::uint8_t>(m)));
    }
    TableInfo info;
    if (s.ok()) s = readInfo(&info);
    if (s.ok()) {
        // nextRecord is left alone, so the numbers of erased records are never reused.
        if (info.recordCount > 0) --info.recordCount;
        s = tree.put(tableInfoKey(table_), info.encode());
    }
    if (!s.ok()) return s;
    s = change.commit();
    if (!s.ok()) return s;
    // The cursor keeps the erased entry's key, and step() seeks past it by order.
    current_.reset();
    return Status::success();
}

Status TableHandle::empty() {
    if (!file_) return Status::error(err::kFileNotOpen);
    ChangeScope change(*file_, wait());
    if (!change.status().ok()) return change.status();
    TableInfo info;
    // Reading the info first means a table whose keys must be rebuilt fails before anything is
    // erased.
    Status s = readInfo(&info);
    if (s.ok()) s = eraseRange(kindPrefix(table_, entry_kind::kData));
    if (s.ok()) s = eraseRange(kindPrefix(table_, entry_kind::kMemo));
    for (std::size_t k = 0; s.ok() && k < layout_.keys.size(); ++k) {
        s = eraseRange(kindPrefix(table_, static_cast<std::uint8_t>(k)));
    }
    if (s.ok()) {
        // Only the count is reset; nextRecord keeps its value, so numbers used before are not
        // handed out again.
        info.recordCount = 0;
        s = file_->tree().put(tableInfoKey(table_), info.encode());
    }
    if (!s.ok()) return s;
    s = change.commit();
    if (!s.ok()) return s;
    current_.reset();
    cursor_ = Cursor::Start;
    cursorKey_.clear();
    return Status::success();
}

// ---- positions ----

namespace {

// Eight upper-case hex digits: record 26 becomes "0000001A". Nine bytes leave room for the
// terminating NUL.
std::string positionText(std::uint32_t number) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", number);
    return text;
}

}  // namespace

// An empty text means no current record.
std::string TableHandle::position() const { return current_ ? positionText(*current_) : ""; }

std::string TableHandle::positionOf(std::uint32_t recordNumber) {
    return positionText(recordNumber);
}

std::string TableHandle::positionOf(const Record& record) {
    return record.origin() ? positionText(record.origin()->recordNumber) : "";
}

namespace {

// Accepts exactly eight hex digits, in either case, and refuses zero. "0000001A" gives 26, while
// "1A" is refused for its length.
std::optional<std::uint32_t> parsePosition(const std::string& position) {
    std::uint32_t number = 0;
    const char* end = position.data() + position.size();
    auto [ptr, ec] = std::from_chars(position.data(), end, number, 16);
    if (ec != std::errc() || ptr != end || position.size() != 8 || number == 0) return std::nullopt;
    return number;
}

}  // namespace

Status TableHandle::reget(const std::string& position, Record& record, int key) {
    if (!file_) return Status::error(err::kFileNotOpen);
    const auto number = parsePosition(position);
    if (!number) return Status::error(err::kRecordNotFound);
    ReadScope read(*file_, wait());
    if (!read.status().ok()) return read.status();
    Record& loaded = scratch();
    Status s = loadRecord(*number, loaded);
    if (!s.ok()) return s;
    // A key outside -1..keys-1 is not an error; it only leaves the cursor where it was.
    if (key >= -1 && key < static_cast<int>(layout_.keys.size())) {
        key_ = key;
        cursor_ = Cursor::On;
        cursorKey_ = cursorKeyFor(key, loaded, *number);
    }
    current_ = number;
    loaded.setOrigin(Record::Origin{*number, loaded.digest()});
    std::swap(record, loaded);
    return Status::success();
}

// Positions the cursor at the record without making it current or filling a buffer. A forward read
// then returns that record itself, and so does a backward read, since pastPrefix covers it.
Status TableHandle::reset(int key, const std::string& position) {
    if (!file_) return Status::error(err::kFileNotOpen);
    if (key < -1 || key >= static_cast<int>(layout_.keys.size())) {
        return Status::error(err::kUnsupportedFunction);
    }
    const auto number = parsePosition(position);
    if (!number) return Status::error(err::kRecordNotFound);
    ReadScope read(*file_, wait());
    if (!read.status().ok()) return read.status();
    Record& loaded = scratch();
    Status s = loadRecord(*number, loaded);
    if (!s.ok()) return s;
    key_ = key;
    cursor_ = Cursor::AtValue;
    cursorKey_ = cursorKeyFor(key, loaded, *number);
    return Status::success();
}

// Reports only whether a unique key would clash. A key that allows duplicates, or that leaves the
// record out, never collides.
Status TableHandle::duplicate(int key, const Record& record, bool* collides) {
    *collides = false;
    if (!file_) return Status::error(err::kFileNotOpen);
    if (key < 0 || key >= static_cast<int>(layout_.keys.size())) {
        return Status::error(err::kUnsupportedFunction);
    }
    // Record number 0 is passed only to build the entry; the clash lookup uses the entry's key.
    const auto entry = keyEntry(key, record, 0);
    if (layout_.keys[static_cast<std::size_t>(key)].allowsDuplicates() || !entry) {
        return Status::success();
    }
    ReadScope read(*file_, wait());
    if (!read.status().ok()) return read.status();
    std::optional<EntryView> clash;
    Status s = file_->tree().find(entry->key, &clash);
    if (!s.ok()) return s;
    *collides = clash && (!current_ || recordNumberOf(key, *clash) != *current_);
    return Status::success();
}

// Returns the count kept in the info entry; no entries are counted.
Status TableHandle::recordCount(std::uint32_t* count) {
    if (!file_) return Status::error(err::kFileNotOpen);
    ReadScope read(*file_, wait());
    if (!read.status().ok()) return read.status();
    TableInfo info;
    Status s = readInfo(&info);
    if (s.ok()) *count = info.recordCount;
    return s;
}

// ---- rebuilding keys ----

Status TableHandle::rebuildKeys(bool full) {
    // Erases every key entry of the table, then walks the data entries in record-number order,
    // writing their key entries again and counting records. A clash on a unique key stops the
    // rebuild with kDuplicateKey, and build() then leaves the change uncommitted.
    EntryTree& tree = file_->tree();
    for (std::size_t k = 0; k < layout_.keys.size(); ++k) {
        Status s = eraseRange(kindPrefix(table_, static_cast<std::uint8_t>(k)));
        if (!s.ok()) return s;
    }
    TableInfo info;
    std::uint32_t highest = 0;
    const std::string dataPrefix = kindPrefix(table_, entry_kind::kData);
    std::optional<EntryView> e;
    Status s = tree.seek(dataPrefix, Seek::AtOrAfter, &e);
    while (s.ok() && e && startsWith(e->key, dataPrefix)) {
        // What `e` shows is gone once the keys below change the tree.
        const std::string key(e->key);
        const std::uint32_t number = recordNumberOf(-1, *e);
        // A data entry's key must be nine bytes and its data a full record image; any other shape
        // is reported as damage.
        if (e->key.size() != 9 || e->data.size() != layout_.recordLength) {
            return damaged("Record " + std::to_string(number) + " has the wrong length");
        }
        Record record(layout_);
        std::copy(e->data.begin(), e->data.end(), record.image().begin());
        for (std::size_t k = 0; s.ok() && k < layout_.keys.size(); ++k) {
            const auto entry = keyEntry(static_cast<int>(k), record, number);
            if (!entry) continue;
            if (!layout_.keys[k].allowsDuplicates()) {
                std::optional<EntryView> clash;
                s = tree.find(entry->key, &clash);
                if (s.ok() && clash) return Status::error(err::kDuplicateKey);
            }
            if (s.ok()) s = tree.put(entry->key, entry->data);
        }
        ++info.recordCount;
        highest = std::max(highest, number);
        // The seek starts from the copied key because `e` no longer holds the tree's current
        // state.
        if (s.ok()) s = tree.seek(key, Seek::After, &e);
    }
    if (!s.ok()) return s;
    if (full) {
        // Memo segments whose record is gone.
        const std::string memoKind = kindPrefix(table_, entry_kind::kMemo);
        s = tree.seek(memoKind, Seek::AtOrAfter, &e);
        while (s.ok() && e && startsWith(e->key, memoKind)) {
            const std::string key(e->key);
            std::optional<EntryView> owner;
            // Bytes 5 to 8 of a memo key are read as the big-endian number of the record the
            // segment belongs to; a segment with no data entry under that number is erased.
            s = tree.find(dataKey(table_, readBigEndian32(std::string_view(key).substr(5))),
                          &owner);
            if (s.ok() && !owner) s = tree.erase(key);
            if (s.ok()) s = tree.seek(key, Seek::After, &e);
        }
        if (!s.ok()) return s;
    }
    std::optional<EntryView> old;
    s = tree.find(tableInfoKey(table_), &old);
    if (!s.ok()) return s;
    const auto oldInfo = old ? TableInfo::decode(old->data) : std::nullopt;
    // Record numbers are never handed out twice, even across a rebuild.
    info.nextRecord = std::max(oldInfo ? oldInfo->nextRecord : 1u, highest + 1);
    return tree.put(tableInfoKey(table_), info.encode());
}

// Works on an open or a closed handle. The table is resolved without the key check, because
// unusable keys are what this repairs.
Status TableHandle::build() {
    std::shared_ptr<RecordFile> file = file_;
    if (!file) {
        Status s =
            registry_.acquire(splitDeclaredName(layout_.declaredName).path, false, wait(), &file);
        if (!s.ok()) return s;
    }
    // `change` is declared after `file`, so it is destroyed first, while the file it refers to is
    // still held.
    ChangeScope change(*file, wait());
    if (!change.status().ok()) return change.status();
    std::uint32_t table = 0;
    Status s = resolveTable(*file, false, &table);
    if (!s.ok()) return s;
    // rebuildKeys and its helpers work through file_ and table_, so the resolved file and number
    // are installed for the call and swapped back afterwards.
    std::swap(file_, file);
    const std::uint32_t savedTable = std::exchange(table_, table);
    s = rebuildKeys(file_->fullBuild);
    std::swap(file_, file);
    // A handle that was closed gets its table number back at 0.
    table_ = file_ ? savedTable : 0;
    if (!s.ok()) return s;
    return change.commit();
}

}  // namespace chronoly
