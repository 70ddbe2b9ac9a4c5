// A second process for the sharing tests: it works on SM.KDB in the
// directory it is given and reports on stdout what it has done.
//
//   record_file_worker commit-loop DIR        adds records forever, one per
//                                             transaction, printing "ack ID"
//                                             after each commit returns
//   record_file_worker increment DIR N        N read-modify-write increments
//                                             of SCH:EVERY on tasks 1..5
//   record_file_worker hold-lock DIR [S]      begins a transaction, prints
//                                             "locked" and waits to be killed,
//                                             or S seconds: then it rolls back,
//                                             prints "released" and ends
//   record_file_worker todo-change DIR TEXT P gives the first to-do item the
//                                             text and priority, prints "changed"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "store/file/table_handle.h"
#include "store/layout/tables.h"

using namespace chronoly;

namespace {

int fail(const char* what, const Status& s) {
    std::fprintf(stderr, "%s failed: %d %s\n", what, s.code, s.driverText.c_str());
    return 1;
}

int commitLoop(TableHandle& table, RecordFileRegistry& registry) {
    // Carry on numbering after the records an earlier, killed run left.
    Record r(scheduleTable());
    int id = 0;
    if (table.positionByKey(sch::KeyId).ok() && table.previous(r).ok()) {
        id = static_cast<int>(r.number(sch::Id));
    }
    TableHandle* tables[] = {&table};
    for (;;) {
        ++id;
        r.clear();
        r.setNumber(sch::Id, id);
        r.setText(sch::Description, "Commit " + std::to_string(id));
        r.setNumber(sch::Date, 80000 + id % 1000);
        r.setMemo(std::string(static_cast<std::size_t>(id % 700), 'm'));
        Status s = registry.beginTransaction(tables, std::chrono::seconds(5));
        if (!s.ok()) return fail("begin", s);
        s = table.add(r);
        if (!s.ok()) return registry.rollbackTransaction(), fail("add", s);
        s = registry.commitTransaction();
        if (!s.ok()) return fail("commit", s);
        std::printf("ack %d\n", id);
        std::fflush(stdout);
    }
}

int increment(TableHandle& table, RecordFileRegistry& registry, int count) {
    TableHandle* tables[] = {&table};
    unsigned seed = static_cast<unsigned>(getpid());
    for (int done = 0; done < count;) {
        Record r(scheduleTable());
        r.setNumber(sch::Id, 1 + rand_r(&seed) % 5);
        Status s = registry.beginTransaction(tables, std::chrono::seconds(10));
        if (s.code == err::kFileLocked) continue;
        if (!s.ok()) return fail("begin", s);
        s = table.positionAtKeyValue(sch::KeyId, r);
        if (s.ok()) s = table.next(r);
        if (s.ok()) {
            r.setNumber(sch::Every, r.number(sch::Every) + 1);
            s = table.put(r);
        }
        if (!s.ok()) {
            registry.rollbackTransaction();
            return fail("increment", s);
        }
        s = registry.commitTransaction();
        if (!s.ok()) return fail("commit", s);
        ++done;
    }
    std::printf("done %d\n", count);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || chdir(argv[2]) != 0) {
        std::fprintf(stderr, "usage: record_file_worker MODE DIR [N]\n");
        return 2;
    }
    const std::string mode = argv[1];
    RecordFileRegistry registry(realFileSystem());
    if (mode == "todo-change" && argc > 4) {
        TableHandle todo(todoTable(), registry);
        Status s = todo.open();
        Record item(todoTable());
        if (s.ok()) s = todo.positionByKey(tdo::KeyTodo);
        if (s.ok()) s = todo.next(item);
        item.setText(tdo::Todo, argv[3]);
        item.setNumber(tdo::Priority, std::atoi(argv[4]));
        if (s.ok()) s = todo.put(item);
        if (!s.ok()) return fail("todo-change", s);
        std::printf("changed\n");
        return 0;
    }
    TableHandle table(scheduleTable(), registry);
    Status s = table.open();
    if (s.code == err::kFileNotFound) {
        s = table.create();
        if (s.ok() || s.code == err::kDriverError) s = table.open();  // another worker created it
    }
    if (!s.ok()) return fail("open", s);
    if (mode == "commit-loop") return commitLoop(table, registry);
    if (mode == "increment" && argc > 3) return increment(table, registry, std::atoi(argv[3]));
    if (mode == "hold-lock") {
        TableHandle* tables[] = {&table};
        s = registry.beginTransaction(tables, std::chrono::seconds(5));
        if (!s.ok()) return fail("begin", s);
        std::printf("locked\n");
        std::fflush(stdout);
        if (argc <= 3) {
            for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        std::this_thread::sleep_for(std::chrono::seconds(std::atoi(argv[3])));
        registry.rollbackTransaction();
        std::printf("released\n");
        return 0;
    }
    std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
    return 2;
}
