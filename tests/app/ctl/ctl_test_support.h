#pragma once
// What the chronolyctl tests share: a scratch directory, a small record file
// written through the driver, and running the program in process.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/ctl/ctl.h"
#include "store/file/table_handle.h"
#include "store/layout/tables.h"
#include "support/temp_directory.h"

namespace chronoly::ctl::testing {

using testing_support::TempDirectory;

struct RunResult {
    int code = -1;
    std::string out;
    std::string err;
};

inline RunResult runCtl(const std::vector<std::string>& args, const Clock& clock) {
    std::ostringstream out;
    std::ostringstream err;
    RunResult result;
    result.code = runChronolyctl(args, clock, out, err);
    result.out = out.str();
    result.err = err.str();
    return result;
}

inline RunResult runCtl(const std::vector<std::string>& args) {
    const SystemClock clock;
    return runCtl(args, clock);
}

// The program's declaration of a table, declared in `directory` instead of
// the current one.
inline TableLayout declaredIn(const TableLayout& layout, const std::string& directory) {
    TableLayout copy = layout;
    copy.declaredName = directory + "/" + layout.declaredName;
    return copy;
}

inline void expectOk(const Status& s) {
    EXPECT_TRUE(s.ok()) << "code " << s.code << " " << s.driverCode << " " << s.driverText;
}

// Creates the table and opens it.
inline void createAndOpen(TableHandle& table) {
    expectOk(table.create());
    expectOk(table.open());
}

// SM.KDB in `directory`: an empty Categories table; a Schedule of two tasks
// (a third one added and removed again), the first with a memo holding a
// tab, a line break, quotes and a backslash, the second with a Latin-1 byte
// that is not UTF-8 and a UTF-8 text; a ToDo list whose record order
// differs from the order of each of its keys.
inline void writeSampleFile(const std::string& directory) {
    RecordFileRegistry registry(realFileSystem());
    const TableLayout categoriesLayout = declaredIn(categoriesTable(), directory);
    const TableLayout scheduleLayout = declaredIn(scheduleTable(), directory);
    const TableLayout todoLayout = declaredIn(todoTable(), directory);

    TableHandle categories(categoriesLayout, registry);
    expectOk(categories.create());

    TableHandle schedule(scheduleLayout, registry);
    createAndOpen(schedule);
    Record task(scheduleLayout);
    task.setNumber(sch::Id, 1);
    task.setText(sch::TaskType, "Run Program");
    task.setText(sch::Category, "Backup");
    task.setText(sch::Description, "Nightly backup");
    task.setText(sch::Command, "rsync -a /home/ann /mnt/backup");
    task.setText(sch::Path, "/home/ann");
    task.setText(sch::ScheduleType, "Weekly");
    task.setFlag(sch::Monday, true);
    task.setFlag(sch::Thursday, true);
    task.setNumber(sch::Date, 81234);
    task.setNumber(sch::Time, 8280001);
    task.setFlag(sch::Alarm, true);
    task.setText(sch::AlarmFile, "bell.wav");
    task.setMemo("Look for \"errors\"\tfirst\nthen C:\\temp   ");
    expectOk(schedule.add(task));

    task.clear();
    task.setNumber(sch::Id, 2);
    task.setText(sch::TaskType, "Show Message");
    task.setText(sch::Category,
                 "Gr\xC3\xBC\xC3\x9F"
                 "e");                                 // "Grüße" in UTF-8
    task.setText(sch::Description, "Caf\xE9 at ten");  // "Café" in Latin-1
    task.setText(sch::ScheduleType, "Every");
    task.setNumber(sch::Every, -15);
    task.setText(sch::EveryType, "Minutes");
    task.setFlag(sch::Disabled, true);
    expectOk(schedule.add(task));

    task.clear();
    task.setNumber(sch::Id, 3);
    expectOk(schedule.add(task));
    expectOk(schedule.erase());

    TableHandle todo(todoLayout, registry);
    createAndOpen(todo);
    // Every ToDo key puts the second item first.
    Record item(todoLayout);
    item.setFlag(tdo::Done, true);
    item.setNumber(tdo::Priority, 2);
    item.setText(tdo::Todo, "Water the plants");
    expectOk(todo.add(item));
    item.setFlag(tdo::Done, false);
    item.setNumber(tdo::Priority, 1);
    item.setText(tdo::Todo, "Buy milk");
    expectOk(todo.add(item));
}

}  // namespace chronoly::ctl::testing
