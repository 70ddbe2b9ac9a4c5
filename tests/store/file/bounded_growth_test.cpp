// Superseded pages are reused: a table changed over and over does not grow
// without bound.

#include <gtest/gtest.h>

#include <random>

#include "store/file/file_check.h"
#include "store/file/memory_file_system.h"
#include "store/file/table_handle.h"
#include "store/layout/tables.h"

namespace chronoly {
namespace {

// Builds a schedule task from id and rng, so the same seed always gives the same tasks; its memo
// is 0 to 199 characters long.
Record task(int id, std::mt19937& rng) {
    Record r(scheduleTable());
    r.setNumber(sch::Id, id);
    r.setText(sch::TaskType, "Run Program");
    r.setText(sch::Category, rng() % 2 ? "Home" : "Work");
    r.setText(sch::Description, "Task number " + std::to_string(id));
    r.setText(sch::ScheduleType, "Custom");
    r.setNumber(sch::Date, 80000 + static_cast<int>(rng() % 2000));
    r.setNumber(sch::Time, 1 + static_cast<int>(rng() % 8640000));
    r.setMemo(std::string(rng() % 200, 'x'));
    return r;
}

// Measures a file by the bytes the memory file system holds for it.
std::size_t fileSize(MemoryFileSystem& fs, const std::string& path) {
    return fs.fileContents(path).size();
}

// Writes 1000 tasks, changes them 100000 times, then checks that the file stays within three times
// the size of the same records written into a new file.
TEST(BoundedGrowth, OneHundredThousandChangesToAThousandTasks) {
    MemoryFileSystem fs;
    RecordFileRegistry registry(fs);
    TableHandle table(scheduleTable(), registry);
    ASSERT_TRUE(table.create().ok());
    ASSERT_TRUE(table.open().ok());
    // A fixed seed makes the run, and with it the file sizes, repeatable.
    std::mt19937 rng(11);
    TableHandle* tables[] = {&table};
    ASSERT_TRUE(registry.beginTransaction(tables, std::chrono::seconds(1)).ok());
    for (int id = 1; id <= 1000; ++id) {
        Record r = task(id, rng);
        ASSERT_TRUE(table.add(r).ok());
    }
    ASSERT_TRUE(registry.commitTransaction().ok());

    // Each change is its own commit: a new date and time, sometimes a new
    // memo, as the scheduler moves tasks on.
    Record r(scheduleTable());
    for (int change = 0; change < 100000; ++change) {
        // Clearing r first leaves only the Id set, so the key lookup uses nothing left over from
        // the previous change.
        r.clear();
        r.setNumber(sch::Id, 1 + static_cast<int>(rng() % 1000));
        ASSERT_TRUE(table.positionAtKeyValue(sch::KeyId, r).ok());
        ASSERT_TRUE(table.next(r).ok());
        // Moving the date on changes a key value with each put, so index entries are rewritten as
        // well as the record.
        r.setNumber(sch::Date, r.number(sch::Date) + 1);
        r.setNumber(sch::Time, 1 + static_cast<int>(rng() % 8640000));
        // Every tenth change also swaps the memo for one of 0 to 299 characters, so memo storage
        // is freed and taken again.
        if (change % 10 == 0) r.setMemo(std::string(rng() % 300, 'y'));
        // A put outside any transaction commits on its own, which gives 100000 separate commits.
        ASSERT_TRUE(table.put(r).ok());
    }
    const std::size_t used = fileSize(fs, "SM.KDB");
    // The structural check must find no faults after all the reuse.
    EXPECT_EQ(checkRecordFile(fs, "SM.KDB").faults, std::vector<std::string>{});

    // The same records written afresh.
    TableLayout freshLayout = scheduleTable();
    // A different declared name gives the copy its own file, measured below as FRESH.KDB.
    freshLayout.declaredName = "FRESH\\!Schedule";
    TableHandle fresh(freshLayout, registry);
    ASSERT_TRUE(fresh.create().ok());
    ASSERT_TRUE(fresh.open().ok());
    TableHandle* freshTables[] = {&fresh};
    ASSERT_TRUE(registry.beginTransaction(freshTables, std::chrono::seconds(1)).ok());
    table.positionByKey(sch::KeyId);
    while (table.next(r).ok()) {
        Record copy(freshLayout);
        // copyByName moves each field by name into the record of the copy's layout.
        copy.copyByName(r);
        ASSERT_TRUE(fresh.add(copy).ok());
    }
    ASSERT_TRUE(registry.commitTransaction().ok());
    const std::size_t freshSize = fileSize(fs, "FRESH.KDB");
    RecordProperty("changed_file_bytes", static_cast<int>(used));
    RecordProperty("fresh_file_bytes", static_cast<int>(freshSize));
    std::printf("after 100000 changes: %zu bytes; written afresh: %zu bytes (%.2fx)\n", used,
                freshSize, static_cast<double>(used) / static_cast<double>(freshSize));
    // Three times the fresh size is the bound on growth; the printed ratio shows the actual
    // figure.
    EXPECT_LE(used, 3 * freshSize);
}

}  // namespace
}  // namespace chronoly
