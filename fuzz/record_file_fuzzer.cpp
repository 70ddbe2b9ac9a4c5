// Opens any bytes as a record file and drives over it everything the record
// store and `chronolyctl check` do to a file: the structural check, the
// table list, reads in record order and in every key's order both ways,
// positions, and one of each kind of write. A damaged file may only ever
// produce error codes; a crash, a hang or runaway memory is a driver bug.
//
// The same function runs under libFuzzer (record_file_fuzzer) and, in every
// build, over the saved corpus as an ordinary test (record_file_replay).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "store/file/catalog.h"
#include "store/file/file_check.h"
#include "store/file/memory_file_system.h"
#include "store/file/table_handle.h"
#include "store/layout/record.h"
#include "store/layout/tables.h"

namespace chronoly {
namespace {

constexpr char kPath[] = "F.KDB";

// A damaged tree can send a walk round in circles (an index page whose
// children repeat one leaf), so every walk stops after this many reads.
constexpr int kMaxReadsPerWalk = 10000;
// A file may hold many tables with many keys each; this keeps one input's
// run well inside the fuzzer's timeout all the same.
constexpr long kMaxReadsPerInput = 200000;

// Text long enough to need several memo segments.
const std::string& memoText() {
    static const std::string text = [] {
        std::string t;
        for (int i = 0; t.size() < 700; ++i) t += "memo line " + std::to_string(i) + "; ";
        return t;
    }();
    return text;
}

class Run {
public:
    explicit Run(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

    void go() {
        MemoryFileSystem fs;
        fs.setFileContents(kPath, bytes_);
        checkRecordFile(fs, kPath);

        std::vector<StoredTable> stored;
        // Tables listed before a damaged one are still worth walking.
        listStoredTables(fs, kPath, &stored);
        for (StoredTable& t : stored) layouts_.push_back(std::move(t.layout));
        for (const TableLayout* declared : allTableDeclarations()) {
            // Each of the program's own declarations, pointed at this file,
            // so that opening compares stored definitions with real ones.
            TableLayout copy = *declared;
            const TableName name = splitDeclaredName(declared->declaredName);
            copy.declaredName = name.table == "UNNAMED" ? "F" : "F\\!" + name.table;
            layouts_.push_back(std::move(copy));
        }

        RecordFileRegistry registry(fs);
        for (const TableLayout& layout : layouts_) readTable(layout, registry);

        // Writes go to a copy, so that reads above saw the file as given.
        MemoryFileSystem copy;
        copy.setFileContents(kPath, bytes_);
        RecordFileRegistry copyRegistry(copy);
        for (const TableLayout& layout : layouts_) writeTable(layout, copyRegistry);
        checkRecordFile(copy, kPath);
    }

private:
    bool spend() {
        if (budget_ <= 0) return false;
        --budget_;
        return true;
    }

    void readTable(const TableLayout& layout, RecordFileRegistry& registry) {
        TableHandle t(layout, registry);
        if (!t.open().ok()) return;
        std::uint32_t count = 0;
        t.recordCount(&count);
        const int keys = static_cast<int>(layout.keys.size());
        for (int key = -1; key < keys && budget_ > 0; ++key) {
            walk(t, key, true);
            walk(t, key, false);
        }
        t.close();
    }

    void walk(TableHandle& t, int key, bool forward) {
        if (!t.positionByKey(key).ok()) return;
        Record r(t.layout());
        for (int n = 0; n < kMaxReadsPerWalk && spend(); ++n) {
            if (!(forward ? t.next(r) : t.previous(r)).ok()) return;
            if (n == 0) visitPositions(t, key, r);
        }
    }

    // Once per walk, the ways back to a record the store uses: its position
    // text, a key value, and the duplicate test.
    void visitPositions(TableHandle& t, int key, const Record& first) {
        const std::string position = t.position();
        Record r(t.layout());
        t.reget(position, r, key);
        if (spend()) t.next(r);
        t.reset(key, position);
        if (spend()) t.previous(r);
        if (key >= 0) {
            bool collides = false;
            t.duplicate(key, first, &collides);
            t.positionAtKeyValue(key, first);
            if (spend()) t.previous(r);
            t.positionAtKeyValue(key, first);
            if (spend()) t.next(r);
        }
        // Put the cursor back where the walk left it.
        t.reget(position, r, key);
    }

    void writeTable(const TableLayout& layout, RecordFileRegistry& registry) {
        TableHandle t(layout, registry);
        if (t.open().ok()) {
            Record r(layout);
            t.positionByKey(-1);
            if (spend() && t.next(r).ok()) {
                Record changed = r;
                if (!changed.image().empty()) changed.image()[0] ^= 0x01;
                if (!layout.memos.empty()) changed.setMemo(memoText());
                t.put(changed);
                t.erase();
            }
            Record fresh(layout);
            fresh.clear();
            if (!layout.memos.empty()) fresh.setMemo(memoText());
            t.add(fresh);
            // One change inside a transaction that is then undone.
            TableHandle* const tables[] = {&t};
            if (registry.beginTransaction(tables, TableHandle::kDefaultWait).ok()) {
                t.add(fresh);
                registry.rollbackTransaction();
            }
            std::uint32_t count = 0;
            t.recordCount(&count);
            std::string reply;
            t.send("FULLBUILD=ON", &reply);
        }
        // Build also works on a table that open refused.
        t.build();
        t.close();
    }

    std::vector<std::uint8_t> bytes_;
    // Handles keep a reference to their layout.
    std::deque<TableLayout> layouts_;
    long budget_ = kMaxReadsPerInput;
};

}  // namespace
}  // namespace chronoly

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    chronoly::Run(std::vector<std::uint8_t>(data, data + size)).go();
    return 0;
}
