/*
 * Tests the check command of the ctl tool on the sample file that writeSampleFile puts in a
 * temporary directory. A sound file gives one "ok:" line with its counts and exit code 0. A file
 * that cannot be opened, has damaged bytes or holds entries that disagree with each other gives
 * exit code 1 and fault lines on stdout, none of which claims the file is sound. The structural
 * cases first rewrite the sound bytes, then edit the Schedule table's entries through one
 * RecordFile change. Each case therefore starts from the same file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/ctl/ctl_test_support.h"
#include "store/file/catalog.h"
#include "store/file/entry_keys.h"
#include "store/file/record_file.h"

namespace chronoly::ctl::testing {
namespace {

using Bytes = std::vector<char>;

Bytes readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Little-endian: the byte at offset is least significant, so bytes 01 02 00 00 give 0x201, or 513.
// at() throws when the four bytes run past the end.
std::uint32_t readU32(const Bytes& bytes, std::size_t offset) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes.at(offset + i));
    return v;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

class ChronolyctlCheck : public ::testing::Test {
protected:
    void SetUp() override {
        // Stops the test before anything is written if the temporary directory could not be made.
        ASSERT_FALSE(dir.path().empty());
        writeSampleFile(dir.path());
    }

    // Every line a fault; none claims the file is sound.
    void expectFaults(const RunResult& r) {
        // Faults go to stdout, not stderr, and the exit code is 1.
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, "");
        ASSERT_FALSE(r.out.empty());
        EXPECT_EQ(r.out.back(), '\n');
        for (const std::string& line : lines(r.out)) {
            EXPECT_FALSE(line.empty());
            // rfind with position 0 only matches "ok:" at the start of the line.
            EXPECT_NE(line.rfind("ok:", 0), 0u) << line;
        }
    }

    TempDirectory dir;
    // Declared after dir, so dir already exists when this path is built from it.
    const std::string file = dir.file("SM.KDB");
};

TEST_F(ChronolyctlCheck, SoundFileGivesOneLineWithTheCounts) {
    const RunResult r = runCtl({"check", file});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "ok: 3 tables, 4 records\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(ChronolyctlCheck, FileThatCannotBeOpenedIsAFault) {
    struct Case {
        std::string name;
        std::string file;
        std::string out;
    };
    const std::string missing = dir.file("missing.KDB");
    const std::string linebreak = dir.file("two\nlines.KDB");
    const Case cases[] = {
        {"missing", missing, "Cannot open " + missing + ": File Not Found (2)\n"},
        // The fault quotes the name; escaping keeps it one line.
        {"name with a line break", linebreak,
         "Cannot open " + dir.path() + "/two\\nlines.KDB: File Not Found (2)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = runCtl({"check", c.file});
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
    }
}

TEST_F(ChronolyctlCheck, DamagedFilesAreReported) {
    const Bytes sound = readBytes(file);
    struct Case {
        std::string name;
        std::function<void(Bytes&)> damage;
    };
    const Case cases[] = {
        {"a flipped byte in the root page",
         [](Bytes& bytes) {
             // The header's two state slots (at 64 and 128) each hold a
             // change counter at +0 and the root page's address at +8; the
             // newer slot counts.
             const std::size_t slot = readU32(bytes, 64) > readU32(bytes, 128) ? 64 : 128;
             const std::uint32_t root = readU32(bytes, slot + 8);
             // An address below 512 would point into the header, and one past the end would index
             // outside the bytes; either stops this case.
             ASSERT_GE(root, 512u);
             ASSERT_LT(root, bytes.size());
             bytes[root] = static_cast<char>(bytes[root] ^ 0x01);  // the page's own address
         }},
        {"random bytes throughout",
         [](Bytes& bytes) {
             // A fixed seed gives the same damage on every run. All 8192 bytes, header included,
             // are random.
             std::mt19937 random(1);
             bytes.assign(8192, 0);
             for (char& b : bytes) b = static_cast<char>(random() & 0xFF);
         }},
        {"random bytes after a sound header",
         [](Bytes& bytes) {
             std::mt19937 random(2);
             // The first 512 bytes, the header, are left as they are.
             for (std::size_t i = 512; i < bytes.size(); ++i) {
                 bytes[i] = static_cast<char>(random() & 0xFF);
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case damages a fresh copy of the sound bytes.
        Bytes bytes = sound;
        c.damage(bytes);
        writeBytes(file, bytes);
        expectFaults(runCtl({"check", file}));
    }
}

// Changes the entries of the Schedule table of `path` in one change.
void changeSchedule(const std::string& path,
                    const std::function<void(EntryTree&, std::uint32_t)>& change) {
    std::vector<StoredTable> tables;
    // The table's number comes from the stored catalog by name; the change below is keyed by it.
    expectOk(listStoredTables(realFileSystem(), path, &tables));
    const auto schedule = std::find_if(tables.begin(), tables.end(),
                                       [](const StoredTable& t) { return t.name == "Schedule"; });
    ASSERT_NE(schedule, tables.end());
    std::unique_ptr<RecordFile> file;
    expectOk(RecordFile::open(realFileSystem(), path, false, std::chrono::seconds(1), &file));
    // All edits made by change land in this one change and are written by the commit.
    expectOk(file->beginChange(std::chrono::seconds(1)));
    change(file->tree(), schedule->number);
    expectOk(file->commit());
}

// What check says of `path` once `change` has been made to `sound`.
RunResult checkAfter(const std::string& path, const Bytes& sound,
                     const std::function<void(EntryTree&, std::uint32_t)>& change) {
    // Writing the sound bytes first makes each case change the original file, not the one left by
    // the case before it.
    writeBytes(path, sound);
    changeSchedule(path, change);
    return runCtl({"check", path});
}

// The entry is decoded, edited, encoded again and written back under the same key.
void changeInfo(EntryTree& tree, std::uint32_t table, const std::function<void(TableInfo&)>& edit) {
    std::optional<EntryView> entry;
    expectOk(tree.find(tableInfoKey(table), &entry));
    ASSERT_TRUE(entry.has_value());
    std::optional<TableInfo> info = TableInfo::decode(entry->data);
    ASSERT_TRUE(info.has_value());
    edit(*info);
    expectOk(tree.put(tableInfoKey(table), info->encode()));
}

// What opening the table refuses, check refuses too.
TEST_F(ChronolyctlCheck, WhatOpeningRefusesIsAFault) {
    const Bytes sound = readBytes(file);
    struct Case {
        std::string name;
        std::function<void(EntryTree&, std::uint32_t)> change;
        std::string fault;
    };
    const Case cases[] = {
        {"keys to be rebuilt",
         [](EntryTree& tree, std::uint32_t table) {
             changeInfo(tree, table,
                        [](TableInfo& info) { info.flags |= TableInfo::kKeysNeedRebuild; });
         },
         "Table information of Schedule asks for its keys to be rebuilt"},
        {"another collating order",
         [](EntryTree& tree, std::uint32_t table) {
             changeInfo(tree, table, [](TableInfo& info) { info.collatingVersion = 2; });
         },
         "Table information of Schedule names collating order 2, not 1"},
        {"definition parts from 1",
         [](EntryTree& tree, std::uint32_t table) {
             // Collects parts 0, 1, 2, ... up to the first missing one. It then erases part 0 and
             // writes each part i as part i + 1, so parts 0 and 1 become parts 1 and 2.
             std::vector<std::string> parts;
             for (std::uint16_t part = 0;; ++part) {
                 std::optional<EntryView> entry;
                 expectOk(tree.find(definitionKey(table, part), &entry));
                 if (!entry) break;
                 parts.emplace_back(entry->data);
             }
             ASSERT_FALSE(parts.empty());
             expectOk(tree.erase(definitionKey(table, 0), nullptr));
             for (std::size_t i = 0; i < parts.size(); ++i) {
                 expectOk(
                     tree.put(definitionKey(table, static_cast<std::uint16_t>(i + 1)), parts[i]));
             }
         },
         "Definition parts of Schedule are not numbered 0, 1, 2, ...: part 0 is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = checkAfter(file, sound, c.change);
        expectFaults(r);
        EXPECT_NE(r.out.find(c.fault + "\n"), std::string::npos) << r.out;
        // The same file is also opened as a table with the layout declared in the directory, to
        // show that opening refuses what check reports.
        RecordFileRegistry registry(realFileSystem());
        const TableLayout layout = declaredIn(scheduleTable(), dir.path());
        TableHandle opened(layout, registry);
        EXPECT_FALSE(opened.open().ok()) << "opening refuses it as well";
    }
}

// The first entry of the Schedule table under `prefix`.
Entry firstUnder(EntryTree& tree, const std::string& prefix) {
    std::optional<EntryView> entry;
    expectOk(tree.seek(prefix, Seek::AtOrAfter, &entry));
    EXPECT_TRUE(entry && startsWith(entry->key, prefix));
    // With no entry under the prefix, an empty Entry is returned after the expectation above has
    // failed.
    return entry ? Entry{std::string(entry->key), std::string(entry->data)} : Entry{};
}

// Entries that disagree with their records, each named by the fault it
// leaves, however the check compares them.
TEST_F(ChronolyctlCheck, KeyEntriesAndMemosThatDisagreeWithTheirRecordsAreNamed) {
    const Bytes sound = readBytes(file);
    struct Case {
        std::string name;
        std::function<void(EntryTree&, std::uint32_t)> change;
        std::vector<std::string> faults;
    };
    const Case cases[] = {
        {"a key entry gone",
         [](EntryTree& tree, std::uint32_t table) {
             const Entry e = firstUnder(tree, kindPrefix(table, sch::KeyDate));
             expectOk(tree.erase(e.key, nullptr));
         },
         {"A record of Schedule lacks its entry in key SCH:KEYDATE"}},
        {"a unique key entry pointing at another record",
         [](EntryTree& tree, std::uint32_t table) {
             const Entry e = firstUnder(tree, kindPrefix(table, sch::KeyId));
             // The unique key's data holds a record number; adding 1 leaves its own record without
             // an entry and points at another record, so both faults appear.
             expectOk(tree.put(e.key, bigEndian32(readBigEndian32(e.data) + 1)));
         },
         {"A record of Schedule lacks its entry in key SCH:KEYID",
          "A key entry of Schedule in key SCH:KEYID has no record"}},
        {"a key entry for a record that is not there",
         [](EntryTree& tree, std::uint32_t table) {
             Entry e = firstUnder(tree, kindPrefix(table, sch::KeyDate));
             // The key's last four bytes are replaced by 999. The expected fault shows they are
             // read as the record, and the sample file has no record 999.
             e.key.replace(e.key.size() - 4, 4, bigEndian32(999));
             expectOk(tree.put(e.key, e.data));
         },
         {"A key entry of Schedule in key SCH:KEYDATE has no record"}},
        {"a memo segment without its record",
         [](EntryTree& tree, std::uint32_t table) {
             expectOk(tree.put(memoKey(table, 999, 0, 0), "orphan"));
         },
         {"Memo segment of Schedule for missing record 999"}},
        {"a memo with a segment missing",
         [](EntryTree& tree, std::uint32_t table) {
             const Entry record = firstUnder(tree, kindPrefix(table, entry_kind::kData));
             // The record number is read from the key bytes after its first five.
             const std::uint32_t number = readBigEndian32(std::string_view(record.key).substr(5));
             // Adds a segment after a gap in this record's memo.
             expectOk(tree.put(memoKey(table, number, 0, 2), "after a gap"));
         },
         {"has misshapen segments"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = checkAfter(file, sound, c.change);
        expectFaults(r);
        for (const std::string& fault : c.faults) {
            // Each expected fault only has to appear somewhere in the output, among any others.
            EXPECT_NE(r.out.find(fault), std::string::npos) << fault << " in\n" << r.out;
        }
    }
}

}  // namespace
}  // namespace chronoly::ctl::testing
