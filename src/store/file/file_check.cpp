/*
 * Checks a record file's structure in one pass and gathers the faults into a CheckReport.
 * checkRecordFile opens the file, holds a read for the whole check and hands it to a Checker. The
 * Checker first reads each table's name entry, definition and information. It then walks the page
 * tree from the root, claiming each page's space and checking levels, key ranges and the order of
 * keys, and dispatches each leaf entry by its kind byte. Records add the key entries they require
 * to one digest per key, and stored key entries add to another; memo segments are grouped and
 * checked for shape and size. Afterwards the free space is claimed against the pages, and each
 * table's counts and digests are compared, with only a disagreeing key rescanned entry by entry.
 */
#include "store/file/file_check.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "store/file/entry_keys.h"
#include "store/file/ordered_reader.h"
#include "store/file/record_file.h"
#include "store/file/table_definition.h"

namespace chronoly {

namespace {

// Cap on the faults kept: fault() drops any message past this count, and full() lets walk and
// locateKeyFaults stop early.
constexpr std::size_t kMaxFaults = 100;

// An order-free digest of a set of entries: the sum of a 64-bit hash of
// each. Two sets of the same size and digest are taken to be the same; a
// damaged or missing entry changes the sum, whatever its place.
struct EntrySum {
    std::uint64_t count = 0;
    // Wraps modulo 2^64, which keeps addition free of order.
    std::uint64_t sum = 0;

    void add(std::string_view key, std::string_view data) {
        std::uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a, then a finishing mix
        const auto mix = [&h](std::string_view bytes) {
            for (unsigned char b : bytes) h = (h ^ b) * 0x100000001b3ull;
        };
        mix(key);
        // Without this byte, key "ab" with data "c" and key "a" with data "bc" would feed the same
        // byte stream and get the same hash.
        h = (h ^ 0xFF) * 0x100000001b3ull;  // keeps key and data apart
        mix(data);
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdull;
        h ^= h >> 33;
        h *= 0xc4ceb9fe1a85ec53ull;
        h ^= h >> 33;
        ++count;
        sum += h;
    }
    // Equal only when both the count and the sum match.
    friend bool operator==(const EntrySum&, const EntrySum&) = default;
};

// Checks a file in one walk over its pages, holding one page per level of
// the tree and a few numbers per table, never the entries themselves: a
// file of any size is checked in the same little memory. Each record's key
// entries are compared with the key entries stored through their digests;
// only where these differ are the faults looked up one by one.
class Checker {
public:
    // Both are held by reference: the file must stay open and read-locked, and the report must
    // outlive run().
    Checker(RecordFile& file, CheckReport& report) : file_(file), report_(report) {}

    // The order is needed. visit needs tables_ filled to resolve table numbers and layouts.
    // endMemo closes the last memo group left open by the walk. checkSpace must come after the
    // walk so that free space is claimed against page space already in used_.
    void run() {
        const bool tablesRead = readTables();
        const FileState& state = file_.state();
        // A root address of 0 means an empty tree.
        if (state.rootAddress != 0) {
            // Level -1 marks the root as having no parent, and nullopt bounds leave its key range
            // open.
            walk(state.rootAddress, -1, std::nullopt, std::nullopt);
        }
        endMemo();
        checkSpace();
        if (!tablesRead) {
            // This fault is reported only when nothing else failed, and the per-table checks are
            // skipped.
            if (report_.sound()) fault("Cannot read the list of tables");
            return;
        }
        for (auto& [number, t] : tables_) endTable(t);
        report_.tables = tables_.size();
    }

private:
    // records counts every well-formed data entry seen, even one of the wrong length or of a table
    // without a layout, so that it can be compared with the stored record count.
    struct Table {
        std::string name;
        std::uint32_t number = 0;
        std::optional<TableLayout> layout;
        std::optional<TableInfo> info;
        std::size_t records = 0;
        // Equal digests for a key number mean the stored entries and those the records require
        // agree.
        std::map<int, EntrySum> storedKeys;    // by key number
        std::map<int, EntrySum> expectedKeys;  // what the records ask for
    };

    // Memo segments come grouped by record and memo and in segment order.
    struct MemoGroup {
        // table is null while no group is open, and it is set only for tables with a layout.
        Table* table = nullptr;
        std::uint32_t record = 0;
        int memo = 0;
        int nextSegment = 0;
        // Starts at a full segment so that segment 0 passes the test that the segment before was
        // full.
        std::size_t lastSize = kMemoSegmentSize;
        std::size_t total = 0;
        // Once set, the rest of the group is skipped and so is its capacity check: one fault per
        // memo.
        bool misshapen = false;
    };

    void fault(std::string text) {
        if (report_.faults.size() < kMaxFaults) report_.faults.push_back(std::move(text));
    }
    bool full() const { return report_.faults.size() >= kMaxFaults; }

    // The tables by their name entries (the last entries of the file), with
    // their definitions and information, before the walk needs them.
    bool readTables() {
        // A name entry's key is its kind byte and the name, and its data is the table number as 4
        // big-endian bytes.
        OrderedReader names(file_);
        const std::string namePrefix(1, static_cast<char>(entry_kind::kTableName));
        if (!names.seek(namePrefix)) return false;
        for (const Entry* e = names.current(); e && startsWith(e->key, namePrefix);
             e = names.current()) {
            // Name entries of another data size are skipped here; visit reports them during the
            // walk.
            if (e->data.size() == 4) {
                // A second name carrying the same number replaces the first one's name.
                Table& t = tables_[readBigEndian32(e->data)];
                t.name = e->key.substr(1);
                t.number = readBigEndian32(e->data);
            }
            // A failed step counts as an unreadable list of tables.
            if (!names.next()) return false;
        }
        for (auto& [number, t] : tables_) {
            // One table whose definition or information cannot be read fails the whole list, so
            // run skips every per-table check.
            if (!readDefinition(t) || !readInfo(t)) return false;
        }
        return true;
    }

    // Returns false only on a read failure. A damaged or gapped definition is a fault but returns
    // true with layout unset, so visitRecord, visitMemoSegment and endTable pass over that table.
    bool readDefinition(Table& t) {
        OrderedReader parts(file_);
        const std::string prefix = kindPrefix(t.number, entry_kind::kDefinition);
        if (!parts.seek(prefix)) return false;
        // Opening reads parts 0, 1, 2, ... up to the first missing one;
        // parts past a gap would be read by nobody.
        std::string definition;
        std::uint16_t expectedPart = 0;
        for (const Entry* e = parts.current(); e && startsWith(e->key, prefix);
             e = parts.current()) {
            // Table number (4 bytes), kind byte and part number (2 bytes) make 7.
            if (e->key.size() != 7) {
                fault("Definition part of " + t.name + " with a malformed key");
            } else {
                // The part number is stored low byte first.
                const auto part =
                    static_cast<std::uint16_t>(static_cast<unsigned char>(e->key[5]) |
                                               (static_cast<unsigned char>(e->key[6]) << 8));
                if (part != expectedPart) {
                    fault("Definition parts of " + t.name +
                          " are not numbered 0, 1, 2, ...: part " + std::to_string(expectedPart) +
                          " is missing");
                    return true;
                }
                definition += e->data;
                ++expectedPart;
            }
            if (!parts.next()) return false;
        }
        std::string why;
        t.layout = decodeTableDefinition(
            std::span(reinterpret_cast<const std::uint8_t*>(definition.data()), definition.size()),
            &why);
        if (!t.layout) fault("Definition of " + t.name + " is damaged: " + why);
        return true;
    }

    bool readInfo(Table& t) {
        OrderedReader reader(file_);
        const std::string key = tableInfoKey(t.number);
        if (!reader.seek(key)) return false;
        const Entry* e = reader.current();
        // A missing information entry is not reported here; endTable reports it.
        if (!e || e->key != key) return true;
        t.info = TableInfo::decode(e->data);
        if (!t.info) fault("Table information of " + t.name + " is damaged");
        return true;
    }

    // Records a page's space; false when it overlaps one seen before.
    bool claim(std::uint32_t address, std::uint32_t space, const char* what) {
        // used_ maps start to length, and lower_bound finds the first region starting at or after
        // address. With {100:50}, claim(140,20) overlaps because 100+50 > 140, while claim(150,10)
        // fits.
        auto next = used_.lower_bound(address);
        if ((next != used_.end() && next->first < address + space) ||
            (next != used_.begin() && std::prev(next)->first + std::prev(next)->second > address)) {
            fault(std::string(what) + " at offset " + std::to_string(address) +
                  " overlaps other space");
            return false;
        }
        // A rejected region is not recorded.
        used_[address] = space;
        return true;
    }

    void walk(std::uint32_t address, int parentLevel, const std::optional<std::string>& low,
              const std::optional<std::string>& high) {
        if (full()) return;
        Page page;
        std::uint32_t space = 0;
        Status s = file_.readStoredPage(address, &page, &space);
        if (!s.ok()) {
            fault(s.driverText.empty() ? "Unreadable page at offset " + std::to_string(address)
                                       : s.driverText);
            return;
        }
        // A page whose space overlaps is not descended. This also stops a cycle, because a child
        // pointing back to an ancestor overlaps space the ancestor already claimed.
        if (!claim(address, space, "Page")) return;
        if (parentLevel >= 0 && page.level + 1 != parentLevel) {
            fault("Page at offset " + std::to_string(address) + " has level " +
                  std::to_string(page.level) + " under a page of level " +
                  std::to_string(parentLevel));
            return;
        }
        for (const Entry& e : page.entries) {
            // low is inclusive and high exclusive; only the first stray entry of a page is
            // reported.
            if ((low && e.key < *low) || (high && !(e.key < *high))) {
                fault("Page at offset " + std::to_string(address) +
                      " holds an entry outside its parent's range");
                break;
            }
        }
        if (page.level == 0) {
            for (const Entry& e : page.entries) {
                // lastKey_ carries across leaves, so order is checked over page boundaries too; an
                // equal key also counts as out of order.
                if (seenEntry_ && !(lastKey_ < e.key)) {
                    fault("Entries out of order at page offset " + std::to_string(address));
                }
                seenEntry_ = true;
                lastKey_ = e.key;
                visit(e);
            }
            return;
        }
        // Child i lies between separator keys i-1 and i. With entries [k0,k1], child 0 gets
        // [low,k0), child 1 gets [k0,k1) and child 2 gets [k1,high).
        for (std::size_t i = 0; i < page.children.size(); ++i) {
            const auto childLow =
                i == 0 ? low : std::optional<std::string>(page.entries[i - 1].key);
            const auto childHigh = i + 1 == page.children.size()
                                       ? high
                                       : std::optional<std::string>(page.entries[i].key);
            walk(page.children[i], page.level, childLow, childHigh);
        }
    }

    // One entry, in key order.
    void visit(const Entry& e) {
        // Name entries were read before the walk; here only their data size is checked.
        if (!e.key.empty() && static_cast<unsigned char>(e.key[0]) == entry_kind::kTableName) {
            if (e.data.size() != 4) fault("Damaged table name entry");
            return;
        }
        // A key needs a 4-byte table number and a kind byte.
        if (e.key.size() < 5) {
            fault("Entry with a short key");
            return;
        }
        auto it = tables_.find(readBigEndian32(e.key));
        if (it == tables_.end()) {
            fault("Entry of table number " + std::to_string(readBigEndian32(e.key)) +
                  ", which has no name");
            return;
        }
        Table& t = it->second;
        const auto kind = static_cast<unsigned char>(e.key[4]);
        if (kind == entry_kind::kData) {
            // Table number, kind byte and a 4-byte record number make 9.
            if (e.key.size() != 9) {
                fault("Data entry of " + t.name + " with a malformed key");
            } else {
                visitRecord(t, readBigEndian32(std::string_view(e.key).substr(5)), e.data);
            }
        } else if (kind == entry_kind::kMemo) {
            visitMemoSegment(t, e);
        } else if (kind < entry_kind::kData) {
            // The kind byte of a key entry is its key number, and the whole entry goes into that
            // key's stored digest.
            t.storedKeys[kind].add(e.key, e.data);
        } else if (kind != entry_kind::kDefinition && kind != entry_kind::kTableInfo) {
            // Definitions and information were read before the walk.
            fault("Entry of unknown kind " + std::to_string(kind) + " in " + t.name);
        }
    }

    void visitRecord(Table& t, std::uint32_t recno, std::string_view image) {
        ++t.records;
        // Tables without a layout are counted per table but not in the report.
        if (!t.layout) return;
        ++report_.records;
        // Every record number must be below the stored next record number.
        if (t.info && recno >= t.info->nextRecord) {
            fault("Record " + std::to_string(recno) + " of " + t.name +
                  " is numbered past the next record number");
        }
        if (image.size() != t.layout->recordLength) {
            fault("Record " + std::to_string(recno) + " of " + t.name + " has the wrong length");
            return;
        }
        // The image is copied into a record shaped by the layout so that keyEntryFor can work out
        // its key entries.
        Record record(*t.layout);
        std::copy(image.begin(), image.end(), record.image().begin());
        for (std::size_t k = 0; k < t.layout->keys.size(); ++k) {
            const int key = static_cast<int>(k);
            // When keyEntryFor yields nothing, the record has no entry in that key and the digest
            // is left unchanged.
            if (auto entry = keyEntryFor(t.number, key, *t.layout, record, recno)) {
                t.expectedKeys[key].add(entry->key, entry->data);
            }
        }
    }

    void visitMemoSegment(Table& t, const Entry& e) {
        // Table number, kind byte, record number, memo number and a 2-byte segment number make 12.
        if (e.key.size() != 12) {
            fault("Memo segment of " + t.name + " with a malformed key");
            return;
        }
        const std::uint32_t recno = readBigEndian32(std::string_view(e.key).substr(5));
        const int memo = static_cast<unsigned char>(e.key[9]);
        // The segment number is big-endian here, unlike the definition part numbers: bytes 0x00
        // 0x03 give segment 3.
        const int segment =
            (static_cast<unsigned char>(e.key[10]) << 8) | static_cast<unsigned char>(e.key[11]);
        if (!t.layout) return;
        if (!recordExists(t, recno)) {
            fault("Memo segment of " + t.name + " for missing record " + std::to_string(recno));
            return;
        }
        if (static_cast<std::size_t>(memo) >= t.layout->memos.size()) {
            fault("Memo segment of " + t.name + " for an undeclared memo");
            return;
        }
        // A change of table, record or memo closes the open group, with its capacity check, and
        // opens a new one.
        if (memo_.table != &t || memo_.record != recno || memo_.memo != memo) {
            endMemo();
            memo_ = MemoGroup{&t, recno, memo};
        }
        if (memo_.misshapen) return;
        // Every segment but the last is full.
        if (segment != memo_.nextSegment || e.data.empty() || e.data.size() > kMemoSegmentSize ||
            memo_.lastSize != kMemoSegmentSize) {
            memo_.misshapen = true;
            fault("Memo of record " + std::to_string(recno) + " of " + t.name +
                  " has misshapen segments");
            return;
        }
        ++memo_.nextSegment;
        memo_.lastSize = e.data.size();
        memo_.total += e.data.size();
    }

    // A group is opened only for tables with a layout, so the layout is there. The reset makes a
    // second call do nothing.
    void endMemo() {
        if (memo_.table && !memo_.misshapen &&
            memo_.total > memo_.table->layout->memos[static_cast<std::size_t>(memo_.memo)].size) {
            fault("Memo of record " + std::to_string(memo_.record) + " of " + memo_.table->name +
                  " exceeds its capacity");
        }
        memo_ = MemoGroup{};
    }

    // Memo segments follow the records of their table in the same order of
    // record numbers, so a second reader over the records keeps step.
    bool recordExists(Table& t, std::uint32_t recno) {
        const std::string wanted = dataKey(t.number, recno);
        // A new table restarts the reader at the first wanted record. From then on it only moves
        // forward, so a segment for a record behind its position is reported as belonging to a
        // missing record.
        if (recordsTable_ != &t) {
            recordsTable_ = &t;
            records_.emplace(file_);
            if (!records_->seek(wanted)) return false;
        }
        for (const Entry* e = records_->current(); e && compareKeys(e->key, wanted) < 0;
             e = records_->current()) {
            if (!records_->next()) return false;
        }
        const Entry* e = records_->current();
        return e && e->key == wanted;
    }

    void checkSpace() {
        // Reads the free-space map so that its pages and extents can be claimed.
        Status s = file_.loadFreeSpace();
        if (!s.ok()) {
            fault(s.driverText.empty() ? "Unreadable free-space map" : s.driverText);
            return;
        }
        // Claimed in the same used_ as the pages, so an overlap between any two kinds of space is
        // reported.
        for (const Extent& e : file_.freeMapPages())
            claim(e.offset, e.length, "Free-space map page");
        for (const Extent& e : file_.freeSpace().extents()) claim(e.offset, e.length, "Free space");
    }

    void endTable(Table& t) {
        if (!t.layout) return;
        // Only the first problem with the information is reported, and the record count is
        // compared only when the others pass.
        if (!t.info) {
            fault("Table " + t.name + " has no table information");
        } else if (t.info->flags & TableInfo::kKeysNeedRebuild) {
            fault("Table information of " + t.name + " asks for its keys to be rebuilt");
        } else if (t.info->collatingVersion != TableInfo::kCollatingVersion) {
            fault("Table information of " + t.name + " names collating order " +
                  std::to_string(t.info->collatingVersion) + ", not " +
                  std::to_string(TableInfo::kCollatingVersion));
        } else if (t.info->recordCount != t.records) {
            fault("Table " + t.name + " counts " + std::to_string(t.info->recordCount) +
                  " records but holds " + std::to_string(t.records));
        }
        // The union of key numbers from both maps is taken, so a key that has only stored entries
        // or only required ones is checked too. operator[] then supplies an empty digest for the
        // missing side.
        std::set<int> keys;
        for (const auto& [key, sum] : t.storedKeys) keys.insert(key);
        for (const auto& [key, sum] : t.expectedKeys) keys.insert(key);
        for (int key : keys) {
            if (t.storedKeys[key] != t.expectedKeys[key]) locateKeyFaults(t, key);
        }
    }

    // Where a key's entries and its records disagree, the faults one by one:
    // each record looked for in the key, each key entry's record looked up.
    void locateKeyFaults(const Table& t, int key) {
        // Two passes over the table, each with its own reader. Both use lookup for point reads, so
        // each stays within the fault cap.
        const TableLayout& layout = *t.layout;
        const std::string name = keyName(layout, key);
        OrderedReader lookup(file_);
        const auto stored = [&](const Entry& wanted) {
            if (!lookup.seek(wanted.key)) return false;
            const Entry* e = lookup.current();
            // Found only when both the key and the data match exactly.
            return e && e->key == wanted.key && e->data == wanted.data;
        };
        // The entry the record numbered `recno` asks for in `key`, if any.
        const auto expected = [&](std::uint32_t recno, std::string_view image) {
            std::optional<Entry> entry;
            // A record of the wrong length, or a key number beyond the layout, requires no entry.
            if (image.size() != layout.recordLength ||
                key >= static_cast<int>(layout.keys.size())) {
                return entry;
            }
            Record record(layout);
            std::copy(image.begin(), image.end(), record.image().begin());
            return keyEntryFor(t.number, key, layout, record, recno);
        };

        OrderedReader records(file_);
        const std::string dataPrefix = kindPrefix(t.number, entry_kind::kData);
        if (!records.seek(dataPrefix)) return;
        for (const Entry* e = records.current(); e && startsWith(e->key, dataPrefix) && !full();
             e = records.current()) {
            // Data keys of the wrong length were reported during the walk and are skipped here.
            if (e->key.size() == 9) {
                const auto entry =
                    expected(readBigEndian32(std::string_view(e->key).substr(5)), e->data);
                if (entry && !stored(*entry)) {
                    fault("A record of " + t.name + " lacks its entry in key " + name);
                }
            }
            if (!records.next()) return;
        }

        OrderedReader entries(file_);
        const std::string keyPrefix = kindPrefix(t.number, static_cast<std::uint8_t>(key));
        if (!entries.seek(keyPrefix)) return;
        // With no declared key of this number, keyLayout is null and every entry of it is
        // reported.
        const KeyLayout* keyLayout = key < static_cast<int>(layout.keys.size())
                                         ? &layout.keys[static_cast<std::size_t>(key)]
                                         : nullptr;
        for (const Entry* e = entries.current(); e && startsWith(e->key, keyPrefix) && !full();
             e = entries.current()) {
            bool matches = false;
            if (keyLayout) {
                const std::uint32_t recno =
                    recordNumberOfEntry(keyLayout, EntryView{e->key, e->data});
                const std::string wanted = dataKey(t.number, recno);
                // An entry matches only when its record exists and would itself produce exactly
                // this key and data.
                if (lookup.seek(wanted) && lookup.current() && lookup.current()->key == wanted) {
                    const auto entry = expected(recno, lookup.current()->data);
                    matches = entry && entry->key == e->key && entry->data == e->data;
                }
            }
            if (!matches) fault("A key entry of " + t.name + " in key " + name + " has no record");
            if (!entries.next()) return;
        }
    }

    static std::string keyName(const TableLayout& layout, int key) {
        return key < static_cast<int>(layout.keys.size())
                   ? layout.keys[static_cast<std::size_t>(key)].name
                   : "number " + std::to_string(key);
    }

    RecordFile& file_;
    CheckReport& report_;
    std::map<std::uint32_t, Table> tables_;        // by table number
    // Start address to length of every page and free region claimed so far.
    std::map<std::uint32_t, std::uint32_t> used_;  // space of every page, by address
    bool seenEntry_ = false;
    std::string lastKey_;
    MemoGroup memo_;
    Table* recordsTable_ = nullptr;
    // A reader moved only forward by recordExists, serving one table at a time.
    std::optional<OrderedReader> records_;
};

}  // namespace

CheckReport checkRecordFile(FileSystem& fs, const std::string& path) {
    CheckReport report;
    std::unique_ptr<RecordFile> file;
    // The open and the read below each wait up to 5000 ms.
    Status s = RecordFile::open(fs, path, false, std::chrono::milliseconds(5000), &file);
    if (!s.ok()) {
        std::string text(errorCodeText(s.code));
        // Driver errors show the driver's own text and code; other errors show the text for the
        // error code.
        if (s.code == err::kDriverError) text = s.driverText;
        report.faults.push_back(
            "Cannot open " + path + ": " + text + " (" +
            std::to_string(s.code == err::kDriverError ? s.driverCode : s.code) + ")");
        return report;
    }
    // Hold a read for the whole check so that no change lands half-way.
    s = file->beginRead(std::chrono::milliseconds(5000));
    if (!s.ok()) {
        report.faults.push_back("Cannot read " + path + ": the file stays locked");
        return report;
    }
    Checker(*file, report).run();
    // Reached only after a successful beginRead; the read is released however many faults were
    // found.
    file->endRead();
    return report;
}

}  // namespace chronoly
