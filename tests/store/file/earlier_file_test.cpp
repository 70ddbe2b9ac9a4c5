// A file written by an earlier version of the record-file code opens, reads
// as it was written and takes changes that leave it sound.
//
// fixtures/earlier/SM.KDB was written before decoded pages kept their entries
// in one buffer: 150 tasks added one per commit, then (again one per commit)
// every task whose ID is a multiple of 7 deleted and every other multiple of
// 5 given a date 1000 days later. That leaves a tree of several levels, a
// free-space map and reused space behind, as a file in use has.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "store/file/file_check.h"
#include "store/file/table_handle.h"
#include "store/layout/tables.h"
#include "support/temp_directory.h"

namespace chronoly {
namespace {

constexpr int kWritten = 150;

// What the earlier code wrote for task `id` (before the changes).
struct Task {
    std::string description;
    std::int64_t date;
    std::int64_t time;
    std::string memo;
};

Task writtenTask(int id) {
    return {"Fixture task " + std::to_string(id), 80000 + (id * 37) % 400,
            1 + (id * 6000) % 8640000,
            std::string(static_cast<std::size_t>(id * 7 % 700), static_cast<char>('a' + id % 26))};
}

class EarlierFileTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.path().empty());
        std::filesystem::copy_file(EARLIER_FIXTURE, dir_.file("SM.KDB"));
        layout_ = scheduleTable();
        layout_.declaredName = dir_.file("SM\\!Schedule");
    }

    void expectSound() {
        const CheckReport report = checkRecordFile(realFileSystem(), dir_.file("SM.KDB"));
        EXPECT_EQ(report.faults, std::vector<std::string>{});
    }

    // Every task by SCH:KEYID, read through a registry of its own as
    // another process would.
    std::map<int, Record> readAll() {
        RecordFileRegistry registry(realFileSystem());
        TableHandle table(layout_, registry);
        EXPECT_TRUE(table.open().ok());
        std::map<int, Record> tasks;
        EXPECT_TRUE(table.positionByKey(sch::KeyId).ok());
        Record r(layout_);
        Status s;
        while ((s = table.next(r)).ok()) tasks.emplace(static_cast<int>(r.number(sch::Id)), r);
        EXPECT_EQ(s.code, err::kRecordNotAvailable);
        return tasks;
    }

    testing_support::TempDirectory dir_{"chronoly-earlier"};
    TableLayout layout_;
};

TEST_F(EarlierFileTest, ReadsAsWrittenAndTakesChanges) {
    expectSound();
    std::map<int, Record> tasks = readAll();
    int expected = 0;
    for (int id = 1; id <= kWritten; ++id) {
        if (id % 7 == 0) {
            EXPECT_FALSE(tasks.count(id)) << id;
            continue;
        }
        ++expected;
        ASSERT_TRUE(tasks.count(id)) << id;
        const Record& r = tasks.at(id);
        const Task t = writtenTask(id);
        EXPECT_EQ(r.text(sch::Description), t.description);
        EXPECT_EQ(r.number(sch::Date), t.date + (id % 5 == 0 ? 1000 : 0)) << id;
        EXPECT_EQ(r.number(sch::Time), t.time) << id;
        EXPECT_EQ(r.memo().substr(0, r.memo().find_last_not_of(' ') + 1), t.memo) << id;
    }
    EXPECT_EQ(tasks.size(), static_cast<std::size_t>(expected));

    // Changes by this code, in one transaction and one at a time.
    {
        RecordFileRegistry registry(realFileSystem());
        TableHandle table(layout_, registry);
        ASSERT_TRUE(table.open().ok());
        TableHandle* tables[] = {&table};
        ASSERT_TRUE(registry.beginTransaction(tables, std::chrono::seconds(5)).ok());
        for (int id = kWritten + 1; id <= kWritten + 40; ++id) {
            Record r(layout_);
            r.setNumber(sch::Id, id);
            r.setText(sch::Description, "Added later " + std::to_string(id));
            r.setMemo(std::string(300, 'z'));
            ASSERT_TRUE(table.add(r).ok());
        }
        ASSERT_TRUE(registry.commitTransaction().ok());
        Record probe(layout_), r(layout_);
        for (int id = 1; id <= kWritten; id += 3) {
            if (id % 7 == 0) continue;
            probe.setNumber(sch::Id, id);
            ASSERT_TRUE(table.positionAtKeyValue(sch::KeyId, probe).ok());
            ASSERT_TRUE(table.next(r).ok());
            if (id % 2 == 0) {
                ASSERT_TRUE(table.erase().ok());
            } else {
                r.setMemo("rewritten " + std::to_string(id));
                ASSERT_TRUE(table.put(r).ok());
            }
        }
    }
    expectSound();
    tasks = readAll();
    for (int id = 1; id <= kWritten + 40; ++id) {
        const bool gone = id <= kWritten && (id % 7 == 0 || (id % 3 == 1 && id % 2 == 0));
        ASSERT_EQ(tasks.count(id), gone ? 0u : 1u) << id;
        if (gone) continue;
        const std::string memo = tasks.at(id).memo();
        const std::string stored = memo.substr(0, memo.find_last_not_of(' ') + 1);
        if (id > kWritten) {
            EXPECT_EQ(stored, std::string(300, 'z')) << id;
        } else if (id % 3 == 1) {
            EXPECT_EQ(stored, "rewritten " + std::to_string(id)) << id;
        } else {
            EXPECT_EQ(stored, writtenTask(id).memo) << id;
        }
    }
}

}  // namespace
}  // namespace chronoly
