#pragma once
// What the tests of the task commands share: a directory of their own to
// run in, a clock that stands still, and direct access to the tables there
// to set records up and to read back what a command wrote.

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/ctl/ctl_test_support.h"
#include "app/ctl/json_validator.h"
#include "runtime/clock.h"

namespace chronoly::ctl::testing {

inline std::string currentDirectory() {
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) != nullptr ? buffer : "";
}

inline void expectValidJson(const std::string& json) {
    EXPECT_EQ(JsonValidator::problem(json), "") << json;
}

// The lines of `text`, without their line breaks.
inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

class TaskCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.path().empty());
        before_ = currentDirectory();
    }
    // -C moves this whole process; it goes back before the directory goes.
    void TearDown() override { EXPECT_EQ(::chdir(before_.c_str()), 0); }

    // chronolyctl in the test's directory, at the test's moment.
    RunResult run(std::vector<std::string> args) {
        args.insert(args.begin(), {"-C", dir.path()});
        return runCtl(args, clock);
    }

    // `add` with `options`; the ID it printed.
    std::int64_t add(std::vector<std::string> options) {
        options.insert(options.begin(), "add");
        const RunResult r = run(options);
        EXPECT_EQ(r.code, 0) << r.err;
        return r.code == 0 ? std::stoll(r.out) : 0;
    }

    bool scheduleFileExists() const { return std::filesystem::exists(dir.file("SM.KDB")); }

    Record newTask() const { return Record(scheduleLayout); }

    // Adds records straight to a table of the directory, creating it first
    // when it is missing.
    void storeRecords(const TableLayout& layout, const std::vector<Record>& records) {
        RecordFileRegistry registry(realFileSystem());
        TableHandle table(layout, registry);
        if (!table.open().ok()) createAndOpen(table);
        for (Record record : records) expectOk(table.add(record));
    }
    void storeTasks(const std::vector<Record>& tasks) { storeRecords(scheduleLayout, tasks); }

    // Every record of a table of the directory, in record-number order.
    std::vector<Record> storedRecords(const TableLayout& layout) {
        RecordFileRegistry registry(realFileSystem());
        TableHandle table(layout, registry);
        std::vector<Record> records;
        if (!table.open().ok()) return records;
        expectOk(table.positionByKey(-1));
        Record record(layout);
        while (table.next(record).ok()) records.push_back(record);
        return records;
    }

    std::vector<Record> storedTasks() { return storedRecords(scheduleLayout); }

    // A task as tests usually want one: ID, schedule, date and time.
    Record task(std::int64_t id, const std::string& schedule, DayCount date, TimeValue time) const {
        Record t = newTask();
        t.setNumber(sch::Id, id);
        t.setText(sch::TaskType, "Both");
        t.setText(sch::ScheduleType, schedule);
        t.setNumber(sch::Date, date);
        t.setNumber(sch::Time, time);
        return t;
    }

    TempDirectory dir;
    const TableLayout scheduleLayout = declaredIn(scheduleTable(), dir.path());
    const TableLayout categoriesLayout = declaredIn(categoriesTable(), dir.path());
    const TableLayout scriptingLayout = declaredIn(scriptingTable(), dir.path());
    // Wednesday 12 March 2025, 14:30:15.25.
    SettableClock clock{{dayCountOf(2025, 3, 12), timeValueOf(14, 30, 15, 25)}};

private:
    std::string before_;
};

}  // namespace chronoly::ctl::testing
