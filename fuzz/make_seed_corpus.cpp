// Writes the seed inputs of the record-file fuzzer into a directory: files
// our own driver makes on the real file system, and copies of them damaged
// the ways a crash, a bad disk or a careless tool damages files (cut short,
// single bytes flipped in the header, a page, an entry, a definition or a
// memo, a header that points past the end). Mutating valid files reaches
// deep into the format far sooner than mutating noise.
//
// Usage: make_seed_corpus OUTPUT_DIR

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/date_time.h"
#include "store/file/file_header.h"
#include "store/file/page_format.h"
#include "store/file/record_file.h"
#include "store/file/table_handle.h"
#include "store/layout/record.h"
#include "store/layout/tables.h"

namespace chronoly {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

[[noreturn]] void die(const std::string& what, const Status& s = {}) {
    std::fprintf(stderr, "make_seed_corpus: %s (code %d %s)\n", what.c_str(), s.code,
                 s.driverText.c_str());
    std::exit(1);
}

void check(const Status& s, const std::string& what) {
    if (!s.ok()) die(what, s);
}

Bytes readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) die("cannot read " + path.string());
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SeedWriter {
public:
    explicit SeedWriter(fs::path dir) : dir_(std::move(dir)) {}

    void write(const std::string& name, const Bytes& bytes) {
        std::ofstream out(dir_ / (name + ".kdb"), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out) die("cannot write " + name);
        ++count_;
    }
    int count() const { return count_; }

private:
    fs::path dir_;
    int count_ = 0;
};

// Tables made on the real file system, one file per seed.
class FileMaker {
public:
    explicit FileMaker(fs::path workDir) : work_(std::move(workDir)) {}

    // A declaration of `declared`'s table in the file `file` of the work
    // directory. Layouts live as long as the maker, since handles keep a
    // reference to theirs.
    const TableLayout& in(const std::string& file, const TableLayout& declared) {
        TableLayout copy = declared;
        const TableName name = splitDeclaredName(declared.declaredName);
        const std::string path = (work_ / file).string();
        copy.declaredName = name.table == "UNNAMED" ? path : path + "\\!" + name.table;
        layouts_.push_back(std::make_unique<TableLayout>(std::move(copy)));
        return *layouts_.back();
    }

    fs::path pathOf(const std::string& file) const { return work_ / (file + ".KDB"); }

    RecordFileRegistry& registry() { return registry_; }

private:
    fs::path work_;
    RecordFileRegistry registry_{realFileSystem()};
    std::vector<std::unique_ptr<TableLayout>> layouts_;
};

void createAll(FileMaker& maker, const std::string& file) {
    for (const TableLayout* declared : allTableDeclarations()) {
        // Schedule is declared twice (SCH and SCH1), and the tag table lives
        // in a file of its own.
        if (declared == &schedule1Table() || declared == &tagFileTable()) continue;
        const TableLayout& layout = maker.in(file, *declared);
        TableHandle t(layout, maker.registry());
        check(t.create(), "creating " + layout.declaredName);
    }
}

std::string memoFor(int id) {
    // Lengths around the 256-byte segment size, and one at the memo's full
    // capacity.
    static const int lengths[] = {0, 12, 255, 256, 257, 600, 1000};
    const int length = lengths[id % 7];
    std::string text = "Message of task " + std::to_string(id) + ".";
    while (static_cast<int>(text.size()) < length) text += " Remember this.";
    text.resize(static_cast<std::size_t>(length));
    return text;
}

Record scheduleRecord(const TableLayout& layout, int id, bool memo = true) {
    static const char* categories[] = {"Backup", "Reports", "", "Mail"};
    static const char* types[] = {"Program", "Reminder", "Script"};
    Record r(layout);
    r.clear();
    r.setNumber(sch::Id, id);
    r.setText(sch::TaskType, types[id % 3]);
    r.setText(sch::Category, categories[id % 4]);
    r.setText(sch::Description, "Task " + std::to_string(id));
    r.setText(sch::Command, id % 3 == 0 ? "/usr/bin/backup --all" : "");
    r.setText(sch::ScheduleType, id % 2 ? "Daily" : "Once");
    r.setFlag(sch::Monday, id % 2);
    r.setNumber(sch::Date, dayCountOf(2024, 1 + id % 12, 1 + id % 28));
    r.setNumber(sch::Time, 1 + (id * 3607) % 8640000);
    r.setFlag(sch::Disabled, id % 5 == 0);
    r.setText(sch::AlarmFile, id % 4 == 0 ? "/usr/share/sounds/bell.wav" : "");
    if (memo) r.setMemo(memoFor(id));
    return r;
}

void addSchedule(FileMaker& maker, const std::string& file, int first, int last,
                 int memoEvery = 1) {
    TableHandle t(maker.in(file, scheduleTable()), maker.registry());
    check(t.open(), "opening Schedule");
    for (int id = first; id <= last; ++id) {
        Record r = scheduleRecord(t.layout(), id, id % memoEvery == 0);
        check(t.add(r), "adding task " + std::to_string(id));
    }
}

void fillOtherTables(FileMaker& maker, const std::string& file) {
    {
        TableHandle t(maker.in(file, categoriesTable()), maker.registry());
        check(t.open(), "opening Categories");
        for (const char* name : {"Backup", "Reports", "Mail"}) {
            Record r(t.layout());
            r.setText(cat::Category, name);
            check(t.add(r), "adding a category");
        }
    }
    {
        TableHandle t(maker.in(file, todoTable()), maker.registry());
        check(t.open(), "opening ToDo");
        for (int i = 0; i < 4; ++i) {
            Record r(t.layout());
            r.setFlag(tdo::Done, i == 2);
            r.setNumber(tdo::Priority, 3 - i % 3);
            r.setText(tdo::Todo, "Thing to do " + std::to_string(i));
            check(t.add(r), "adding a to-do");
        }
    }
    {
        TableHandle t(maker.in(file, scriptingTable()), maker.registry());
        check(t.open(), "opening Scripting");
        for (int i = 1; i <= 3; ++i) {
            Record r(t.layout());
            r.setNumber(scr::Id, 7);
            r.setNumber(scr::Sequence, i);
            r.setText(scr::Action, i == 1 ? "Run" : "Keys");
            r.setText(scr::Keystrokes, "{ENTER}");
            r.setNumber(scr::SecondsToWait, -i);  // a negative packed decimal
            check(t.add(r), "adding a script step");
        }
    }
    {
        TableHandle t(maker.in(file, historyTable()), maker.registry());
        check(t.open(), "opening History");
        Record r(t.layout());
        r.copyByName(scheduleRecord(scheduleTable(), 3));
        check(t.add(r), "adding a history record");
    }
}

void fillTagFile(FileMaker& maker) {
    TableHandle t(maker.in("TagFile_", tagFileTable()), maker.registry());
    check(t.create(), "creating the tag file");
    check(t.open(), "opening the tag file");
    for (int i = 1; i <= 24; ++i) {
        Record r(t.layout());
        r.setNumber(tf::Usr, 1 + i % 2);
        r.setNumber(tf::Tbl, 1 + i % 3);
        r.setNumber(tf::Ptr, i * 11);
        r.setText(tf::Val, i % 4 ? "TAGGED" : "");
        check(t.add(r), "adding a tag");
    }
}

// Rewrites and removes some records, so that the file holds free space and
// a free-space map as any file in use does.
void churn(FileMaker& maker, const std::string& file, int every) {
    TableHandle t(maker.in(file, scheduleTable()), maker.registry());
    check(t.open(), "opening Schedule");
    check(t.positionByKey(-1), "positioning");
    Record r(t.layout());
    for (int n = 0; t.next(r).ok(); ++n) {
        if (n % every == 0) {
            check(t.erase(), "erasing");
        } else if (n % every == 1) {
            r.setText(sch::Description, "Renamed " + std::to_string(n));
            r.setMemo(memoFor(n + 3));
            check(t.put(r), "rewriting");
        }
    }
}

// Addresses of the pages in the file, found by their own address field.
std::vector<std::uint32_t> pagesOf(const Bytes& bytes) {
    std::vector<std::uint32_t> pages;
    for (std::size_t at = kFileHeaderSize; at + kPageHeaderSize <= bytes.size(); at += kPageUnit) {
        auto header = decodePageHeader(std::span(bytes).subspan(at));
        if (header && header->address == at && header->storedLength >= kPageHeaderSize) {
            pages.push_back(static_cast<std::uint32_t>(at));
        }
    }
    return pages;
}

std::optional<std::size_t> find(const Bytes& bytes, std::string_view text) {
    auto it = std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
    if (it == bytes.end()) return std::nullopt;
    return static_cast<std::size_t>(it - bytes.begin());
}

Bytes flipped(Bytes bytes, std::size_t at, std::uint8_t mask = 0xFF) {
    if (at < bytes.size()) bytes[at] ^= mask;
    return bytes;
}

Bytes withState(const Bytes& bytes, FileState state) {
    HeaderBytes header{};
    std::copy_n(bytes.begin(), kFileHeaderSize, header.begin());
    const HeaderBytes rewritten = headerWithState(header, state);
    Bytes out = bytes;
    std::copy(rewritten.begin(), rewritten.end(), out.begin());
    return out;
}

// The valid file, then damaged copies of it.
void writeVariants(SeedWriter& out, const std::string& name, const Bytes& bytes, bool many) {
    out.write(name, bytes);
    if (bytes.size() < kFileHeaderSize) return;

    // Cut short where a torn write or a full disk would cut.
    std::vector<std::size_t> cuts = {64,
                                     500,
                                     kFileHeaderSize,
                                     kFileHeaderSize + 64,
                                     bytes.size() / 2 / 64 * 64,
                                     bytes.size() - 64};
    if (many) cuts = {kFileHeaderSize + 64, bytes.size() / 2 / 64 * 64};
    for (std::size_t cut : cuts) {
        if (cut > 0 && cut < bytes.size()) {
            out.write(name + "-cut-" + std::to_string(cut),
                      Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
        }
    }

    const auto state = readFileHeader(std::span(bytes));
    if (!state) die("the driver wrote an unreadable header for " + name);

    // The header: identifying text, fixed end offsets, each slot.
    out.write(name + "-header-text", flipped(bytes, 15));
    if (!many) {
        out.write(name + "-header-end", flipped(bytes, 7, 0x01));
        out.write(name + "-header-slot0", flipped(bytes, 64 + 4, 0x01));
        out.write(name + "-header-slot1", flipped(bytes, 128 + 8, 0x01));
        out.write(name + "-header-both-slots", flipped(flipped(bytes, 64 + 20), 128 + 20));
    }

    // Headers whose state is whole (the checksum agrees) but points at the
    // wrong places.
    FileState s = *state;
    s.counter += 1;
    FileState past = s;
    past.endOffset = static_cast<std::uint32_t>(bytes.size() + 16 * kPageUnit);
    out.write(name + "-end-past-file", withState(bytes, past));
    FileState huge = s;
    huge.endOffset = 0xFFFFFF00u;
    out.write(name + "-end-huge", withState(bytes, huge));
    if (!many) {
        FileState shortEnd = s;
        shortEnd.endOffset = static_cast<std::uint32_t>(
            std::max<std::size_t>(kFileHeaderSize, (bytes.size() / 2 - 512) / 256 * 256 + 512));
        out.write(name + "-end-short", withState(bytes, shortEnd));
        FileState wrap = s;
        wrap.counter = 0xFFFFFFFFu;
        out.write(name + "-counter-wrap", withState(bytes, wrap));
    }
    const std::vector<std::uint32_t> pages = pagesOf(bytes);
    if (!pages.empty()) {
        FileState rootElsewhere = s;
        rootElsewhere.rootAddress =
            pages[pages.size() / 2] == s.rootAddress ? pages.front() : pages[pages.size() / 2];
        out.write(name + "-root-elsewhere", withState(bytes, rootElsewhere));
        FileState rootNotPage = s;
        rootNotPage.rootAddress = pages.front() + static_cast<std::uint32_t>(kPageUnit);
        out.write(name + "-root-not-page", withState(bytes, rootNotPage));
        FileState mapIsTree = s;
        mapIsTree.freeMapAddress = s.rootAddress;
        out.write(name + "-free-map-is-tree", withState(bytes, mapIsTree));
        if (s.freeMapAddress != 0) {
            FileState noMap = s;
            noMap.freeMapAddress = 0;
            out.write(name + "-free-map-dropped", withState(bytes, noMap));
        }
    }

    // Pages: the root, the free-space map, and one more; in each the stored
    // length, the entry count, the level, and a byte of the body.
    std::vector<std::uint32_t> damagedPages = {s.rootAddress, s.freeMapAddress};
    if (pages.size() > 2) damagedPages.push_back(pages[pages.size() / 3]);
    for (std::uint32_t page : damagedPages) {
        if (page == 0 || page + kPageHeaderSize > bytes.size()) continue;
        const std::string at = "-page-" + std::to_string(page);
        out.write(name + at + "-length", flipped(bytes, page + 4, 0x02));
        out.write(name + at + "-count", flipped(bytes, page + 8, 0x01));
        if (many) continue;
        out.write(name + at + "-level", flipped(bytes, page + 12, 0x01));
        out.write(name + at + "-children", flipped(bytes, page + 10, 0x01));
        out.write(name + at + "-first-entry", flipped(bytes, page + kPageHeaderSize, 0x40));
        out.write(name + at + "-body", flipped(bytes, page + 40, 0x10));
    }

    // An entry, a definition, a memo: found by text our records and
    // declarations hold.
    const std::pair<const char*, const char*> marks[] = {
        {"Task 1", "-entry"},       {"Thing to do", "-entry"}, {"SCH:ID", "-definition"},
        {"TF_:VAL", "-definition"}, {"CAT:", "-definition"},   {"Message of task", "-memo"},
    };
    for (const auto& [text, what] : marks) {
        const auto at = find(bytes, text);
        if (!at) continue;
        const std::string label = name + what + "-" + std::to_string(*at);
        out.write(label, flipped(bytes, *at + 2, 0x20));
        if (many) continue;
        // The bytes before the text: lengths, flags, type codes, sizes.
        out.write(label + "-before", flipped(bytes, *at - 1, 0x01));
        out.write(label + "-before3", flipped(bytes, *at - 3, 0x80));
    }
}

int run(const fs::path& outDir) {
    fs::create_directories(outDir);
    const fs::path work =
        fs::temp_directory_path() / ("chronoly-seeds-" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work);
    SeedWriter out(outDir);
    {
        FileMaker maker(work);

        out.write("empty", {});
        {
            std::unique_ptr<RecordFile> file;
            check(RecordFile::open(realFileSystem(), maker.pathOf("header").string(), true,
                                   std::chrono::milliseconds(1000), &file),
                  "creating an empty record file");
        }
        out.write("header-only", readBytes(maker.pathOf("header")));

        createAll(maker, "tables");
        writeVariants(out, "empty-tables", readBytes(maker.pathOf("tables")), false);

        createAll(maker, "few");
        addSchedule(maker, "few", 1, 7);
        fillOtherTables(maker, "few");
        writeVariants(out, "few-records", readBytes(maker.pathOf("few")), false);

        createAll(maker, "many");
        // Enough records for index pages over the leaves, with few memos to
        // keep the file small.
        addSchedule(maker, "many", 1, 120, 10);
        churn(maker, "many", 7);
        writeVariants(out, "many-records", readBytes(maker.pathOf("many")), true);

        fillTagFile(maker);
        writeVariants(out, "tag-file", readBytes(maker.pathOf("TagFile_")), false);
    }
    fs::remove_all(work);
    std::printf("Wrote %d seed files to %s\n", out.count(), outDir.c_str());
    return 0;
}

}  // namespace
}  // namespace chronoly

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    return chronoly::run(argv[1]);
}
